#pragma once
// The old platform's file operations on DOS paths, every name reached as platform/drives/DriveFiles.h
// reaches it.
// All functions throw RunError on failure unless they say otherwise.
#include <QString>
#include <QStringList>

namespace platform {

bool PathExists(const QString& dosPath);  // never throws

// Directory services. Files are every entry but a directory: links, FIFOs, sockets and devices
// too, which the operation that uses one then refuses.
enum class DirKind { Files, Directories, Any };
// Names (as stored on disk) of the entries matching the pattern's last name ("*", "?",
// case-insensitive) in the pattern's directory. A pattern naming a directory without wildcards
// lists that entry itself. Throws for a malformed path or an unusable drive.
QStringList Dir(const QString& dosPattern, DirKind kind = DirKind::Files);
void MkDir(const QString& dosPath);  // 75 when it exists, 76 when the parent is missing
// The folder and those above it that are missing; nothing when it is there.
void MkDirs(const QString& dosDir);
void RmDir(const QString& dosPath);
void Kill(const QString& dosPath);                            // delete a file
void FileCopy(const QString& fromDos, const QString& toDos);  // keeps date and permissions
qint64 FileLen(const QString& dosPath);
bool IsDirectory(const QString& dosPath);  // never throws

}  // namespace platform
