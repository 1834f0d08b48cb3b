#pragma once
// What the drive map, DOS paths, the drives' files and the file operations share inside
// platform/ (DriveMap.cpp, DosPath.cpp, DriveFiles.cpp, DosFileOperations.cpp); nothing else
// includes it. Each routine is described where it is defined; all throw RunError on failure
// unless they say otherwise.
#include "platform/drives/DriveFiles.h"

#include <QByteArray>
#include <QChar>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <mutex>
#include <sys/types.h>
#include <unistd.h>

struct dirent;

namespace platform::dos {

// ---- the drive map (DriveMap.cpp)

// A drive's directory, opened once per process and checked against its entry at each use.
struct DriveDir {
    int fd = -1;  // O_PATH
    dev_t dev = 0;
    ino_t ino = 0;
    bool watched = false;      // else checked at every use
    bool privateArea = false;  // inside the environment root: this account's alone
    QByteArray entry;          // host path of the entry in drives/
    QString target;            // host directory
    ~DriveDir()
    {
        if (fd >= 0)
            ::close(fd);
    }
};
using DriveRef = std::shared_ptr<const DriveDir>;

class DriveWatch;

struct Environment {
    bool ready = false;
    QString root;
    QChar curDrive = QLatin1Char('C');
    QHash<QChar, QString> curDirs;  // "\" or "\SUB\DIR", folded DOS form
    std::array<DriveRef, 26> drives;
    std::unique_ptr<DriveWatch> watch;
    unsigned changes = 1;                  // changes the watch saw (every use, without one)
    std::array<unsigned, 26> checkedAt{};  // `changes` when each drive was last checked; 0: never
};

// Every use of the environment holds envMutex; the watch in it is made and ended in DriveMap.cpp.
extern std::recursive_mutex envMutex;
extern Environment env;

QByteArray HostBytes(const QString& hostPath);
QString JoinHostPath(const QString& dir, const QString& name);
QChar DriveLetterOf(QChar c);
const QString& ReadyRoot();
QString CurDirLocked(QChar letter);
DriveRef OpenDrive(QChar letter);

// ---- DOS paths (DosPath.cpp)

struct DosParts {
    QChar drive;        // 'A'..'Z'
    QStringList names;  // below the root, folded
};

DosParts ParseDos(const QString& dosPath, bool wildcardsInLast);
QString DosForm(const DosParts& parts);

// A path's full DOS form for error details, made only when an error needs it.
class ShownPath {
public:
    explicit ShownPath(const DosParts& parts) : parts_(&parts) {}
    ShownPath(const QString& text) : text_(text) {}
    operator const QString&() const
    {
        if (text_.isNull())
            text_ = DosForm(*parts_);
        return text_;
    }

private:
    const DosParts* parts_ = nullptr;
    mutable QString text_;
};

bool HasWildcards(const QString& s);
bool MatchDosPattern(const QString& pattern, const QString& name);

// ---- names beneath a drive's directory (DriveFiles.cpp)

int OpenBeneath(int dir, const char* rel, int flags, mode_t mode);
bool HaveOpenat2();
bool IsDotName(const char* n);
mode_t TypeOfDirent(int dir, const dirent* e);

struct NameMatch {
    QByteArray name;  // empty when there is none
    mode_t type = 0;
};

NameMatch MatchName(int dir, const QString& name);
int EnsureSubdir(int dir, const QString& name);
QByteArray WrittenRelPath(const DosParts& parts, qsizetype count);
HostFd OpenDirBeneath(const DriveDir& drive, const DosParts& parts, qsizetype count, int flags,
                      const ShownPath& shown, QByteArray* found = nullptr);
DosEntry Locate(const DriveDir& drive, const DosParts& parts, const ShownPath& shown,
                QByteArray* dirs = nullptr);
HostFd OpenParts(const DosParts& parts, int oflags, mode_t mode, const ShownPath& shown);

}  // namespace platform::dos
