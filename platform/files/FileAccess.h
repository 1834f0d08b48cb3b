#pragma once
// Who may use what the programs create, and what this account may do on a share.
//
// Everything made inside the environment root is this account's alone (files 0600, folders
// 0700): received notes are nobody else's business. Everything made elsewhere, on a share,
// belongs to the folder it is made in: its group, and the read and write permissions the folder
// gives its group and others (a folder 2770 of group "office" gets files 0660 of "office" and
// folders 2770), whatever the umask, so that every account of the office's group can use it.
// A file replaced by a new one keeps the group and permissions of the one it replaces.
#include <QString>
#include <sys/types.h>

struct stat;

namespace platform {

// ---- inside platform: the files and folders the path services create

// The permissions of a new entry in a folder whose status is `folder`.
mode_t NewEntryMode(const struct stat& folder, bool directory, bool privateArea);
// Gives the just-created `fd` its group and permissions; the host errno of a failed chmod, or 0
// (a group that cannot be given, as this account is no member of it, and permissions a file
// system does not keep are logged).
int GiveNewEntryItsMode(int fd, int folderFd, bool directory, bool privateArea);
// The same for a file that replaces `old`: its group and permissions.
int GiveReplacedFileItsMode(int fd, const struct stat& old);
// Creates folder `name` in `dirFd` (AT_FDCWD: a host path) with the permissions above; 0 or the
// host errno.
int MakeFolderAt(int dirFd, const char* name, bool privateArea);

// ---- for the programs

// A share folder given to a group: group-owned, setgid (what is made in it gets its group),
// 2770, or 2775 with `othersRead`. An empty `group` keeps the folder's group. Throws RunError:
// 53 for an unknown group, 70 when this account may not give it to that group (it is no root
// and no member), 75 otherwise.
void GiveFolderToGroup(const QString& dosDir, const QString& group, bool othersRead);
// True when `group` (a name or a number) exists; with `member`, whether this account is root
// or belongs to it.
bool GroupExists(const QString& group, bool* member = nullptr);

// What this account lacks to read (and, with `write`, change) a file or folder of a DOS path:
// empty when nothing, otherwise "read", "write", "read and write" (a folder: search is read).
// A missing path, a link, or one beneath a folder that cannot be reached lacks nothing here:
// the caller checks the folders first and its own checks report the rest.
QString MissingPermission(const QString& dosPath, bool write);
// The owner, group and mode of a DOS path as a person reads them, "owner alice, group office,
// mode 2770"; empty when it cannot be read.
QString OwnerGroupMode(const QString& dosPath);
// This account's name, or its number when it has none.
QString AccountName();

}  // namespace platform
