#pragma once
// DOS paths: their full form and the host path they name. Callers include this header for the
// drives and the file operations too.
// All functions throw RunError on failure unless they say otherwise.
#include "platform/drives/DosFileOperations.h"
#include "platform/drives/DriveMap.h"

#include <QString>

namespace platform {

// Full DOS form of a path: drive and current directory applied, "." and ".." folded (never
// above the drive's root), "/" read as "\", blanks and dots at the end of a name dropped. Throws 64 for characters that cannot be stored or
// are illegal in names, 68 for a missing drive.
QString FullDosPath(const QString& dosPath);

// Host path of a DOS path. Names are matched exactly first, otherwise case-folded; a name that
// does not exist keeps its written form. mustExist: the whole path must exist (53 for a missing
// last name, 76 for a missing directory on the way); otherwise only the directories on the way
// must exist (76).
QString HostPath(const QString& dosPath, bool mustExist = true);

}  // namespace platform
