#pragma once
// Drives and DOS paths. Every path the programs see is a DOS path with a drive letter; the
// environment root ($VANTAMSG_PREFIX, default ~/.vantamsg) maps each drive letter to a host
// directory through drives/<letter>: (a symbolic link or a directory).
// All functions throw RunError on failure unless they say otherwise.
#include <QString>
#include <QStringList>

namespace platform {

// The environment root, created (with drives/, c: -> drive_c/, C:\WINDOWS\SYSTEM) on first use,
// for this account alone (0700; see platform/FileAccess.h for what is made in it).
QString EnvRoot();
// Forget cached state so the next call reads $VANTAMSG_PREFIX again (tests switch roots).
void ResetEnvironment();
// Whether the drives' entries and directories are watched for changes (the default) or checked
// at every use. A process that ends after a few opens does better without the watch: ending a
// watch waits for the kernel, about as long as the whole process takes otherwise.
void WatchDrives(bool watch);

// Drives: letters 'A'..'Z'.
bool DriveExists(QChar letter);
QString DriveTarget(QChar letter);  // host directory, "" when the drive does not exist
void MapDrive(QChar letter, const QString& hostDir);  // RunError 76 if hostDir is no directory
void UnmapDrive(QChar letter);
QStringList ListDrives();           // "a:", "c:", ... in letter order
QString VolumeLabel(QChar letter);  // drives/<letter>.label; "" when there is none

QString WindowsDir();  // "C:\WINDOWS"
QString SystemDir();   // "C:\WINDOWS\SYSTEM"

// Current drive and per-drive current directory (as "\" or "\SUB\DIR").
QChar CurDrive();
void ChDrive(const QString& drive);  // first letter counts; 68 when the drive is missing
void ChDir(const QString& dosDir);
QString CurDir(QChar drive = QChar());  // "C:\SUB" (no trailing backslash except the root)

// Full DOS form of a path: drive and current directory applied, "." and ".." folded (never
// above the drive's root), "/" read as "\", blanks and dots at the end of a name dropped. Throws 64 for characters that cannot be stored or
// are illegal in names, 68 for a missing drive.
QString FullDosPath(const QString& dosPath);

// Host path of a DOS path. Names are matched exactly first, otherwise case-folded; a name that
// does not exist keeps its written form. mustExist: the whole path must exist (53 for a missing
// last name, 76 for a missing directory on the way); otherwise only the directories on the way
// must exist (76).
QString HostPath(const QString& dosPath, bool mustExist = true);
bool PathExists(const QString& dosPath);  // never throws

// Directory services.
enum class DirKind { Files, Directories, Any };
// Names (as stored on disk) of the entries matching the pattern's last name ("*", "?",
// case-insensitive) in the pattern's directory. A pattern naming a directory without wildcards
// lists that entry itself. Throws for a malformed path or an unusable drive.
QStringList Dir(const QString& dosPattern, DirKind kind = DirKind::Files);
void MkDir(const QString& dosPath);  // 75 when it exists, 76 when the parent is missing
void RmDir(const QString& dosPath);
void Kill(const QString& dosPath);                            // delete a file
void FileCopy(const QString& fromDos, const QString& toDos);  // keeps date and permissions
qint64 FileLen(const QString& dosPath);
bool IsDirectory(const QString& dosPath);  // never throws

}  // namespace platform
