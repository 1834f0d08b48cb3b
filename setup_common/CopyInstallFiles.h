#pragma once
// Copying the installation files of both setup programs.
#include "common/Result.h"

#include <QString>

// Where a copy shows the file it copies (the windows' StatusDlg: setup_common/StatusDlg.h).
class CopyProgress {
public:
    virtual ~CopyProgress() = default;
    virtual void Copying(const QString& source, const QString& destination) = 0;
};

// Copies every ordinary file of source into destination (libraries to the system directory
// when not there yet), telling `progress` (when given) each file. Fails with the run-time error
// of the first file that could not be copied; the files before it stay.
Result<void> CopyInstallFiles(const QString& source, const QString& destination,
                              CopyProgress* progress = nullptr);

// The system directory with its trailing backslash.
QString GetSystemDir();

// True for the names CopyInstallFiles puts into the system directory: ".DLL" and this
// platform's loadable libraries ".so" (last characters only, any letter case).
bool IsSystemLibraryName(const QString& fileName);
