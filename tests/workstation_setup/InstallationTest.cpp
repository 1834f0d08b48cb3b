// Whole installations on real files: a kit on drive A:, the program directory on C:, the
// server on H:.
#include "WorkstationFixture.h"

#include "workstation_setup/CommandLine.h"
#include "workstation_setup/DesktopEntry.h"
#include "workstation_setup/EntryChecks.h"
#include "workstation_setup/UserList.h"
#include "workstation_setup/WorkstationMessages.h"

#include <QDir>
#include <QFile>
#include <functional>

using namespace platform;

namespace {

// The command line's answers, with more answers for the destination and hooks around the
// server question, as a person at the windows would give them.
class ScriptedDialogs : public CommandLineDialogs {
public:
    using CommandLineDialogs::CommandLineDialogs;
    // What one path question offered, kept so that a test can check the defaults as well as the
    // number of questions.
    struct Question {
        QString label, defaultDrive, defaultPath;
    };
    QList<Question> asked;
    // Taken from the front, one for each "Install To:" question. Once the list is empty, the
    // command line's own answer is used.
    QStringList destinations;           // answers to "Install To:" before the option's
    std::function<void()> afterServer;  // runs after the server question
    // Left empty, it means that the person declines to choose again.
    QString againUser;                  // the name chosen when asked again

    std::optional<QString> AskPath(const PathQuestion& question) override
    {
        asked << Question{question.fieldLabel, question.defaultDrive, question.defaultPath};
        if (question.fieldLabel == QLatin1String("Install To:") && !destinations.isEmpty()) {
            // A scripted answer passes through the same entry check as typed text, so tests cannot
            // slip in a path that the check would refuse.
            const Result<QString> path = CheckPathEntry(destinations.takeFirst(),
                                                        question.defaultDrive, question.fieldLabel);
            if (!path.ok()) {
                ShowPathFailure(path.error(), question.caption);
                // After showing the failure, a refused entry counts as leaving the question, since
                // nobody is there to correct it.
                return std::nullopt;
            }
            return path.value();
        }
        return CommandLineDialogs::AskPath(question);
    }
    void AskServerDir(InstallState& state) override
    {
        CommandLineDialogs::AskServerDir(state);
        // The hook runs after the name has been chosen but before the installation goes on to mark
        // it, which is the gap in which another workstation can take the name.
        if (afterServer)
            afterServer();
    }
    // The windows' box, where the command line prints its line.
    void ShowSuccess() override { InstallDialogs::ShowSuccess(); }
    bool AskUserAgain(InstallState& state) override
    {
        if (againUser.isEmpty())
            return false;
        // The list is read afresh, because the copy in the state dates from before the name was
        // taken.
        if (const Result<void> read = ReadUserList(state); !read.ok()) {
            ShowSetupFailure(read.error());
            return false;
        }
        const QStringList names = UserListNames(state);
        for (int i = 0; i < names.size(); ++i) {
            // Listed names are padded with blanks to a fixed width, so they are trimmed before
            // they are compared with the plain name.
            if (names[i].trimmed() != againUser)
                continue;
            const Result<void> chosen = SelectUser(state, i, names[i]);
            if (!chosen.ok())
                ShowSetupFailure(chosen.error());
            // True tells the installation to go on with the new choice. A refused choice has
            // already been shown and returns false, as does a name that is not listed.
            return chosen.ok();
        }
        return false;
    }
};

// Boxes are compared as title and text joined by a bar, with \r for the line breaks.
const char* const FailureBox =
    "SetUp|Application is not properly installed\rPlease re-run SetUp at a later time to install "
    "the Application properly.";
const char* const SuccessBox = "Setup|Installation Completed Successfully";

class InstallationTest : public WorkstationFixture {
protected:
    void SetUp() override
    {
        WorkstationFixture::SetUp();
        env.mapDrive('A');
        // Both users start free here: Ann Brown is record 1 and John Smith record 2. Tests that
        // need a taken name set its status themselves.
        makeServer({{"Ann Brown", UserAdded}, {"John Smith", UserAdded}});
    }
    // The defaults describe a run that succeeds, so a test names just the part it wants to differ.
    CommandLineOptions options(const char* from = "A:\\", const char* to = "C:\\VANTAMSG",
                               const char* user = "Ann Brown")
    {
        CommandLineOptions o;
        o.from = from;
        o.to = to;
        o.server = "H:\\VANTAMSG";
        o.user = user;
        return o;
    }
    QString text(const QString& dos) const { return QString::fromLatin1(env.readFile(dos)); }
};

TEST_F(InstallationTest, FromTheKitOnDriveA)
{
    makeKit("A:\\");
    ScriptedDialogs dialogs(options());
    ASSERT_EQ(RunInstallation(state, dialogs), InstallSucceeded) << qPrintable(boxes().join("\n"));
    EXPECT_EQ(boxes(), QStringList{SuccessBox});

    EXPECT_TRUE(text("C:\\WINDOWS\\WIN.INI").contains("[VantaMessage]"));
    EXPECT_TRUE(text("C:\\WINDOWS\\WIN.INI").contains("Directory=C:\\VANTAMSG\\\r\n"))
        << qPrintable(text("C:\\WINDOWS\\WIN.INI"));
    const QString config = text("C:\\VANTAMSG\\VantaMsg.ini");
    EXPECT_TRUE(config.contains("[Config]")) << qPrintable(config);
    EXPECT_TRUE(config.contains("Directory=H:\\VANTAMSG\\\r\n")) << qPrintable(config);
    // The padding is part of the stored value: the line end comes after the blanks, not after the
    // name.
    EXPECT_TRUE(config.contains("UserId=" + FixedField("Ann Brown", UserNameWidth) + "\r\n"))
        << qPrintable(config);
    EXPECT_LT(config.indexOf("Directory="), config.indexOf("UserId="));

    for (const char* name : {"kivora.exe", "lumeta.exe", "MESSINFO.BMP", "Message.hlp"})
        EXPECT_EQ(env.readFile(QStringLiteral("C:\\VANTAMSG\\") + name),
                  env.readFile(QStringLiteral("A:\\") + name))
            << name;
    EXPECT_FALSE(env.exists("C:\\VANTAMSG\\THREED.DLL")) << "libraries go to the system directory";
    EXPECT_EQ(env.readFile("C:\\WINDOWS\\SYSTEM\\THREED.DLL"), "library");

    EXPECT_EQ(userRecord(1).status, UserAssigned);
    EXPECT_EQ(vantaRecord(1).status, UserAssigned);
    EXPECT_TRUE(sharedList().contains("User0=Ann Brown, 1"));
    EXPECT_TRUE(QFile::exists(ClientDesktopEntryPath()));
}

// C:\KIT and c:\kit differ in case alone and must count as one directory; the kit already lies
// where it should be installed.
TEST_F(InstallationTest, TheSameDirectoryTwiceIsNotCopied)
{
    makeKit("C:\\KIT\\");
    ScriptedDialogs dialogs(options("C:\\KIT", "c:\\kit"));
    ASSERT_EQ(RunInstallation(state, dialogs), InstallSucceeded) << qPrintable(boxes().join("\n"));
    EXPECT_EQ(boxes(), QStringList{SuccessBox});
    EXPECT_EQ(env.readFile("C:\\KIT\\lumeta.exe"), "viewer");
    // A copy would have put the library into the system directory, so its absence shows that the
    // copying was skipped as a whole.
    EXPECT_FALSE(env.exists("C:\\WINDOWS\\SYSTEM\\THREED.DLL")) << "nothing was copied";
    EXPECT_TRUE(text("C:\\WINDOWS\\WIN.INI").contains("Directory=c:\\kit\\"));
    EXPECT_TRUE(text("C:\\KIT\\VantaMsg.ini").contains("Directory=H:\\VANTAMSG\\"));
}

TEST_F(InstallationTest, EndsWithTheFailureMessage)
{
    const struct {
        const char* what;
        bool viewerInKit;
        const char* user;
        QStringList firstBoxes;
    } cases[] = {
        {"kit without the viewer",
         false,
         "Ann Brown",
         {"Application SetUp|Incorrect Drive Specification. Cannot File Installation Files"}},
        {"name not listed",
         true,
         "Nobody",
         {"Select Error|User Name Nobody is not in the user list"}},
        {"name taken",
         true,
         "John Smith",
         {"Select Error|User Name John Smith                Already in use"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        env.ui()->clear();
        // The kit is written again for each case, because the first case leaves the viewer out and
        // the later ones need it.
        makeKit("A:\\", c.viewerInKit);
        // John Smith has to be taken for the third case; the first two do not get as far as his
        // record.
        setStatus(2, UserAssigned);
        InstallState run;  // each case a run of its own
        CommandLineDialogs dialogs(options("A:\\", "C:\\VANTAMSG", c.user));
        EXPECT_EQ(RunInstallation(run, dialogs), InstallFailed);
        // The specific reason comes first and the general failure box closes the run.
        EXPECT_EQ(boxes(), c.firstBoxes + QStringList{FailureBox});
        EXPECT_EQ(env.ui()->boxes.last().flags & MB::IconInformation, MB::IconInformation);
        EXPECT_FALSE(text("C:\\WINDOWS\\WIN.INI").contains("VantaMessage"));
        EXPECT_EQ(userRecord(1).status, UserAdded);
    }
}

TEST_F(InstallationTest, AFailedCreationAsksForTheDestinationAgain)
{
    makeKit("A:\\");
    // An ordinary file stands where a directory would be needed, so C:\FILE\SUB cannot be created
    // although its spelling is valid.
    env.writeFile("C:\\FILE", "an ordinary file");
    ScriptedDialogs dialogs(options());
    dialogs.destinations << "C:\\FILE\\SUB";
    ASSERT_EQ(RunInstallation(state, dialogs), InstallSucceeded);
    // One question for the source and two for the destination: the scripted answer fails, and the
    // second time the option's C:\VANTAMSG is used.
    ASSERT_EQ(dialogs.asked.size(), 3);
    EXPECT_EQ(dialogs.asked[0].label, "Install From:");
    EXPECT_EQ(dialogs.asked[0].defaultDrive, "A:");
    EXPECT_EQ(dialogs.asked[0].defaultPath, "A:\\");
    for (int i : {1, 2}) {
        EXPECT_EQ(dialogs.asked[i].label, "Install To:");
        EXPECT_EQ(dialogs.asked[i].defaultDrive, "C:");
        // The second question offers the standard directory again, not the entry that failed.
        EXPECT_EQ(dialogs.asked[i].defaultPath, "C:\\VantaMsg");
    }
    EXPECT_EQ(
        boxes(),
        (QStringList{
            "Installation Error|Error While Attempting to Create Directories on Destination Drive.",
            SuccessBox}));
    EXPECT_TRUE(env.exists("C:\\VANTAMSG\\lumeta.exe"));
}

TEST_F(InstallationTest, ANameTakenMeanwhileIsChosenAgain)
{
    makeKit("A:\\");
    ScriptedDialogs dialogs(options());
    // Another workstation takes Ann Brown between the choice and the marking.
    dialogs.afterServer = [this] { setStatus(1, UserAssigned); };
    // Without this name AskUserAgain would return false instead of making a second choice.
    dialogs.againUser = "John Smith";
    ASSERT_EQ(RunInstallation(state, dialogs), InstallSucceeded);
    EXPECT_EQ(boxes(),
              (QStringList{"Select Error|User Name Ann Brown                 Already in use",
                           SuccessBox}));
    EXPECT_TRUE(text("C:\\VANTAMSG\\VantaMsg.ini")
                    .contains("UserId=" + FixedField("John Smith", UserNameWidth)));
    EXPECT_EQ(userRecord(2).status, UserAssigned);
    EXPECT_EQ(vantaRecord(2).status, UserAssigned);
    EXPECT_EQ(vantaRecord(1).status, UserAdded) << "the other workstation's marking is its own";
    // The failed attempt left no entry behind, so John Smith gets the first key. The 2 is his
    // record number.
    EXPECT_TRUE(sharedList().contains("User0=John Smith, 2"));
    EXPECT_FALSE(sharedList().contains("User1"));
}

TEST_F(InstallationTest, AnUnwritableWinIniIsNoSuccess)
{
    makeKit("A:\\");
    env.makeDir("C:\\WINDOWS\\WIN.INI");  // a directory where the file should be
    CommandLineDialogs dialogs(options());
    EXPECT_EQ(RunInstallation(state, dialogs), InstallFailed);
    // The message gives the DOS path and the host path, and says that the name is free again,
    // which the record check below confirms.
    EXPECT_EQ(boxes(), (QStringList{"User Setup Error|The configuration could not be written to "
                                    "C:\\WINDOWS\\WIN.INI ("
                                        + env.hostPath("C:\\WINDOWS\\WIN.INI")
                                        + ").\rUser Ann Brown is free again.",
                                    FailureBox}));
    EXPECT_EQ(userRecord(1).status, UserAdded) << "the user stays free";
}

}  // namespace
