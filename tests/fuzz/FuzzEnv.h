#pragma once
// A private environment root for a fuzz run, and a quiet recording UI that forgets each input's
// boxes so memory stays flat over millions of inputs.
#include "platform/drives/DosPath.h"
#include "platform/runtime/Seams.h"
#include "platform/runtime/Ui.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstdlib>
#include <memory>
#include <string>

inline std::shared_ptr<platform::RecordingUi> FuzzUi;

inline QString FuzzSetUp()
{
    static std::string root;
    if (root.empty()) {
        char tmpl[] = "/tmp/vantamsg-fuzz-XXXXXX";
        root = ::mkdtemp(tmpl);
        std::atexit([] { QDir(QString::fromStdString(root)).removeRecursively(); });
        ::setenv("VANTAMSG_PREFIX", root.c_str(), 1);
        platform::ResetEnvironment();
        platform::EnvRoot();
        FuzzUi = std::make_shared<platform::RecordingUi>();
        platform::Seams seams;
        seams.ui = FuzzUi;
        platform::InstallSeams(seams);
    }
    return QString::fromStdString(root);
}

// Writes the bytes into a host file of the root's drive C:.
inline void FuzzWriteFile(const QString& dosPath, const uint8_t* data, size_t size)
{
    QFile f(platform::HostPath(dosPath, false));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(reinterpret_cast<const char*>(data), qint64(size));
}
