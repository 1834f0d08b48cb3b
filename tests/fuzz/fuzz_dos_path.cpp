// The DOS path resolver: whatever the text, a resolved path stays inside its drive's directory.
#include "FuzzEnv.h"
#include "platform/runtime/RunError.h"
#include "platform/runtime/Text.h"

#include <QDir>
#include <cstdint>

using namespace platform;

// Takes the input bytes as a DOS path, makes a full path of them and then a host path, and traps
// when a path on drive C ends up outside that drive's directory.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString driveC = [] {
        FuzzSetUp();
        MkDir(QStringLiteral("C:\\SUB"));
        return QDir(DriveTarget(QLatin1Char('C'))).canonicalPath();
    }();
    const QString path =
        FromStored(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    try {
        const QString full = FullDosPath(path);
        const QString host = HostPath(full, false);
        if (full.startsWith(QLatin1Char('C'), Qt::CaseInsensitive)) {
            // Folds "..", as "/r/c/../x" to "/r/x", so that a climb out of the directory cannot
            // pass the prefix check.
            const QString clean = QDir::cleanPath(host);
            if (!clean.startsWith(driveC)
                && !clean.startsWith(QDir::cleanPath(DriveTarget(QLatin1Char('C')))))
                __builtin_trap();
        }
    } catch (const RunError&) {
    }
    return 0;
}
