/*
 * Checks how the client's desktop entry is built, where it is written and what happens when it
 * cannot be. The first tests work on strings and paths alone: one argument's quoting, a whole
 * entry read back key by key, and the menu folder chosen from the environment. The last writes
 * real files through the fixture's installation state, first to the menu, then to the login
 * programs, and ends with a menu folder that cannot be made. The folders come from environment
 * variables, which the whole process shares, so the tests point these at scratch paths before
 * calling the code.
 */
#include "CategoryWarnings.h"
#include "ExecLine.h"
#include "WorkstationFixture.h"

#include "platform/runtime/DesktopFolders.h"
#include "workstation_setup/DesktopEntry.h"
#include "workstation_setup/WorkstationMessages.h"

#include <QDir>
#include <QFile>

namespace {

TEST(DesktopEntry, ArgumentsAreQuotedWhereNeeded)
{
    // Quotes and percent signs are separate rules. A space, dollar, quote, backtick, semicolon or
    // bracket puts the argument in double quotes, and inside them the dollar, quote, backtick and
    // backslash each get a backslash. A percent sign is doubled because it starts a field code in
    // an Exec line, but needs no quotes itself: /tmp/100% becomes /tmp/100%%, and only the space
    // in "/tmp/100% sure" adds quotes.
    const struct {
        const char* arg;
        const char* written;
    } cases[] = {
        {"/opt/vanta/kivora.exe", "/opt/vanta/kivora.exe"},
        {"VANTAMSG_PREFIX=/home/ann/.vantamsg", "VANTAMSG_PREFIX=/home/ann/.vantamsg"},
        {"/home/ann/my office/kivora.exe", "\"/home/ann/my office/kivora.exe\""},
        {"/tmp/$HOME", "\"/tmp/\\$HOME\""},
        {"/tmp/a\"b`c", "\"/tmp/a\\\"b\\`c\""},
        {"/tmp/back\\slash", "\"/tmp/back\\\\slash\""},
        {"/tmp/it's;(x)", "\"/tmp/it's;(x)\""},
        {"/tmp/100%", "/tmp/100%%"},
        {"/tmp/100% sure", "\"/tmp/100%% sure\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopExecArgument(QString::fromUtf8(c.arg)), QString::fromUtf8(c.written))
            << c.arg;
}

TEST(DesktopEntry, TheExecLineReadsBackAsTheClientWithItsRoot)
{
    // One root with a space, quotes, a dollar, a backslash and a percent sign, so that a slip in
    // any of these rules changes the arguments read back below.
    const QString root = QStringLiteral("/home/ann/odd \"dir\" $x\\y 100%");
    const QString client = root + QStringLiteral("/drive_c/VANTAMSG/kivora.exe");
    // The empty third argument stands for no icon, and the three blanks after the user's name must
    // not reach the Name key.
    const QString entry =
        ClientDesktopEntry(root, client, QString(), QStringLiteral("Ann Brown   "));
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_EQ(DesktopKey(entry, "Type"), "Application");
    EXPECT_EQ(DesktopKey(entry, "Name"), "Vanta Message - Ann Brown");
    EXPECT_EQ(DesktopKey(entry, "Terminal"), "false");
    EXPECT_EQ(DesktopKey(entry, "Icon"), QString()) << "no icon line without an icon";
    EXPECT_EQ(ExecArguments(DesktopKey(entry, "Exec")),
              (QStringList{"env", "VANTAMSG_PREFIX=" + root, client}));
}

TEST(DesktopEntry, TheMenuFolderFollowsXdgDataHome)
{
    TestEnv env;
    const QByteArray oldData = qgetenv("XDG_DATA_HOME"), oldHome = qgetenv("HOME");
    qputenv("HOME", env.scratch().toUtf8());
    const QString fallback = env.scratch() + "/.local/share/applications";
    const struct {
        const char* dataHome;
        QString dir;
    } cases[] = {
        {"/srv/share", "/srv/share/applications"},
        {"", fallback},
        {"relative/share", fallback},
    };
    // These checks are EXPECTs, which do not leave the test on failure, so the two variables are
    // still put back after the loop.
    for (const auto& c : cases) {
        qputenv("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(platform::ApplicationsDir(), c.dir) << c.dataHome;
        EXPECT_TRUE(ClientDesktopEntryPath().startsWith(c.dir + "/org.vantamsg.kivora-"));
        EXPECT_TRUE(ClientDesktopEntryPath().endsWith(".desktop"));
    }
    qputenv("HOME", oldHome);
    qputenv("XDG_DATA_HOME", oldData);
}

class DesktopEntryFile : public WorkstationFixture {};

TEST_F(DesktopEntryFile, WrittenForTheInstallationAndReplacedOnReinstall)
{
    env.writeFile("C:\\VANTAMSG\\kivora.exe", "client");
    env.writeFile("C:\\VANTAMSG\\VANTAMSG.PNG", "icon");
    state.InstallPath = "C:\\VANTAMSG\\";
    state.ChosenUserName = FixedField("Ann Brown", UserNameWidth);
    EXPECT_EQ(platform::ClientEntryIdInMenu(), "org.vantamsg.kivora") << "the package's, before";
    ASSERT_TRUE(WriteClientDesktopEntry(state).ok());
    // The second write stands for a reinstall: it must replace the first file, so the folder
    // listing below finds one entry, not two.
    ASSERT_TRUE(WriteClientDesktopEntry(state).ok());
    // The notes name this entry to the notification service from now on.
    EXPECT_EQ(platform::ClientEntryIdInMenu() + ".desktop",
              QFileInfo(ClientDesktopEntryPath()).fileName());
    const QStringList entries =
        QDir(platform::ApplicationsDir()).entryList({"*.desktop"}, QDir::Files);
    ASSERT_EQ(entries.size(), 1) << "one entry per environment root";
    QFile f(ClientDesktopEntryPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(f.readAll());
    const QString client = QFileInfo(env.hostPath("C:\\VANTAMSG\\kivora.exe")).absoluteFilePath();
    EXPECT_EQ(ExecArguments(DesktopKey(entry, "Exec")),
              (QStringList{"env", "VANTAMSG_PREFIX=" + QFileInfo(env.root()).absoluteFilePath(),
                           client}));
    // TryExec names the client itself, not env, which is there even when the client is gone.
    EXPECT_EQ(DesktopKey(entry, "TryExec"), client);
    EXPECT_EQ(DesktopKey(entry, "Icon"),
              QFileInfo(env.hostPath("C:\\VANTAMSG\\VANTAMSG.PNG")).absoluteFilePath());
    EXPECT_EQ(DesktopKey(entry, "StartupWMClass"), "kivora");
    EXPECT_TRUE(boxes().isEmpty());

    // The same entry among the login programs.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", (env.scratch() + "/config").toUtf8());
    ASSERT_TRUE(WriteClientAutostartEntry(state).ok());
    EXPECT_EQ(ClientAutostartEntryPath(), env.scratch() + "/config/autostart/"
                                              + QFileInfo(ClientDesktopEntryPath()).fileName());
    QFile autostart(ClientAutostartEntryPath());
    ASSERT_TRUE(autostart.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(autostart.readAll()), entry);
    qputenv("XDG_CONFIG_HOME", oldConfig);

    // A menu folder that cannot be made: said so, and the installation stands.
    env.writeFile("C:\\BLOCK", "a file");
    // The data folder is now a plain file, so no applications folder can be made beneath it.
    qputenv("XDG_DATA_HOME", env.hostPath("C:\\BLOCK").toUtf8());
    CategoryWarnings log("vantamsg.setup");
    const Result<void> written = WriteClientDesktopEntry(state);
    ASSERT_FALSE(written.ok());
    ASSERT_EQ(log.lines().size(), 1) << "and logged";
    EXPECT_TRUE(log.lines()[0].startsWith("The client could not be added to the application menu: "
                                          + env.hostPath("C:\\BLOCK")))
        << log.lines()[0].toStdString();
    EXPECT_TRUE(env.ui()->boxes.isEmpty()) << "the routine shows nothing itself";
    ShowEntryFailure(written.error());  // as the installation shows it
    ASSERT_EQ(env.ui()->boxes.size(), 1);
    EXPECT_EQ(env.ui()->boxes[0].title, "Setup");
    EXPECT_TRUE(env.ui()->boxes[0].text.startsWith(
        "The client could not be added to the application menu:"));
}

}  // namespace
