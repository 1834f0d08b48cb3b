#pragma once
// The drive map. Every path the programs see is a DOS path with a drive letter; the
// environment root ($VANTAMSG_PREFIX, default ~/.vantamsg) maps each drive letter to a host
// directory through drives/<letter>: (a symbolic link or a directory).
// All functions throw RunError on failure unless they say otherwise.
#include <QChar>
#include <QString>
#include <QStringList>

namespace platform {

// The environment root, created (with drives/, c: -> drive_c/, C:\WINDOWS\SYSTEM) on first use,
// for this account alone (0700; see platform/files/FileAccess.h for what is made in it).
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

}  // namespace platform
