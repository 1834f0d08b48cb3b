// The file layer against the bare system calls it stands for: a record read, a record write,
// a lock and unlock, and the resolution of a DOS path (exact and case-folded).
#include "TestEnv.h"
#include "platform/drives/DosPath.h"
#include "platform/files/Files.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <fcntl.h>
#include <unistd.h>

using namespace platform;

namespace {

// The list is 45 * 200 = 9000 bytes long, and the record loops wrap at 200, so they stay inside
// it.
constexpr int RecordLength = 45;
constexpr int Records = 200;

// Each benchmark builds its own list before its timed loop. Where a RandomFile is used it is
// declared after this, so it is destroyed before the environment that holds its file.
struct ListFile {
    TestEnv env;
    QString dos = QStringLiteral("H:\\VANTAMSG\\LUMETA.LMF");
    ListFile()
    {
        // The drive comes first because the path written next is on H:.
        env.mapDrive('H');
        env.writeFile(dos, QByteArray(RecordLength * Records, 'u'));
    }
};

void BM_RecordGet(benchmark::State& state)
{
    ListFile f;
    RandomFile file;
    file.Open(f.dos, RecordLength);
    QByteArray rec;
    int r = 0;
    for (auto _ : state) {
        // Record numbers start at 1 here: r = 201 gives record 2, the bytes that the bare read
        // takes at offset 45.
        benchmark::DoNotOptimize(file.Get(r % Records + 1, rec));
        ++r;
    }
}
BENCHMARK(BM_RecordGet);

void BM_BarePread(benchmark::State& state)
{
    ListFile f;
    int fd = ::open(QFile::encodeName(f.env.hostPath(f.dos)).constData(), O_RDWR);
    char buf[RecordLength];
    int r = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(::pread(fd, buf, RecordLength, off_t(r % Records) * RecordLength));
        ++r;
    }
    ::close(fd);
}
BENCHMARK(BM_BarePread);

void BM_RecordPut(benchmark::State& state)
{
    ListFile f;
    RandomFile file;
    file.Open(f.dos, RecordLength);
    const QByteArray rec(RecordLength, 'w');
    int r = 0;
    for (auto _ : state) {
        // Only records that exist are overwritten, so the file keeps its length throughout.
        file.Put(r % Records + 1, rec);
        ++r;
    }
}
BENCHMARK(BM_RecordPut);

void BM_BarePwrite(benchmark::State& state)
{
    ListFile f;
    int fd = ::open(QFile::encodeName(f.env.hostPath(f.dos)).constData(), O_RDWR);
    const QByteArray rec(RecordLength, 'w');
    int r = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            ::pwrite(fd, rec.constData(), RecordLength, off_t(r % Records) * RecordLength));
        ++r;
    }
    ::close(fd);
}
BENCHMARK(BM_BarePwrite);

void BM_RecordLockUnlock(benchmark::State& state)
{
    ListFile f;
    RandomFile file;
    file.Open(f.dos, RecordLength);
    for (auto _ : state) {
        // One iteration is the pair, lock and unlock, as in the bare version.
        file.Lock(2);
        file.Unlock(2);
    }
}
BENCHMARK(BM_RecordLockUnlock);

void BM_BareOfdLockUnlock(benchmark::State& state)
{
    ListFile f;
    int fd = ::open(QFile::encodeName(f.env.hostPath(f.dos)).constData(), O_RDWR);
    // The braces zero the structure; open file description locks require l_pid to be 0.
    struct flock fl {};
    fl.l_whence = SEEK_SET;
    // Record 2 covers bytes 45 to 89, since (2 - 1) * 45 = 45.
    fl.l_start = RecordLength;
    fl.l_len = RecordLength;
    for (auto _ : state) {
        fl.l_type = F_WRLCK;
        ::fcntl(fd, F_OFD_SETLK, &fl);
        fl.l_type = F_UNLCK;
        ::fcntl(fd, F_OFD_SETLK, &fl);
    }
    ::close(fd);
}
BENCHMARK(BM_BareOfdLockUnlock);

void BM_HostPathExact(benchmark::State& state)
{
    ListFile f;
    for (auto _ : state)
        benchmark::DoNotOptimize(HostPath(f.dos));
}
BENCHMARK(BM_HostPathExact);

void BM_HostPathCaseFolded(benchmark::State& state)
{
    ListFile f;
    // These files are made before the loop, so their cost is not timed.
    for (int i = 0; i < 50; ++i)  // a directory with some other entries to look through
        f.env.writeFile(QStringLiteral("H:\\VANTAMSG\\F%1.DAT").arg(i), "x");
    // The same path as the list's, with each letter in lower case, drive included.
    const QString folded = QStringLiteral("h:\\vantamsg\\lumeta.lmf");
    for (auto _ : state)
        benchmark::DoNotOptimize(HostPath(folded));
}
BENCHMARK(BM_HostPathCaseFolded);

}  // namespace

// Runs the benchmarks that the BENCHMARK lines registered during static initialisation.
BENCHMARK_MAIN();
