// The build installed like a package: `cmake --install` into a fresh prefix, and the .deb that
// CPack makes, both hold the programs, the window programs, the kit, the desktop entries, the
// icons, the manuals and the package's documents; every program and menu entry of the unpacked
// package opens its window.
#include "InstalledTree.h"
#include "NoteItems.h"
#include "e2e/Office.h"
#include "platform/runtime/RunError.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>

namespace {

// What an installation holds, relative to its prefix.
const char* const InstalledFiles[] = {
    "bin/kivora",
    "bin/lumeta",
    "bin/obrina",
    "bin/peluda",
    "bin/msgdrive",
    "libexec/vantamsg/kivoraw",
    "libexec/vantamsg/obrinaw",
    "libexec/vantamsg/peludaw",
    "libexec/vantamsg/vantamsg-print.module",
    "lib/vantamsg/kit/kivora.exe",
    "lib/vantamsg/kit/kivoraw.exe",
    "lib/vantamsg/kit/lumeta.exe",
    "lib/vantamsg/kit/vantamsg-print.module",
    "lib/vantamsg/kit/Message.hlp",
    "lib/vantamsg/kit/MESSINFO.BMP",
    "lib/vantamsg/kit/POSTinfo.ICO",
    "lib/vantamsg/kit/VANTAMSG.PNG",
    "share/applications/org.vantamsg.kivora.desktop",
    "share/applications/org.vantamsg.lumeta.desktop",
    "share/applications/org.vantamsg.obrina.desktop",
    "share/applications/org.vantamsg.peluda.desktop",
    "share/metainfo/org.vantamsg.kivora.metainfo.xml",
    "share/icons/hicolor/16x16/apps/vantamsg.png",
    "share/icons/hicolor/48x48/apps/vantamsg.png",
    "share/icons/hicolor/256x256/apps/vantamsg.png",
    "share/man/man1/kivora.1.gz",
    "share/man/man1/lumeta.1.gz",
    "share/man/man1/obrina.1.gz",
    "share/man/man1/peluda.1.gz",
    "share/man/man1/msgdrive.1.gz",
    "share/doc/vantamsg/README.md",
    "share/doc/vantamsg/docs/GUIDE.md",
    "share/doc/vantamsg/docs/PERFORMANCE.md",
    "share/doc/vantamsg/copyright",
    "share/doc/vantamsg/changelog.Debian.gz",
};

TEST(Install, IntoAPrefixHoldsEverythingAPackageShips)
{
    QTemporaryDir prefix;
    const ToolRun r = InstallBuild(prefix.path());
    ASSERT_EQ(r.status, 0) << r.out.toStdString();
    const QDir root(prefix.path());
    for (const char* file : InstalledFiles)
        EXPECT_TRUE(QFileInfo(root.filePath(QLatin1String(file))).isFile()) << file;
    for (const char* program :
         {"bin/kivora", "libexec/vantamsg/kivoraw", "lib/vantamsg/kit/kivora.exe"})
        EXPECT_TRUE(QFileInfo(root.filePath(QLatin1String(program))).isExecutable()) << program;
    // Programs belong to no folder of architecture-independent files; documents are under the
    // package's name.
    for (const char* folder : {"share/vantamsg", "share/doc/VantaMsg"})
        EXPECT_FALSE(QFileInfo::exists(root.filePath(QLatin1String(folder)))) << folder;

    QFile entry(root.filePath(QStringLiteral("share/applications/org.vantamsg.kivora.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_EQ(EntryKey(text, QStringLiteral("Icon")), QStringLiteral("vantamsg"));
    EXPECT_EQ(EntryKey(text, QStringLiteral("StartupWMClass")), QStringLiteral("kivora"));

    // Every workstation copies the kit: its programs carry no debugging information.
    const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
    if (!readelf.isEmpty()) {
        const ToolRun sections =
            RunTool(readelf, {QStringLiteral("-S"),
                              root.filePath(QStringLiteral("lib/vantamsg/kit/kivora.exe"))});
        ASSERT_EQ(sections.status, 0);
        EXPECT_FALSE(sections.out.contains(QStringLiteral(".debug_info")));
    }
}

TEST(Install, TheDebianPackageHoldsTheSameFilesAndNamesItsDependencies)
{
    if (const QString missing = MissingPackageTools(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    QTemporaryDir out;
    const Package package = MakePackage(out.path());
    ASSERT_FALSE(package.deb.isEmpty()) << package.log.toStdString();

    const ToolRun contents =
        RunTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), package.deb});
    ASSERT_EQ(contents.status, 0) << contents.out.toStdString();
    for (const char* file : InstalledFiles)
        EXPECT_TRUE(contents.out.contains(QStringLiteral(" ./usr/") + QLatin1String(file)
                                          + QLatin1Char('\n')))
            << file;
    const ToolRun depends = RunTool(QStringLiteral("dpkg-deb"),
                                    {QStringLiteral("-f"), package.deb, QStringLiteral("Depends")});
    ASSERT_EQ(depends.status, 0);
    for (const char* name : {"libqt6widgets6", "libqt6dbus6", "qt6-qpa-plugins"})
        EXPECT_TRUE(depends.out.contains(QLatin1String(name))) << depends.out.toStdString();
}

// A program of the unpacked package started with its window offscreen, the package's bin
// folder first on its PATH (as a menu entry's Exec line finds it). Its debug log names each
// window it shows; it ends with the test.
class WindowRun {
public:
    WindowRun(const Office& office, const QString& bin, const QString& program,
              const QStringList& args = {})
    {
        QProcessEnvironment e = office.environment(QStringLiteral("ann"));
        e.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + e.value(QStringLiteral("PATH")));
        e.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vantamsg.window.debug=true"));
        p_.setProcessEnvironment(e);
        p_.setStandardInputFile(QProcess::nullDevice());
        p_.start(program, args);
    }
    ~WindowRun()
    {
        p_.terminate();
        if (!p_.waitForFinished(30000)) {
            p_.kill();
            p_.waitForFinished();
        }
    }
    // True once the program showed the window `name` (a form's name, or a message box's
    // class); false when it ended first.
    bool shows(const QString& name)
    {
        const QString line = QStringLiteral("vantamsg.window shown ") + name + QLatin1Char(' ');
        WaitUntil([&] {
            log_ += QString::fromLocal8Bit(p_.readAllStandardError());
            return log_.contains(line) || p_.state() == QProcess::NotRunning;
        });
        log_ += QString::fromLocal8Bit(p_.readAllStandardError());
        return log_.contains(line);
    }
    std::string log() const { return log_.toStdString(); }

private:
    QProcess p_;
    QString log_;
};

// The first window each menu entry opens on a workstation installed from the package's kit.
struct MenuWindow {
    const char* entry;
    const char* window;
};
const MenuWindow MenuWindows[] = {
    {"org.vantamsg.kivora.desktop", "posend"},
    {"org.vantamsg.obrina.desktop", "MainInstallForm"},
    {"org.vantamsg.peluda.desktop", "UserInstallForm"},
    // Alone, a note viewer says that it cannot start by itself.
    {"org.vantamsg.lumeta.desktop", "QMessageBox"},
};

bool NoteShows(const QString& topic, const QString& text)
{
    return WaitUntil([&] {
        try {
            return platform::DdeLink::TopicAnswers(QStringLiteral("Lumeta"), topic)
                   && RequestNoteItem(topic, QStringLiteral("messbox")) == text;
        } catch (const platform::RunError&) {
            return false;
        }
    });
}

// The program file of the viewer that serves `topic`.
QString ViewerProgram(const QString& topic)
{
    const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(
        platform::DdeBusName(QStringLiteral("Lumeta"), topic));
    if (!pid.isValid())
        return {};
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid.value())).canonicalFilePath();
}

TEST(Install, EveryProgramAndMenuEntryOfThePackageOpensItsWindow)
{
    if (const QString missing = MissingPackageTools(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    Office office;
    QTemporaryDir dir;
    const Package package = MakePackage(dir.filePath(QStringLiteral("out")));
    ASSERT_FALSE(package.deb.isEmpty()) << package.log.toStdString();
    const QString root = dir.filePath(QStringLiteral("root"));
    const ToolRun unpack = UnpackPackage(package.deb, root);
    ASSERT_EQ(unpack.status, 0) << unpack.out.toStdString();
    const QString usr = root + QStringLiteral("/usr");
    const QString bin = usr + QStringLiteral("/bin");
    const QString ann = QStringLiteral("ann");
    const auto installed = [&](const char* program, const QStringList& args) {
        return office.run(bin + QLatin1Char('/') + QLatin1String(program), args, ann);
    };

    // An office set up by the package's own programs, the workstation from the package's kit.
    for (const QStringList& args :
         {QStringList{QStringLiteral("map"), QStringLiteral("h:"), office.share()},
          QStringList{QStringLiteral("map"), QStringLiteral("a:"),
                      usr + QStringLiteral("/lib/vantamsg/kit")}}) {
        const ProgramRun r = installed("msgdrive", args);
        ASSERT_EQ(r.status, 0) << r;
    }
    const QString server = QStringLiteral("H:\\VANTAMSG");
    const QString annBrown = QStringLiteral("Ann Brown");
    for (const auto& [program, args] : std::initializer_list<std::pair<const char*, QStringList>>{
             {"obrina", {QStringLiteral("--install"), server}},
             {"obrina", {QStringLiteral("--server"), server, QStringLiteral("--add"), annBrown}},
             {"peluda",
              {QStringLiteral("--from"), QStringLiteral("A:\\"), QStringLiteral("--to"),
               QStringLiteral("C:\\VANTAMSG"), QStringLiteral("--server"), server,
               QStringLiteral("--user"), annBrown}}}) {
        const ProgramRun r = installed(program, args);
        ASSERT_EQ(r.status, 0) << program << ": " << r;
    }

    // Each menu entry's Exec line, with its program found on the PATH as the desktop finds it.
    const QDir entries(usr + QStringLiteral("/share/applications"));
    const QStringList entryFiles = entries.entryList({QStringLiteral("*.desktop")}, QDir::Files);
    EXPECT_EQ(entryFiles.size(), qsizetype(std::size(MenuWindows)));
    for (const QString& file : entryFiles) {
        SCOPED_TRACE(file.toStdString());
        const MenuWindow* expected = nullptr;
        for (const MenuWindow& w : MenuWindows)
            if (file == QLatin1String(w.entry))
                expected = &w;
        if (!expected) {
            ADD_FAILURE() << "a menu entry whose first window no test knows";
            continue;
        }
        QFile entry(entries.filePath(file));
        ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(entry.readAll());
        for (const char* key : {"Exec", "TryExec"}) {
            const QString program = EntryKey(text, QLatin1String(key)).section(u' ', 0, 0);
            EXPECT_EQ(QStandardPaths::findExecutable(program, {bin}), bin + u'/' + program)
                << key << " names no program of the package";
        }
        const QStringList exec =
            EntryKey(text, QStringLiteral("Exec")).split(u' ', Qt::SkipEmptyParts);
        ASSERT_FALSE(exec.isEmpty());
        WindowRun window(office, bin, QStandardPaths::findExecutable(exec.front(), {bin}),
                         exec.mid(1));
        EXPECT_TRUE(window.shows(QLatin1String(expected->window))) << window.log();
    }

    // The workstation's copy of the kit opens the same window.
    {
        WindowRun copy(office, bin, office.installed(ann, QStringLiteral("kivora.exe")));
        EXPECT_TRUE(copy.shows(QStringLiteral("posend"))) << copy.log();
    }

    // The installed client hands a message to the viewer of its workstation's program folder.
    WindowRun client(office, bin, bin + QStringLiteral("/kivora"));
    ASSERT_TRUE(client.shows(QStringLiteral("posend"))) << client.log();
    const QString text = QStringLiteral("Lunch at one?");
    const ProgramRun sent = installed("kivora", {QStringLiteral("--send"), QStringLiteral("--to"),
                                                 annBrown, QStringLiteral("--"), text});
    ASSERT_EQ(sent.status, 0) << sent;
    ProgramRun fetch;
    ASSERT_TRUE(WaitUntil([&] {
        fetch = installed("kivora", {QStringLiteral("--get-messages")});
        return fetch.status == 0;
    })) << fetch;
    ASSERT_TRUE(NoteShows(QStringLiteral("message1"), text)) << client.log();
    EXPECT_EQ(ViewerProgram(QStringLiteral("message1")),
              QFileInfo(office.installed(ann, QStringLiteral("lumeta.exe"))).canonicalFilePath());
}

}  // namespace
