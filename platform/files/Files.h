#pragma once
// Files as the run time gives them: random-access files with fixed records, byte-access files
// and sequential files, with share modes and record locks.
//
// Locks are open-file-description locks (F_OFD_SETLK): a refused lock throws RunError(70) at
// once, or, inside a LockPatience (platform/files/LockWait.h), at its deadline if the holder keeps
// it that long. A lock is refused also when this process already holds those bytes (through
// any open file), as the old file sharing did. Exclusive opens lock the whole file; while one
// is held, a shared open is refused with 70 too, and an exclusive open is refused while the
// file is open shared elsewhere. A file system without lock support refuses every shared open
// for reading with 70.
// Every operation throws RunError on failure.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

namespace platform {

// ReadWriteExisting: as ReadWrite, but a missing file is not created (RunError 53).
enum class Access { Read, Write, ReadWrite, ReadWriteExisting };
enum class Share { Shared, LockRead, LockWrite, LockReadWrite };  // LockReadWrite: exclusive

class RandomFile {
public:
    RandomFile();
    ~RandomFile();
    RandomFile(RandomFile&&) noexcept;
    RandomFile& operator=(RandomFile&&) noexcept;

    void Open(const QString& dosPath, int recordLength, Access access = Access::ReadWrite,
              Share share = Share::Shared);  // creates the file when missing and writable
    bool IsOpen() const;
    void Close();

    // Reads record r (1-based). Returns false when the record lies at or beyond the end of the
    // file (nothing complete to read; `out` is then filled with what there was, padded with NULs).
    bool Get(int r, QByteArray& out);
    // Records first to the last whole one in a single read (empty when none lies there).
    QByteArray GetToEnd(int first);
    void Put(int r, const QByteArray& record);  // padded with NULs / cut to the record length
    bool Eof() const;                           // true once a Get reached the end
    qint64 Lof() const;                         // length in bytes
    // Cuts (or extends) the file; undoing an append needs it, the run time had no such call.
    void SetLength(qint64 bytes);
    int RecordLength() const;
    void Sync();  // what was written is on stable storage (fdatasync)
    // False once the path it was opened by names another file or none: the share was replaced
    // by a copy, or its drive mapped again elsewhere. The file held is then no one else's.
    bool StillAtItsPath() const;

    void Lock(int r);  // the bytes of record r
    void Unlock(int r);
    // As Lock(r), for taking record r again right after letting go of it: while another
    // process waits for the record, it goes first (this lock is refused with 70 at once, or
    // inside a LockPatience waits its turn after that process).
    void LockAfterWaiters(int r);
    void Lock(int first, int last);  // records first..last
    void Unlock(int first, int last);
    int Handle() const;  // host descriptor (benchmarks and tests)

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

class BinaryFile {
public:
    BinaryFile();
    ~BinaryFile();
    BinaryFile(BinaryFile&&) noexcept;
    BinaryFile& operator=(BinaryFile&&) noexcept;

    void Open(const QString& dosPath, Access access = Access::ReadWrite,
              Share share = Share::Shared);
    bool IsOpen() const;
    void Close();
    // Positions count from 1. A read past the end returns the bytes there are.
    QByteArray Read(qint64 position, qint64 count);
    void Write(qint64 position, const QByteArray& bytes);
    void Sync();  // what was written is on stable storage (fdatasync)
    qint64 Lof() const;
    int Handle() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

class SequentialFile {
public:
    enum Mode { Input, Output, Append };
    SequentialFile();
    ~SequentialFile();
    void Open(const QString& dosPath, Mode mode, Share share = Share::Shared);
    bool IsOpen() const;
    void Close();
    bool Eof() const;
    QString LineInput();                  // one line without CR/LF, from the code page
    void PrintLine(const QString& text);  // text + CR LF, to the code page (64 if unstorable)
    QByteArray ReadAll();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The bytes of a whole file (never a FIFO's or a device's: see OpenDos). Throws RunError.
QByteArray ReadWholeFile(const QString& dosPath);

// True when another open file description holds a lock on those bytes (also how the setups
// see a running client's lock).
bool IsRangeLockedByOther(const QString& dosPath, qint64 offset, qint64 length);
// The parts of those bytes that other open file descriptions hold locks on, as (start, length)
// in no particular order: one open and a query for each lock found plus one, however long the
// range. Empty also when the file cannot be opened or asked.
QList<QPair<qint64, qint64>> RangesLockedByOthers(const QString& dosPath, qint64 offset,
                                                  qint64 length);

// True when `file` is open on the very file the DOS path names now (not one removed, or replaced
// under that name, since it was opened).
bool IsFileAtPath(const BinaryFile& file, const QString& dosPath);

// True when the file system holding the file has no record-lock support (its locks fail with
// ENOLCK or EOPNOTSUPP, not because another program holds them): the cause behind a 70 that
// no retry cures.
bool LocksUnsupported(const QString& dosPath);
// True while the seams make every lock fail as on a file system without lock support.
bool LocklessFileSystemSimulated();

}  // namespace platform
