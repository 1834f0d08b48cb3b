// A message file as another workstation may have left it, and the receiver's counts: every slot
// read through the store, then one write with those counts. The input's first byte gives the
// write count, the second the read count, the third the length of the new text; the rest is
// the file.
#include "FuzzEnv.h"
#include "common/Config.h"
#include "common/Constants.h"
#include "common/MessageStore.h"

#include <QFile>
#include <cstdint>

using namespace platform;

namespace {

const QString FileName = QStringLiteral("FUZZ0000.LMI");

// Whether `slot` holds a message the receiver has not taken out yet, from the counters alone:
// the writer is `waiting` messages ahead of the reader on a ring of MaxMessages slots, and those
// are the slots that follow the reader's. Written apart from the store's own list on purpose.
bool HoldsUnread(int slot, const ReceiverCounts& counts)
{
    const int lapped = counts.writeCount >= WrapFlag ? MaxMessages : 0;
    const int waiting = counts.writeCount % WrapFlag + lapped - counts.readCount;
    const int behindReader =
        ((slot - counts.readCount - 1) % MaxMessages + MaxMessages) % MaxMessages;
    return behindReader < waiting;
}

QByteArray FileBytes()
{
    QFile f(HostPath(QStringLiteral("C:\\SRV\\Message\\") + FileName, false));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

const QString ServerDir = QStringLiteral("C:\\SRV\\");

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        FuzzSetUp();
        MkDir(QStringLiteral("C:\\SRV"));
        MkDir(QStringLiteral("C:\\SRV\\Message"));
        return true;
    }();
    (void)ready;
    if (size < 3 || size > 20000)
        return 0;
    // Counts as a writer can find them: 0 to 50, or wrapped 1001 to 1050, and reads 0 to 50.
    const int w = data[0] % 101;
    const ReceiverCounts counts{int16_t(w <= MaxMessages ? w : WrapFlag + w - MaxMessages),
                                int16_t(data[1] % (MaxMessages + 1))};
    const QString record =
        QStringLiteral("info@@") + QString(data[2] * 40, QLatin1Char('t')) + QStringLiteral("@@");
    data += 3;
    size -= 3;

    FuzzWriteFile(QStringLiteral("C:\\SRV\\Message\\") + FileName, data, size);
    const qint64 length = qint64(size);
    QString before[MaxMessages + 1];
    bool readable[MaxMessages + 1] = {};
    for (int16_t slot = 1; slot <= MaxMessages; ++slot) {
        const Result<QString, SlotFailure> read = ReadMessageSlot(ServerDir, slot, FileName);
        readable[slot] = read.ok();
        before[slot] = read.value_or(QString());
        if (readable[slot] && before[slot].size() > length)
            __builtin_trap();  // a text can never be longer than the file
    }

    // A write either fails and changes nothing, or leaves its text readable in its slot and
    // every other unread message as it was; it never takes the place of an unread one.
    const QByteArray file = FileBytes();
    int16_t count = NextWriteCount(counts.writeCount);
    if (!WriteMessageSlot(ServerDir, count, FileName, record, counts).ok()) {
        if (FileBytes() != file)
            __builtin_trap();
    } else {
        const int written = count % WrapFlag;
        const auto readBack = [](int slot) {
            return ReadMessageSlot(ServerDir, int16_t(slot), FileName);
        };
        if (const Result<QString, SlotFailure> back = readBack(written);
            !back.ok() || back.value() != record)
            __builtin_trap();
        if (HoldsUnread(written, counts))
            __builtin_trap();
        for (int slot = 1; slot <= MaxMessages; ++slot) {
            if (slot != written && HoldsUnread(slot, counts) && readable[slot]) {
                const Result<QString, SlotFailure> back = readBack(slot);
                if (!back.ok() || back.value() != before[slot])
                    __builtin_trap();
            }
        }
    }
    FuzzUi->clear();
    return 0;
}
