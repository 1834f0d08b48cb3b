// One delivery plus its fetch through the store routines, against the same system calls made
// directly; and the load of a large user list against one read of the whole file.
#include "common/Config.h"
#include "common/Constants.h"
#include "common/MessageStore.h"
#include "common/UserRecord.h"
#include "platform/drives/DosPath.h"
#include "TestEnv.h"
#include "TestOffice.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Receiver = QStringLiteral("SMITH");
const QString MessageFile = QStringLiteral("Smit0002.LMI");
constexpr int ReceiverRecord = 2;
constexpr int LargeListUsers = 10000;

// A server directory on drive H: with a user list of `users` records; record 2 is the
// receiver, whose client is this process, and the only one with a message file.
QList<OfficeUser> Users(int users)
{
    // Every record gets a numbered name first and record 2 is then overwritten, so record r stays
    // at index r - 1. `users` must be at least ReceiverRecord, or the assignment indexes past the
    // end of the list.
    QList<OfficeUser> table;
    for (int r = 1; r <= users; ++r)
        table << OfficeUser{QStringLiteral("User %1").arg(r), UserAssigned, {}, 0, 0, true};
    table[ReceiverRecord - 1] = OfficeUser{Receiver, UserAssigned, MessageFile};
    return table;
}

// The order of the members matters: `files` is built from `env`, so `env` has to be constructed
// before it and destroyed after it.
struct Office {
    TestEnv env;
    TestOffice files;
    ClientSettings settings;
    KnownUserList users;
    explicit Office(int records) : files(env, Users(records), {QStringLiteral("H:\\VANTAMSG\\")})
    {
        settings.ServerDir = files.dir();
        users.OwnUserTemplate.name = FixedField(Receiver, UserNameWidth);
    }
    // Turns a DOS path on the server drive into the host's file name bytes, which the bare
    // benchmarks hand straight to open().
    std::string host(const QString& dosPath) const
    {
        return QFile::encodeName(env.hostPath(dosPath)).toStdString();
    }
};

const QString Text = QStringLiteral("tele@@SMITH                    @@Brown@@0171 555 0100@@214@@"
                                    "19-12-2026@@9:05@@Jones@@Please call back about the order "
                                    "before noon.@@");

// Throws instead of returning a status, so a step that failed stops the benchmark and is never
// timed as if it had done its work.
void Check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(what);
}

// One send as the client makes it: the look whether the user list is still the file at its
// path, the message file synced inside the store, the count after the record is free.
void SendThroughStore(Office& office, QByteArray& bytes)
{
    // Nothing replaces the list during a run, so a reopen here would mean that the benchmark
    // measures something other than a plain send.
    Check(!ReopenReplacedUserList(office.users, office.settings.ServerDir), "same list");
    platform::RandomFile& UserListFile = office.users.UserListFile;
    UserListFile.Lock(ReceiverRecord);
    // `bytes` keeps the record as it was before this send, and Put below writes a fresh copy.
    // BM_Send_Store relies on that when it works out the new write count again.
    UserListFile.Get(ReceiverRecord, bytes);
    UserRecord r = UserRecord::fromBytes(bytes);
    int16_t count = NextWriteCount(r.writeCount);
    // With the receiver's counters, as a send gives them: the whole index is read.
    Check(WriteMessageSlot(office.settings.ServerDir, count, r.messageFile, Text,
                           ReceiverCounts{r.writeCount, r.readCount})
              .ok(),
          "write");
    // The count moves on only after the message is written. A failed write throws before this
    // line, so the list never announces a slot without its text.
    r.writeCount = count;
    UserListFile.Put(ReceiverRecord, r.toBytes());
    UserListFile.Unlock(ReceiverRecord);
    UserListFile.Sync();
}

void BM_DeliveryAndFetch_Store(benchmark::State& state)
{
    Office office(10);
    // The expected count is one less than the ten records of the office. Checking it outside the
    // loop keeps the load out of the measured time.
    Check(LoadKnownUsers(office.users, office.settings).value_or(-1) == 9, "load");
    platform::RandomFile& UserListFile = office.users.UserListFile;
    QByteArray bytes;
    QString text;
    for (auto _ : state) {
        SendThroughStore(office, bytes);
        // Fetch: the receiver's side, its read count synced after the record is free.
        Check(!ReopenReplacedUserList(office.users, office.settings.ServerDir), "same list");
        UserListFile.Lock(ReceiverRecord);
        UserListFile.Get(ReceiverRecord, bytes);
        UserRecord r = UserRecord::fromBytes(bytes);
        // The read count is advanced first and then names the slot to read. It goes back to the
        // list only after the read succeeded, so a message that could not be read is not marked as
        // read.
        r.readCount = NextReadCount(r.readCount, r.writeCount);
        const Result<QString, SlotFailure> read =
            ReadMessageSlot(office.settings.ServerDir, r.readCount, r.messageFile);
        Check(read.ok(), "read");
        text = read.value_or(QString());
        UserListFile.Put(ReceiverRecord, r.toBytes());
        UserListFile.Unlock(ReceiverRecord);
        UserListFile.Sync();
        benchmark::DoNotOptimize(text);
    }
}

// Sends only; the receiver reads everything (outside the measured time) whenever fifty wait.
void BM_Send_Store(benchmark::State& state)
{
    Office office(10);
    Check(LoadKnownUsers(office.users, office.settings).value_or(-1) == 9, "load");
    QByteArray bytes;
    for (auto _ : state) {
        SendThroughStore(office, bytes);
        UserRecord r = UserRecord::fromBytes(bytes);
        // `bytes` is older than the send, hence the NextWriteCount. With MaxMessages at fifty, 49
        // messages waiting before the send make 50 now, and the reset below runs.
        if (UnreadSlots({NextWriteCount(r.writeCount), r.readCount}).size() < MaxMessages)
            continue;
        state.PauseTiming();
        // Reads the record again because `bytes` still has the count from before the last send;
        // writing that one back would undo the send.
        office.users.UserListFile.Get(ReceiverRecord, bytes);
        r = UserRecord::fromBytes(bytes);
        // The remainder takes off the wrap flag: a count of WrapFlag + 3 becomes 3. Equal counts
        // leave nothing unread, so the next sends find free slots.
        r.writeCount = r.readCount = int16_t(r.writeCount % WrapFlag);
        office.users.UserListFile.Put(ReceiverRecord, r.toBytes());
        state.ResumeTiming();
    }
}

// Tries the lock once and returns false at once if another open file description holds a
// conflicting one. A length of 0 reaches to the end of the file, however far it grows.
bool SetLock(int fd, short type, off_t start, off_t length)
{
    // The braces zero the whole struct, which matters for l_pid: the F_OFD commands refuse a
    // request in which it is not 0.
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// The same work as system calls on known host paths: no path resolution, no records; with
// `Synced` the same syncs as the store's.
template <bool Synced> class BareStore {
public:
    explicit BareStore(const Office& office)
        : list_(
            open(office.host(office.settings.ServerDir + QLatin1String(UserListFileName)).c_str(),
                 O_RDWR | O_CLOEXEC)),
          messagePath_(
              office.host(office.settings.ServerDir + QStringLiteral("Message\\") + MessageFile)),
          stored_(Text.toLatin1())
    {
        Check(list_ >= 0, "open list");
    }
    ~BareStore() { close(list_); }
    // A copy would hold the same descriptor and close it a second time.
    BareStore(const BareStore&) = delete;
    BareStore& operator=(const BareStore&) = delete;

    void send()
    {
        Check(SetLock(list_, F_WRLCK, RecordAt, UserRecordSize), "lock");
        Check(pread(list_, record_, UserRecordSize, RecordAt) == UserRecordSize, "get");
        // Slots run from 1 to MaxMessages and then start over: 0 gives 1, 1 gives 2, and
        // MaxMessages gives 1 again.
        slot_ = slot_ % MaxMessages + 1;
        int fd = open(messagePath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        Check(fd >= 0 && SetLock(fd, F_WRLCK, 0, 0), "open message");
        // Reads where the previous slot's text ends. For slot 3 the offset is one whole entry plus
        // PositionDigits, the second number of entry 2. The bytes are not parsed, since position_
        // already holds the place; only the cost of the read counts.
        if (slot_ > 1)
            Check(pread(fd, index_, PositionDigits, (slot_ - 2) * IndexEntrySize + PositionDigits)
                      == PositionDigits,
                  "index");
        // Accepts a short read, because a new message file is empty and does not yet hold a whole
        // index.
        Check(pread(fd, index_, MaxMessages * IndexEntrySize, 0) >= 0, "whole index");
        // Slot 1 starts over at DataStart, and each later text follows directly on the one before.
        // Positions count from 1, so the file offset is position_ - 1.
        position_ = slot_ == 1 ? DataStart : position_ + int(stored_.size());
        Check(pwrite(fd, stored_.constData(), stored_.size(), position_ - 1) == stored_.size(),
              "text");
        // An entry is the start of the text and the position just after it, which is where the
        // next slot's text begins.
        std::snprintf(index_, sizeof index_, "%04d%04d", position_,
                      position_ + int(stored_.size()));
        Check(pwrite(fd, index_, IndexEntrySize, (slot_ - 1) * IndexEntrySize) == IndexEntrySize,
              "entry");
        // Without `Synced` the condition is already true and fdatasync is not called at all. With
        // it, the message reaches the disk before the record that announces it is written.
        Check(!Synced || fdatasync(fd) == 0, "sync message");
        // Closing also releases the lock on the message file, as an open file description lock
        // ends with its last descriptor.
        close(fd);
        // Writes back the bytes just read, unchanged. The slot in use is remembered in slot_, so
        // the record's counters never move here, while the write costs the same.
        Check(pwrite(list_, record_, UserRecordSize, RecordAt) == UserRecordSize, "put");
        Check(SetLock(list_, F_UNLCK, RecordAt, UserRecordSize), "unlock");
        Check(!Synced || fdatasync(list_) == 0, "sync count");
    }
    // Reads the message of the latest send() through slot_ and position_, so a send must come
    // first. With slot_ still 0 the index offset would be negative and the read would fail.
    void fetch()
    {
        Check(SetLock(list_, F_WRLCK, RecordAt, UserRecordSize), "lock");
        Check(pread(list_, record_, UserRecordSize, RecordAt) == UserRecordSize, "get");
        int fd = open(messagePath_.c_str(), O_RDONLY | O_CLOEXEC);
        // A read lock is enough here and is the kind that a descriptor opened with O_RDONLY may
        // take.
        Check(fd >= 0 && SetLock(fd, F_RDLCK, 0, 0), "open message");
        Check(pread(fd, index_, IndexEntrySize, (slot_ - 1) * IndexEntrySize) == IndexEntrySize,
              "index");
        message_.resize(stored_.size());
        Check(pread(fd, message_.data(), stored_.size(), position_ - 1) == stored_.size(), "text");
        close(fd);
        Check(pwrite(list_, record_, UserRecordSize, RecordAt) == UserRecordSize, "put");
        Check(SetLock(list_, F_UNLCK, RecordAt, UserRecordSize), "unlock");
        Check(!Synced || fdatasync(list_) == 0, "sync read count");
        benchmark::DoNotOptimize(message_);
    }

private:
    // Records are numbered from 1, so record 2 starts exactly one record length into the file.
    static constexpr off_t RecordAt = (ReceiverRecord - 1) * UserRecordSize;
    const int list_;
    const std::string messagePath_;
    const QByteArray stored_;
    char record_[UserRecordSize];
    char index_[MaxMessages * IndexEntrySize + 1];
    std::string message_;
    int slot_ = 0, position_ = DataStart;
};

template <bool Synced> void BM_DeliveryAndFetch_Bare(benchmark::State& state)
{
    Office office(10);
    // Declared after `office`, so the list is closed before the office and its files go away.
    BareStore<Synced> bare(office);
    for (auto _ : state) {
        bare.send();
        bare.fetch();
    }
}

template <bool Synced> void BM_Send_Bare(benchmark::State& state)
{
    Office office(10);
    BareStore<Synced> bare(office);
    for (auto _ : state)
        bare.send();
}

void BM_LoadKnownUsers(benchmark::State& state)
{
    Office office(LargeListUsers);
    for (auto _ : state) {
        // Each pass loads into the same office. The count must come out the same every time, which
        // also shows that the users of earlier passes do not add up.
        Check(LoadKnownUsers(office.users, office.settings).value_or(-1) == LargeListUsers - 1,
              "load");
        benchmark::DoNotOptimize(office.users.KnownUsers.data());
    }
}

void BM_ReadWholeList_Bare(benchmark::State& state)
{
    Office office(LargeListUsers);
    const std::string listPath =
        office.host(office.settings.ServerDir + QLatin1String(UserListFileName));
    std::string bytes;
    for (auto _ : state) {
        const int fd = open(listPath.c_str(), O_RDWR | O_CLOEXEC);
        struct stat st;
        Check(fd >= 0 && fstat(fd, &st) == 0, "open");
        // Only the first pass has to allocate; the file keeps its size, so later passes reuse the
        // buffer.
        bytes.resize(st.st_size);
        Check(pread(fd, bytes.data(), st.st_size, 0) == st.st_size, "read");
        close(fd);
        benchmark::DoNotOptimize(bytes);
    }
}

// Repetitions and MinTime become part of the name under which a run is reported. Changing them
// here means changing `runs` in main as well.
BENCHMARK(BM_DeliveryAndFetch_Store)->Repetitions(12)->MinTime(0.1);
BENCHMARK_TEMPLATE(BM_DeliveryAndFetch_Bare, true)->Repetitions(12)->MinTime(0.1);
BENCHMARK(BM_Send_Store)->Repetitions(12)->MinTime(0.1);
BENCHMARK_TEMPLATE(BM_Send_Bare, true)->Repetitions(12)->MinTime(0.1);
BENCHMARK_TEMPLATE(BM_Send_Bare, false)->Repetitions(12)->MinTime(0.1);
BENCHMARK(BM_LoadKnownUsers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadWholeList_Bare)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunWithRatios(argc, argv, [](const RatioReporter& reporter) {
        // Has to match the registered names exactly, or ratio() finds no time and prints "not
        // measured".
        const std::string runs = "/min_time:0.100/repeats:12";
        reporter.ratio("delivery + fetch", "BM_DeliveryAndFetch_Store" + runs,
                       "BM_DeliveryAndFetch_Bare<true>" + runs,
                       "(against the same system calls and syncs in a bare loop; aim: at most "
                       "1.5)");
        reporter.ratio("send", "BM_Send_Store" + runs, "BM_Send_Bare<true>" + runs,
                       "(against the same system calls and syncs in a bare loop)");
        reporter.ratio("send's two syncs", "BM_Send_Bare<true>" + runs,
                       "BM_Send_Bare<false>" + runs,
                       "(the bare send with its syncs against the same without them)");
        // These two are registered without MinTime or Repetitions, so their names have no suffix
        // and each ratio rests on a single run.
        reporter.ratio("load of 10,000 users", "BM_LoadKnownUsers", "BM_ReadWholeList_Bare",
                       "(against one read of the whole file)");
    });
}
