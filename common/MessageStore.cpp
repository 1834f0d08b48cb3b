#include "common/MessageStore.h"
#include "common/Config.h"
#include "common/Constants.h"
#include "common/Utilities.h"
#include "platform/drives/DosPath.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/RunError.h"
#include "platform/runtime/Text.h"

#include <algorithm>

using namespace platform;

namespace {
constexpr int InitialTableSize = 6;  // entries 0 to 5
constexpr int TableGrowth = 5;

// A fault of the message file's own content, reported in place of a run-time error text.
struct StoreFault {
    QString text;
};

QString DamagedIndexText() { return QStringLiteral("The index of the message file is damaged."); }

// The user list's file name field comes from a shared file: it must name a file in the
// message directory and nothing else.
void CheckMessageFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char(':')))
        throw RunError(RunErr::BadFileName);
}

// One stored position: exactly four decimal digits.
int ParsePosition(const QByteArray& digits)
{
    if (digits.size() != PositionDigits)
        throw StoreFault{DamagedIndexText()};
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            throw StoreFault{DamagedIndexText()};
        value = value * 10 + (c - '0');
    }
    return value;
}

QByteArray IndexEntry(int start, int end)
{
    return QByteArray::number(start).rightJustified(PositionDigits, '0')
           + QByteArray::number(end).rightJustified(PositionDigits, '0');
}

qint64 EntryPosition(int slot) { return qint64(slot - 1) * IndexEntrySize + 1; }

int CheckedSlot(int slot)
{
    if (slot < 1 || slot > MaxMessages)
        throw StoreFault{QStringLiteral("There is no message slot ") + QString::number(slot)
                         + QStringLiteral(".")};
    return slot;
}

// Where the text of `slot` lies by the index; `known` is false for an entry that is not two
// positions (the reader reports such an entry, the writer leaves it be).
struct TextRegion {
    int start = 0;
    int end = 0;
    bool known = false;
};

TextRegion RegionOf(const QByteArray& index, int slot)
{
    try {
        const QByteArray entry = index.mid(EntryPosition(slot) - 1, IndexEntrySize);
        const TextRegion r{ParsePosition(entry.left(PositionDigits)),
                           ParsePosition(entry.mid(PositionDigits)), true};
        return r.start >= DataStart && r.end >= r.start ? r : TextRegion{};
    } catch (const StoreFault&) {
        return {};
    }
}

const StoreFault& FullFault()
{
    static const StoreFault full{QStringLiteral("The receiver's message file is full until the "
                                                "waiting messages are read. Please try later.")};
    return full;
}

// A write never takes the slot of an unread message, never runs into the text of one, and never
// leaves one as an empty slot when it starts again at slot 1 early (the slots from `slot` on
// are then emptied).
void KeepUnreadTexts(const QByteArray& index, const ReceiverCounts& before, int slot,
                     bool wrapEarly, int start, int end)
{
    const int target = wrapEarly ? 1 : slot;
    for (int u : UnreadSlots(before)) {
        if (u == target || (wrapEarly && u >= slot))
            throw FullFault();
        const TextRegion r = RegionOf(index, u);
        if (r.known && r.start < r.end && start < r.end && r.start < end)
            throw FullFault();
    }
}

void CloseQuietly(BinaryFile& file) noexcept
{
    try {
        file.Close();
    } catch (...) {
    }
}

// `ownName` in upper case, without trailing blanks.
bool IsOwnName(const StoredUserName& name, const QString& ownName)
{
    if (ownName.isEmpty() || name.size() != ownName.size())
        return false;
    const QStringView text = name.text();
    for (qsizetype k = 0; k < text.size(); ++k)
        if (UCaseChar(text.at(k).unicode()) != ownName.at(k).unicode())
            return false;
    return true;
}

bool IsAnyOf(QStringView name, const QStringList& comparableNames)
{
    return std::any_of(comparableNames.begin(), comparableNames.end(),
                       [name](const QString& c) { return HasComparableName(name, c); });
}

const QString SendErrorHeading = QStringLiteral("Error occcurred while trying to send message.");
const QString ReadErrorHeading = QStringLiteral("Error while reading message.");

// The message of a failed store call, logged as it is made.
QString FailedText(const QString& heading, const QString& reason)
{
    qCWarning(LogStore).noquote() << heading << reason;
    return heading + CR + reason;
}

// The index entry of `slot` and, when it holds positions, the bytes they name as far as the
// file has them: what an administrator needs to recover a message that cannot be read.
QByteArray RawSlot(BinaryFile& file, int slot)
{
    try {
        const QByteArray entry = file.Read(EntryPosition(slot), IndexEntrySize);
        QByteArray raw = entry;
        const auto number = [](const QByteArray& d, int& v) {
            bool ok = false;
            v = d.trimmed().toInt(&ok);
            return ok;
        };
        int start = 0, end = 0;
        if (number(entry.left(PositionDigits), start) && number(entry.mid(PositionDigits), end)
            && start >= 1 && end > start)
            raw += file.Read(start, end - start);
        return raw;
    } catch (const RunError&) {
        return {};
    }
}
}

QVector<int> UnreadSlots(const ReceiverCounts& counts)
{
    QVector<int> found;
    const int w = counts.writeCount;
    const int r = counts.readCount;
    if (w < WrapFlag) {
        for (int k = r + 1; k <= w; ++k)
            found << k;
        return found;
    }
    for (int k = r + 1; k <= MaxMessages; ++k)
        found << k;
    for (int k = 1; k <= w - WrapFlag; ++k)
        found << k;
    return found;
}

bool CountsAreSound(int16_t writeCount, int16_t readCount)
{
    const int w = writeCount, r = readCount;
    if (r < 0 || r > MaxMessages || w < 0)
        return false;
    if (w < WrapFlag)
        return w >= r && w <= MaxMessages;
    return w > WrapFlag && w <= WrapFlag + MaxMessages;
}

QString RecordDamage(const UserRecord& r, int position)
{
    const QString user = QStringLiteral("The record of ") + r.trimmedName()
                         + QStringLiteral(" in the user list is damaged: ");
    if (r.recordNumber != position)
        return user + QStringLiteral("it carries the number ") + QString::number(r.recordNumber)
               + QStringLiteral(" at place ") + QString::number(position) + QStringLiteral(".");
    if (!CountsAreSound(r.writeCount, r.readCount))
        return user + QStringLiteral("its message counts (") + QString::number(r.writeCount)
               + QStringLiteral(", ") + QString::number(r.readCount)
               + QStringLiteral(") cannot occur.");
    return {};
}

QString MessageFilePath(const QString& serverDir, const QString& fileName)
{
    return serverDir + QLatin1String(MessageDirName) + QLatin1Char('\\') + RTrim(fileName);
}

Result<int16_t> LoadKnownUsers(KnownUserList& users, const ClientSettings& settings,
                               const std::optional<QStringList>& onlyNames)
{
    const QString path = settings.ServerDir + QLatin1String(UserListFileName);
    users.UserListFile.Close();
    try {
        users.UserListFile.Open(path, UserRecordSize, Access::ReadWrite, Share::Shared);
    } catch (const RunError& e) {
        return Failure{e.number() == RunErr::PermissionDenied ? ShareMessageText()
                                                              : FileErrorText(e.number(), path),
                       e.number()};
    }

    // One read of the whole list instead of a read per record; users.UserListFile stays open for
    // the record locks of the run.
    QByteArray list;
    const Result<void> read = RetryStep(
        [&] {
            BinaryFile whole;
            whole.Open(path, Access::Read, Share::Shared);
            list = whole.Read(1, whole.Lof());
        },
        settings.MaxRetries, true);
    if (!read.ok()) {
        users.UserListFile.Close();
        const int error = read.error().number;
        return Failure{QStringLiteral("Error encountered on initialisation - ") + Error(error),
                       error};
    }

    const QString ownName = users.OwnUserTemplate.trimmedName();
    const int records = int(list.size() / UserRecordSize);  // a cut-off last record is no record
    users.KnownUsers.clear();
    users.KnownUsers.reserve((onlyNames ? onlyNames->size() : records) + InitialTableSize);
    users.KnownUsers.resize(InitialTableSize);
    users.KnownUsers[0] = users.OwnUserTemplate;
    users.KnownUsers[0].recordNumber = -1;
    int i = 1;
    for (int r = 1; r <= records; ++r) {
        // Only the records taken into the table become texts: a command line's send to one
        // user of a large office would spend most of its time on the others.
        const char* stored = list.constData() + qsizetype(r - 1) * UserRecordSize;
        if (StoredUserStatus(stored) < UserAssigned)
            continue;
        const StoredUserName name(stored);
        const bool own = IsOwnName(name, ownName);
        if (!own && (name.size() == 0 || (onlyNames && !IsAnyOf(name.text(), *onlyNames))))
            continue;
        UserRecord rec = UserRecord::fromBytes(QByteArray::fromRawData(stored, UserRecordSize));
        rec.position = int16_t(r);
        if (own) {
            users.KnownUsers[0] = std::move(rec);
        } else {
            users.KnownUsers[i] = std::move(rec);
            if (++i > users.KnownUsers.size() - 1)
                users.KnownUsers.resize(users.KnownUsers.size() + TableGrowth);
        }
    }
    users.KnownUserCount = int16_t(i - 1);
    // Working on a damaged own record would lock and write another user's record.
    if (users.KnownUsers[0].recordNumber != -1) {
        const QString damage = RecordDamage(users.KnownUsers[0], users.KnownUsers[0].position);
        if (!damage.isEmpty()) {
            users.UserListFile.Close();
            return Failure{damage + CR
                           + QStringLiteral("Please Consult your system Administrator")};
        }
    }
    return users.KnownUserCount;
}

bool ReopenReplacedUserList(KnownUserList& users, const QString& serverDir)
{
    if (!users.UserListFile.IsOpen() || users.UserListFile.StillAtItsPath())
        return false;
    const QString path = serverDir + QLatin1String(UserListFileName);
    RandomFile current;
    try {
        // Never created: an empty list would stand in for the office's.
        current.Open(path, UserRecordSize, Access::ReadWriteExisting, Share::Shared);
    } catch (const RunError& e) {
        qCWarning(LogStore).noquote() << "the user list" << path << "is gone:" << e.text();
        return false;
    }
    users.UserListFile = std::move(current);
    qCWarning(LogStore).noquote() << "the user list" << path
                                  << "was replaced by another file; this client now uses it";
    return true;
}

void SetOwnStatus(KnownUserList& users, int maxRetries, int16_t status)
{
    const int n = users.KnownUsers.isEmpty() ? -1 : users.KnownUsers[0].recordNumber;
    if (n < 1 || !users.UserListFile.IsOpen())
        return;
    // The status is a hint for the administrator: a write that fails changes nothing else.
    const int limit = 2 * maxRetries;
    if (!RetryStep([&] { users.UserListFile.Lock(n); }, limit, false).ok())
        return;
    QByteArray bytes;
    bool found = false;
    if (RetryStep([&] { found = users.UserListFile.Get(n, bytes); }, limit, false).ok() && found) {
        UserRecord rec = UserRecord::fromBytes(bytes);
        // A user deleted between this client's reading of the list and now stays deleted.
        if (rec.status != UserDeleted) {
            rec.status = status;
            const QByteArray updated = rec.toBytes();
            static_cast<void>(RetryStep([&] { users.UserListFile.Put(n, updated); }, limit, false));
        }
    }
    static_cast<void>(RetryStep([&] { users.UserListFile.Unlock(n); }, limit, false));
}

Result<void> WriteMessageSlot(const QString& serverDir, int16_t& count, const QString& fileName,
                              const QString& record, std::optional<ReceiverCounts> receiver)
{
    BinaryFile file;
    try {
        CheckMessageFileName(RTrim(fileName));
        const QByteArray text = ToStored(record);
        if (text.size() > MaxRecordLength)
            throw StoreFault{QStringLiteral("The message is too long: at most ")
                             + QString::number(MaxRecordLength)
                             + QStringLiteral(" characters fit.")};
        const int slot = CheckedSlot(count % WrapFlag);

        // A missing file is reported, never created: a new empty one would hide the loss.
        const QString path = MessageFilePath(serverDir, fileName);
        try {
            file.Open(path, Access::ReadWriteExisting, Share::LockReadWrite);
        } catch (const RunError& e) {
            if (e.number() == RunErr::FileNotFound)
                throw StoreFault{QStringLiteral("The message file ") + path
                                 + QStringLiteral(" is missing.")};
            throw;
        }
        int start = DataStart;
        if (slot > 1) {
            start =
                ParsePosition(file.Read(EntryPosition(slot - 1) + PositionDigits, PositionDigits));
            if (start < DataStart || start > LastPosition)
                throw StoreFault{DamagedIndexText()};
            // The text would follow a gap of zeros that the readers take for message texts.
            if (start > file.Lof() + 1)
                throw StoreFault{
                    QStringLiteral("The message file is shorter than its index says.")};
        }
        // Four digits end at 9999: a text that does not fit behind the last one starts the
        // file again at slot 1, and the slots after the last one read as empty.
        const bool wrapEarly = start + text.size() > LastPosition;
        if (wrapEarly)
            start = DataStart;
        const int end = start + int(text.size());
        if (receiver)
            KeepUnreadTexts(file.Read(1, MaxMessages * IndexEntrySize), *receiver, slot, wrapEarly,
                            start, end);

        file.Write(start, text);
        file.Write(EntryPosition(wrapEarly ? 1 : slot), IndexEntry(start, end));
        if (wrapEarly) {
            QByteArray empty;
            for (int k = slot; k <= MaxMessages; ++k)
                empty += IndexEntry(DataStart, DataStart);
            file.Write(EntryPosition(slot), empty);
        }
        // On the disk before the caller stores the count that makes the message readable.
        file.Sync();
        file.Close();
        if (wrapEarly)
            count = int16_t(WrapFlag + 1);
        return {};
    } catch (const RunError& e) {
        CloseQuietly(file);
        return Failure{FailedText(SendErrorHeading, e.text())};
    } catch (const StoreFault& f) {
        CloseQuietly(file);
        return Failure{FailedText(SendErrorHeading, f.text)};
    }
}

Result<QString, SlotFailure> ReadMessageSlot(const QString& serverDir, int16_t slot,
                                             const QString& fileName)
{
    BinaryFile file;
    try {
        CheckMessageFileName(RTrim(fileName));
        CheckedSlot(slot);
        // Read access: a missing file is reported, not created.
        file.Open(MessageFilePath(serverDir, fileName), Access::Read, Share::LockReadWrite);
        try {
            const QByteArray entry = file.Read(EntryPosition(slot), IndexEntrySize);
            const int start = ParsePosition(entry.left(PositionDigits));
            const int end = ParsePosition(entry.mid(PositionDigits));
            if (start < DataStart || end < start)
                throw StoreFault{DamagedIndexText()};
            // A text the file ends within reads short; only an empty one asks the file's length.
            const QByteArray text = end > start ? file.Read(start, end - start) : QByteArray();
            if (text.size() != end - start || (end == start && end > file.Lof() + 1))
                throw StoreFault{DamagedIndexText()};
            file.Close();
            return FromStored(text);
        } catch (const StoreFault& f) {
            SlotFailure damaged{FailedText(ReadErrorHeading, f.text), true, RawSlot(file, slot)};
            CloseQuietly(file);
            return damaged;
        }
    } catch (const RunError& e) {
        CloseQuietly(file);
        return SlotFailure{FailedText(ReadErrorHeading, e.text())};
    } catch (const StoreFault& f) {
        CloseQuietly(file);
        return SlotFailure{FailedText(ReadErrorHeading, f.text)};
    }
}

int16_t NextWriteCount(int16_t w)
{
    const int next = w + 1;
    return int16_t(next % WrapFlag > MaxMessages ? WrapFlag + 1 : next);
}

int16_t NextReadCount(int16_t r, int16_t& w)
{
    const int next = r + 1;
    if (next > MaxMessages) {
        w = int16_t(w % WrapFlag);
        return 1;
    }
    return int16_t(next);
}
