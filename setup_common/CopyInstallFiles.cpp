// Copying an installation directory, libraries into the system directory.
#include "setup_common/CopyInstallFiles.h"

#include "common/Utilities.h"
#include "platform/drives/DosPath.h"
#include "platform/runtime/RunError.h"
#include "platform/runtime/Text.h"
#include "setup_common/HourglassPointer.h"

#include <exception>

using namespace platform;

namespace {

QString WithBackslash(QString dir)
{
    if (!dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('\\');
    return dir;
}

// Names starting with a dot are hidden files on this platform, as hidden files were never
// listed by the old one.
bool IsHiddenName(const QString& name) { return name.startsWith(QLatin1Char('.')); }

}  // namespace

bool IsSystemLibraryName(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".DLL"), Qt::CaseInsensitive)
           || fileName.endsWith(QLatin1String(".so"), Qt::CaseInsensitive);
}

QString GetSystemDir()
{
    constexpr int BufferSize = 145;
    QString dir = SystemDir().left(BufferSize - 1);
    return WithBackslash(dir);
}

Result<void> CopyInstallFiles(const QString& source, const QString& destination,
                              CopyProgress* progress)
{
    const QString systemDir = GetSystemDir();
    HourglassPointer hourglass;
    const QString from = WithBackslash(source);
    const QString to = WithBackslash(destination);
    try {
        const QStringList names = Dir(from + QStringLiteral("*.*"), DirKind::Files);
        for (const QString& name : names) {
            if (IsHiddenName(name))
                continue;
            if (progress)
                progress->Copying(from + name, to + name);
            if (IsSystemLibraryName(name)) {
                // A library already in the system directory is never replaced.
                if (!FileExists(systemDir + name))
                    FileCopy(from + name, systemDir + name);
            } else {
                FileCopy(from + name, to + name);
            }
        }
    } catch (const RunError& e) {
        return Failure{e.text(), e.number()};
    } catch (const std::exception& e) {
        return Failure{QString::fromLocal8Bit(e.what())};
    }
    return {};
}
