// The build installed like a package: `cmake --install` into a fresh prefix, and the .deb that
// CPack makes, both hold the programs, the kit, the desktop entries, the icons and the manuals.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// What an installation holds, relative to its prefix.
const char* const InstalledFiles[] = {
    "bin/kivora",
    "bin/lumeta",
    "bin/obrina",
    "bin/peluda",
    "bin/msgdrive",
    "share/vantamsg/kit/kivora.exe",
    "share/vantamsg/kit/lumeta.exe",
    "share/vantamsg/kit/Message.hlp",
    "share/vantamsg/kit/MESSINFO.BMP",
    "share/vantamsg/kit/POSTinfo.ICO",
    "share/vantamsg/kit/VANTAMSG.PNG",
    "share/applications/org.vantamsg.kivora.desktop",
    "share/applications/org.vantamsg.obrina.desktop",
    "share/applications/org.vantamsg.peluda.desktop",
    "share/icons/hicolor/16x16/apps/vantamsg.png",
    "share/icons/hicolor/48x48/apps/vantamsg.png",
    "share/icons/hicolor/256x256/apps/vantamsg.png",
    "share/man/man1/kivora.1",
    "share/man/man1/lumeta.1",
    "share/man/man1/obrina.1",
    "share/man/man1/peluda.1",
    "share/man/man1/msgdrive.1",
};

struct ToolRun {
    // The status stays -1 when the tool could not be started or was ended by a signal, so a
    // comparison with 0 fails in those cases too.
    int status = -1;
    QString out;
};

// Waits as long as the tool takes: packaging on a loaded machine takes minutes, and the test's
// own time limit guards against a hang.
ToolRun RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    // Error output is merged into `out`, so the assertions that print it show why a tool failed
    // and not just that it did.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    ToolRun r;
    // With no time limit, a false result means that the tool never ran, for example because the
    // program was not found. The caller then gets status -1 and empty output.
    if (!p.waitForFinished(-1))
        return r;
    // An exit code means nothing after a crash, so a crash is mapped to -1.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAll());
    return r;
}

// The value of `key` in a desktop entry's text.
QString EntryKey(const QString& text, const QString& key)
{
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // The '=' is part of the match, so a longer key that begins with the same letters is
        // passed over. For "Icon=vantamsg" the key has 4 characters and the value starts at index
        // 5. The first match wins, whatever group it stands in, and a key that is not found gives
        // an empty string.
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return {};
}

TEST(Install, IntoAPrefixHoldsEverythingAPackageShips)
{
    QTemporaryDir prefix;
    // The install step copies what is already built and builds nothing itself, so the build
    // directory must be complete before this test runs.
    const ToolRun r = RunTool(QStringLiteral(CMAKE_COMMAND),
                              {QStringLiteral("--install"), QStringLiteral(VANTAMSG_BUILD_DIR),
                               QStringLiteral("--prefix"), prefix.path()});
    ASSERT_EQ(r.status, 0) << r.out.toStdString();
    const QDir root(prefix.path());
    for (const char* file : InstalledFiles)
        EXPECT_TRUE(QFileInfo(root.filePath(QLatin1String(file))).isFile()) << file;
    // Being a file says nothing of the permission bits, so one program from bin and one from the
    // kit are checked for the right to execute.
    for (const char* program : {"bin/kivora", "share/vantamsg/kit/kivora.exe"})
        EXPECT_TRUE(QFileInfo(root.filePath(QLatin1String(program))).isExecutable()) << program;

    QFile entry(root.filePath(QStringLiteral("share/applications/org.vantamsg.kivora.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // The icon is a bare name, which a desktop looks up in the icon theme. It has to match the
    // vantamsg.png files installed under hicolor.
    EXPECT_EQ(EntryKey(text, QStringLiteral("Icon")), QStringLiteral("vantamsg"));
    EXPECT_EQ(EntryKey(text, QStringLiteral("StartupWMClass")), QStringLiteral("kivora"));

    // Every workstation copies the kit: its programs carry no debugging information.
    const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
    // Without readelf only this check is left out; the test still passes on the checks above.
    if (!readelf.isEmpty()) {
        const ToolRun sections =
            RunTool(readelf, {QStringLiteral("-S"),
                              root.filePath(QStringLiteral("share/vantamsg/kit/kivora.exe"))});
        ASSERT_EQ(sections.status, 0);
        EXPECT_FALSE(sections.out.contains(QStringLiteral(".debug_info")));
    }
}

TEST(Install, TheDebianPackageHoldsTheSameFilesAndNamesItsDependencies)
{
    const QString dpkgDeb = QStandardPaths::findExecutable(QStringLiteral("dpkg-deb"));
    // Skipping leaves the test at once and reports it as skipped, so a machine without the Debian
    // tools does not count as a failure.
    if (dpkgDeb.isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("dpkg-shlibdeps")).isEmpty())
        GTEST_SKIP() << "dpkg-deb or dpkg-shlibdeps (dpkg-dev) is not installed";
    QTemporaryDir out;
    // The package goes to a fresh directory through -B, so a .deb left by an earlier run in the
    // build directory cannot be picked up below.
    const ToolRun pack =
        RunTool(QStringLiteral(CPACK_COMMAND),
                {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                 QStringLiteral(VANTAMSG_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"),
                 out.path()});
    ASSERT_EQ(pack.status, 0) << pack.out.toStdString();
    const QStringList debs = QDir(out.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
    // This has to stop the test: front() below needs a list that is not empty, and with several
    // packages the file list would be checked against only one of them.
    ASSERT_EQ(debs.size(), 1) << pack.out.toStdString();
    const QString deb = QDir(out.path()).filePath(debs.front());

    const ToolRun contents = RunTool(dpkgDeb, {QStringLiteral("-c"), deb});
    ASSERT_EQ(contents.status, 0) << contents.out.toStdString();
    // The space before and the line break after pin the whole path: "bin/kivora" is searched as "
    // ./usr/bin/kivora" up to the end of its line. A manual packed as kivora.1.gz would therefore
    // not count as kivora.1.
    for (const char* file : InstalledFiles)
        EXPECT_TRUE(contents.out.contains(QStringLiteral(" ./usr/") + QLatin1String(file)
                                          + QLatin1Char('\n')))
            << file;
    const ToolRun depends =
        RunTool(dpkgDeb, {QStringLiteral("-f"), deb, QStringLiteral("Depends")});
    ASSERT_EQ(depends.status, 0);
    // Names are matched as parts of the field, so version limits and longer package names pass. Qt
    // loads its platform plugins at run time, so no program links to them and qt6-qpa-plugins does
    // not follow from the linked libraries.
    for (const char* package : {"libqt6widgets6", "libqt6dbus6", "qt6-qpa-plugins"})
        EXPECT_TRUE(depends.out.contains(QLatin1String(package))) << depends.out.toStdString();
}

}  // namespace
