#pragma once
// The build installed as a person gets it: `cmake --install` into a scratch prefix, or the
// Debian package CPack makes, unpacked into a scratch root as dpkg would install it.
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

struct ToolRun {
    int status = -1;  // -1: did not start or did not end normally
    QString out;      // standard output and error together
};

// Waits as long as the tool takes: packaging and checking on a loaded machine take minutes, and
// the test's own time limit guards against a hang.
inline ToolRun RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    ToolRun r;
    if (!p.waitForFinished(-1))
        return r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAll());
    return r;
}

// `cmake --install` of the build into `prefix`.
inline ToolRun InstallBuild(const QString& prefix)
{
    return RunTool(QStringLiteral(CMAKE_COMMAND),
                   {QStringLiteral("--install"), QStringLiteral(VANTAMSG_BUILD_DIR),
                    QStringLiteral("--prefix"), prefix});
}

// The tools that make and unpack the package (dpkg-dev); empty when one is missing.
inline QString MissingPackageTools()
{
    for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return QLatin1String(tool) + QStringLiteral(" (dpkg-dev) is not installed");
    return {};
}

struct Package {
    QString deb;  // the package file; empty when CPack failed
    QString log;  // what CPack said
};

// The build's Debian package, made in `dir`.
inline Package MakePackage(const QString& dir)
{
    const ToolRun pack = RunTool(
        QStringLiteral(CPACK_COMMAND),
        {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
         QStringLiteral(VANTAMSG_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), dir});
    Package p{{}, pack.out};
    const QStringList debs = QDir(dir).entryList({QStringLiteral("*.deb")}, QDir::Files);
    if (pack.status == 0 && debs.size() == 1)
        p.deb = QDir(dir).filePath(debs.front());
    return p;
}

// Unpacks the package's files into `root` (root/usr/bin/kivora ...), as dpkg installs them.
inline ToolRun UnpackPackage(const QString& deb, const QString& root)
{
    return RunTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root});
}

// The value of `key` in a desktop entry's text.
inline QString EntryKey(const QString& text, const QString& key)
{
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return {};
}
