// A message file as another workstation may have left it: every slot read through the store.
#include "FuzzEnv.h"
#include "common/Config.h"
#include "common/MessageStore.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        FuzzSetUp();
        MkDir(QStringLiteral("C:\\SRV"));
        MkDir(QStringLiteral("C:\\SRV\\Message"));
        ServerDir = QStringLiteral("C:\\SRV\\");
        return true;
    }();
    (void)ready;
    if (size > 20000)
        return 0;
    FuzzWriteFile(QStringLiteral("C:\\SRV\\Message\\FUZZ0000.LMI"), data, size);
    const qint64 length = qint64(size);
    for (int16_t slot = 1; slot <= 50; ++slot) {
        QString record;
        if (ReadMessageSlot(slot, QStringLiteral("FUZZ0000.LMI"), record)
                && record.size() > length)
            __builtin_trap();   // a text can never be longer than the file
    }
    // A write on top of a damaged index must fail cleanly or leave a readable slot.
    int16_t count = 7;
    if (WriteMessageSlot(count, QStringLiteral("FUZZ0000.LMI"), QStringLiteral("info@@x@@"))) {
        QString back;
        if (!ReadMessageSlot(int16_t(count % 1000), QStringLiteral("FUZZ0000.LMI"), back)
                || back != QStringLiteral("info@@x@@"))
            __builtin_trap();
    }
    FuzzUi->clear();
    return 0;
}
