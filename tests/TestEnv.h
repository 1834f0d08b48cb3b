#pragma once
// Test fixture: a private environment root with its own drives, a recording UI and the real
// time (its seams), restored on destruction. Create one per test (or per fixture) before
// touching paths, profiles or boxes; one at a time (an inner one's end puts back the root and
// the seams before it).
//
//   TestEnv env;
//   QString h = env.mapDrive('H');               // H: -> a fresh host directory under the root
//   env.mapDrive('S', someHostDir);              // S: -> an existing host directory
//   env.writeFile("H:\\VANTAMSG\\A.INI", "[x]\r\n");
//   QString host = env.hostPath("C:\\WINDOWS\\WIN.INI");
//   env.ui()->answers << ID::Yes;  ...  env.ui()->boxes
#include "TestSeams.h"
#include "platform/drives/DosPath.h"
#include "platform/runtime/Seams.h"
#include "platform/runtime/Ui.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

class TestEnv {
public:
    TestEnv() : ui_(std::make_shared<platform::RecordingUi>()), boxes_(&platform::Seams::ui, ui_)
    {
        if (!dir_.isValid())
            throw std::runtime_error("TestEnv: cannot create a temporary directory");
        if (const char* old = std::getenv("VANTAMSG_PREFIX"))
            oldPrefix_ = std::string(old);
        root_ = QDir(dir_.path()).filePath(QStringLiteral("env"));
        ::setenv("VANTAMSG_PREFIX", QFile::encodeName(root_).constData(), 1);
        platform::ResetEnvironment();
        platform::EnvRoot();  // creates drives/, C:, C:\WINDOWS\SYSTEM
        ResetTestClock();
    }
    ~TestEnv()
    {
        ResetTestClock();
        if (oldPrefix_)
            ::setenv("VANTAMSG_PREFIX", oldPrefix_->c_str(), 1);
        else
            ::unsetenv("VANTAMSG_PREFIX");
        platform::ResetEnvironment();
    }
    TestEnv(const TestEnv&) = delete;
    TestEnv& operator=(const TestEnv&) = delete;

    // The environment root (host path).
    QString root() const { return root_; }
    // A scratch host directory outside the root, for drive targets and foreign files.
    QString scratch() const { return dir_.path(); }

    // Maps drive `letter` to hostDir (created when missing); without hostDir to a fresh
    // directory "<scratch>/drive_<letter>". Returns the host directory.
    QString mapDrive(char letter, QString hostDir = {})
    {
        if (hostDir.isEmpty())
            hostDir =
                QDir(dir_.path()).filePath(QStringLiteral("drive_") + QChar(letter).toLower());
        QDir().mkpath(hostDir);
        platform::MapDrive(QChar(letter), hostDir);
        return hostDir;
    }
    void unmapDrive(char letter) { platform::UnmapDrive(QChar(letter)); }

    // Host path of a DOS path; the last name need not exist (directories on the way must).
    QString hostPath(const QString& dosPath) const { return platform::HostPath(dosPath, false); }

    // Creates the DOS directory and all its parents.
    void makeDir(const QString& dosDir)
    {
        QString full = platform::FullDosPath(dosDir);
        QString sofar = full.left(2);
        const QStringList names = full.mid(3).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
        for (const QString& n : names) {
            sofar += QLatin1Char('\\') + n;
            if (!platform::IsDirectory(sofar))
                platform::MkDir(sofar);
        }
    }
    // Writes raw bytes to a DOS file (its directory is created).
    void writeFile(const QString& dosPath, const QByteArray& bytes)
    {
        QString full = platform::FullDosPath(dosPath);
        int slash = full.lastIndexOf(QLatin1Char('\\'));
        if (slash > 2)
            makeDir(full.left(slash));
        QFile f(hostPath(full));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            throw std::runtime_error("TestEnv: cannot write " + full.toStdString());
    }
    // Raw bytes of a DOS file; empty when it does not exist.
    QByteArray readFile(const QString& dosPath) const
    {
        QFile f(platform::HostPath(dosPath, false));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool exists(const QString& dosPath) const { return platform::PathExists(dosPath); }

    std::shared_ptr<platform::RecordingUi> ui() const { return ui_; }

private:
    QTemporaryDir dir_;
    QString root_;
    std::optional<std::string> oldPrefix_;
    std::shared_ptr<platform::RecordingUi> ui_;
    platform::SeamChange boxes_;
};
