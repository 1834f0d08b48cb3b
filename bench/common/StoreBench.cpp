// One delivery plus its fetch through the store routines, against the same system calls made
// directly; and the load of a large user list against one read of the whole file.
#include "common/Config.h"
#include "common/Constants.h"
#include "common/MessageStore.h"
#include "common/UserRecord.h"
#include "platform/DosPath.h"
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
// `main` prints this count in its label as "10,000 users", so the two change together.
constexpr int LargeListUsers = 10000;

// A server directory on drive H: with a user list of `users` records; record 2 is the
// receiver, whose client is this process, and the only one with a message file.
QList<OfficeUser> Users(int users)
{
    QList<OfficeUser> table;
    for (int r = 1; r <= users; ++r)
        table << OfficeUser{QStringLiteral("User %1").arg(r), UserAssigned, {}, 0, 0, true};
    // Records count from 1 and the list from 0, so record 2 is `table[1]`. The list therefore
    // needs at least two users.
    table[ReceiverRecord - 1] = OfficeUser{Receiver, UserAssigned, MessageFile};
    return table;
}

struct Office {
    // `files` is built from `env`, and members are initialised in the order they are declared, so
    // `env` has to stay first.
    TestEnv env;
    TestOffice files;
    ClientSettings settings;
    KnownUserList users;
    explicit Office(int records) : files(env, Users(records), {QStringLiteral("H:\\VANTAMSG\\")})
    {
        settings.ServerDir = files.dir();
        // The own user is the receiver. The loads below expect one known user fewer than there are
        // records: 9 of 10, and 9,999 of 10,000.
        users.OwnUserTemplate.name = FixedField(Receiver, UserNameWidth);
    }
    std::string host(const QString& dosPath) const
    {
        return QFile::encodeName(env.hostPath(dosPath)).toStdString();
    }
};

// Both delivery benchmarks store this same text, so they move the same number of bytes.
const QString Text = QStringLiteral("tele@@SMITH                    @@Brown@@0171 555 0100@@214@@"
                                    "19-12-2026@@9:05@@Jones@@Please call back about the order "
                                    "before noon.@@");

// A failed step throws, and nothing here catches it, so the run ends instead of reporting a time
// for work that was not done. The condition is an ordinary argument, evaluated in every build; the
// timed calls can therefore stand inside it.
void Check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(what);
}

// Each iteration writes one message and fetches it again, so the receiver never has more than one
// message waiting, however long the benchmark runs.
void BM_DeliveryAndFetch_Store(benchmark::State& state)
{
    Office office(10);
    // The load has to come first: the loop works on `users.UserListFile`, which this function does
    // not open itself.
    Check(LoadKnownUsers(office.users, office.settings) == 9, "load");
    platform::RandomFile& UserListFile = office.users.UserListFile;
    QByteArray bytes;
    QString text;
    for (auto _ : state) {
        // Delivery: the sender's side.
        UserListFile.Lock(ReceiverRecord);
        UserListFile.Get(ReceiverRecord, bytes);
        UserRecord r = UserRecord::fromBytes(bytes);
        int16_t count = NextWriteCount(r.writeCount);
        // With the receiver's counters, as a send gives them: the whole index is read.
        Check(WriteMessageSlot(office.settings.ServerDir, count, r.messageFile, Text,
                               ReceiverCounts{r.writeCount, r.readCount}),
              "write");
        // The new count goes into the record only after the slot is written: the call above still
        // needs the old counters, and the stored count should not announce a message that is not
        // there yet.
        r.writeCount = count;
        UserListFile.Put(ReceiverRecord, r.toBytes());
        UserListFile.Unlock(ReceiverRecord);
        // Fetch: the receiver's side.
        UserListFile.Lock(ReceiverRecord);
        // The record is read again under the second lock, as a receiver in another process would
        // have to, instead of reusing the sender's copy.
        UserListFile.Get(ReceiverRecord, bytes);
        r = UserRecord::fromBytes(bytes);
        r.readCount = NextReadCount(r.readCount, r.writeCount);
        Check(ReadMessageSlot(office.settings.ServerDir, r.readCount, r.messageFile, text), "read");
        UserListFile.Put(ReceiverRecord, r.toBytes());
        UserListFile.Unlock(ReceiverRecord);
        benchmark::DoNotOptimize(text);
    }
}

// Sets or removes a lock on a byte range without waiting: if another open file description holds a
// conflicting lock, the result is false at once. The lock belongs to the open file description,
// not to the process, so closing the descriptor also drops it. A length of 0 reaches to the end of
// the file, however far it grows.
bool SetLock(int fd, short type, off_t start, off_t length)
{
    // Zeroing the struct matters for `l_pid`, which must be 0 for the F_OFD commands.
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// The same work as system calls on known host paths: no path resolution, no records.
void BM_DeliveryAndFetch_Bare(benchmark::State& state)
{
    Office office(10);
    const std::string listPath =
        office.host(office.settings.ServerDir + QLatin1String(UserListFileName));
    const std::string messagePath =
        office.host(office.settings.ServerDir + QStringLiteral("Message\\") + MessageFile);
    const int list = open(listPath.c_str(), O_RDWR | O_CLOEXEC);
    Check(list >= 0, "open list");
    const QByteArray stored = Text.toLatin1();
    // Byte offset of record 2, which is one record length into the file.
    const off_t recordAt = (ReceiverRecord - 1) * UserRecordSize;
    char record[UserRecordSize];
    char index[MaxMessages * IndexEntrySize + 1];
    std::string message;
    // `slot` is the last slot written, counted from 1, with 0 for none yet. `position` is where
    // the next text starts, also counted from 1, hence the `position - 1` in the file offsets.
    int slot = 0, position = DataStart;
    for (auto _ : state) {
        Check(SetLock(list, F_WRLCK, recordAt, UserRecordSize), "lock");
        Check(pread(list, record, UserRecordSize, recordAt) == UserRecordSize, "get");
        // Runs through 1 to MaxMessages and then starts again: at `slot == MaxMessages` the
        // remainder is 0 and the next slot is 1.
        slot = slot % MaxMessages + 1;
        int fd = open(messagePath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        Check(fd >= 0 && SetLock(fd, F_WRLCK, 0, 0), "open message");
        // An index entry holds a start and an end position. This reads the end field of the entry
        // before: for slot 2 the offset is 0 + PositionDigits, the second half of slot 1's entry.
        // Slot 1 has no entry before it. The value read is not used, as `position` already holds
        // it; only the cost of the call counts.
        if (slot > 1)
            Check(pread(fd, index, PositionDigits, (slot - 2) * IndexEntrySize + PositionDigits)
                      == PositionDigits,
                  "index");
        // A file that is still shorter than the index gives fewer bytes, so only an error counts
        // as a failure here.
        Check(pread(fd, index, MaxMessages * IndexEntrySize, 0) >= 0, "whole index");
        // Slot 1 starts over at the beginning of the text area, so the file stops growing after
        // the first pass through the slots.
        position = slot == 1 ? DataStart : position;
        Check(pwrite(fd, stored.constData(), stored.size(), position - 1) == stored.size(), "text");
        // The end is one past the last byte, which is where the next text starts: 100 bytes at
        // position 500 give "05000600".
        std::snprintf(index, sizeof index, "%04d%04d", position, position + int(stored.size()));
        Check(pwrite(fd, index, IndexEntrySize, (slot - 1) * IndexEntrySize) == IndexEntrySize,
              "entry");
        // Closing also releases the lock on the message file, so no unlock call is needed.
        close(fd);
        Check(pwrite(list, record, UserRecordSize, recordAt) == UserRecordSize, "put");
        Check(SetLock(list, F_UNLCK, recordAt, UserRecordSize), "unlock");

        Check(SetLock(list, F_WRLCK, recordAt, UserRecordSize), "lock");
        Check(pread(list, record, UserRecordSize, recordAt) == UserRecordSize, "get");
        fd = open(messagePath.c_str(), O_RDONLY | O_CLOEXEC);
        Check(fd >= 0 && SetLock(fd, F_RDLCK, 0, 0), "open message");
        // The entry is read for its cost only; the text below is found through `position`.
        Check(pread(fd, index, IndexEntrySize, (slot - 1) * IndexEntrySize) == IndexEntrySize,
              "index");
        message.resize(stored.size());
        Check(pread(fd, message.data(), stored.size(), position - 1) == stored.size(), "text");
        close(fd);
        Check(pwrite(list, record, UserRecordSize, recordAt) == UserRecordSize, "put");
        Check(SetLock(list, F_UNLCK, recordAt, UserRecordSize), "unlock");
        // Moves on only after the fetch, which still needs the start of the text just written.
        position += int(stored.size());
        benchmark::DoNotOptimize(message);
    }
    close(list);
}

void BM_LoadKnownUsers(benchmark::State& state)
{
    Office office(LargeListUsers);
    for (auto _ : state) {
        // Every iteration loads into the same list object, and a repeated load must return the
        // same count as the first.
        Check(LoadKnownUsers(office.users, office.settings) == LargeListUsers - 1, "load");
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
        // Only the first iteration has to allocate; later ones find the string already at this
        // size, so the loop mainly times the system calls.
        bytes.resize(st.st_size);
        Check(pread(fd, bytes.data(), st.st_size, 0) == st.st_size, "read");
        close(fd);
        benchmark::DoNotOptimize(bytes);
    }
}

// Google Benchmark puts MinTime and Repetitions into the benchmark's name. When they change here,
// the names in `main` must change too, or the ratio line says "not measured".
BENCHMARK(BM_DeliveryAndFetch_Store)->Repetitions(12)->MinTime(0.1);
BENCHMARK(BM_DeliveryAndFetch_Bare)->Repetitions(12)->MinTime(0.1);
// The unit affects the console report only: it is not part of the name, and the ratios are
// computed from seconds.
BENCHMARK(BM_LoadKnownUsers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadWholeList_Bare)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunWithRatios(argc, argv, [](const RatioReporter& reporter) {
        reporter.ratio("delivery + fetch", "BM_DeliveryAndFetch_Store/min_time:0.100/repeats:12",
                       "BM_DeliveryAndFetch_Bare/min_time:0.100/repeats:12",
                       "(against the same system calls in a bare loop; aim: at most 1.5)");
        reporter.ratio("load of 10,000 users", "BM_LoadKnownUsers", "BM_ReadWholeList_Bare",
                       "(against one read of the whole file)");
    });
}
