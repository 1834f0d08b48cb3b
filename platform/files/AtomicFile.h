#pragma once
// Whole files replaced in one step: a reader, or the next start after a crash or a power cut,
// finds either the old file or the new one, complete, never a part.
#include <QByteArray>
#include <QString>

struct stat;

namespace platform {

struct DosEntry;

// Writes `bytes` under a temporary name in the entry's directory, syncs it and renames it over
// the entry's name. `old`: the replaced file's status, whose group and permissions the new one
// keeps (null when there was none: it gets those of a new file, platform/files/FileAccess.h).
// `syncDirectory` also syncs the directory, so the rename itself survives a power cut.
// `onlyOverExisting`: the new file takes the old one's place in one exchange, and a file removed
// meanwhile (even just before the exchange) is never made again (ENOENT). Returns 0, or the host
// errno of the step that failed (nothing is left behind then).
int ReplaceFileAt(const DosEntry& at, const QByteArray& bytes, const struct stat* old,
                  bool syncDirectory, bool onlyOverExisting = false);

// The same for the file of a DOS path, with its directory synced. Throws RunError: 61 disk
// full, 75 an unwritable directory or a link on the way, 76 a missing directory.
void WriteFileAtomically(const QString& dosPath, const QByteArray& bytes);
// The same for a file that must still be there: one another process removes at any moment stays
// removed. Throws RunError as WriteFileAtomically, 53 when the file is (or has just been) gone.
void RewriteExistingFile(const QString& dosPath, const QByteArray& bytes);
// The run time's Name: gives a file a new name (in the same drive), replacing none. Throws
// RunError (75 when the new name exists, 53 when the file is missing).
void RenameFile(const QString& fromDos, const QString& toDos);
// As RenameFile, for a file or a symbolic link: a link is moved itself, never followed.
void MoveFileOrLink(const QString& fromDos, const QString& toDos);

}  // namespace platform
