// Start-up: the checks of the two directories, the user name, the settings and their defaults.
#include "ClientOffice.h"
#include "LockHolder.h"

#include "common/UserLiveness.h"

#include "platform/runtime/Program.h"
#include "platform/runtime/RunError.h"
#include "client/AboutBox.h"
#include "platform/gui/SystemMenu.h"

#include <QWidget>

using namespace platform;

namespace {

// The ending that the start-up messages share; the cases below leave it out and it is added when
// they are compared.
const QString Consult =
    QStringLiteral("\rPlease consult your system Administrator\rExit Application.");

// Starts with a name of its own on the bus, so that tests running side by side never see each
// other as the running client.
StartOutcome Start(ClientState& state, std::unique_ptr<posend>& window)
{
    // Static, so the starts of one test process share a single instance, and a test can start,
    // close and start again under the same name.
    static SingleInstance instance(QStringLiteral("KivoraStartTest")
                                   + QString::number(QCoreApplication::applicationPid()));
    return StartClient(state, instance, window);
}

void SetArguments(std::initializer_list<const char*> args)
{
    // The first argument is the program's own name, so what the test passes begins at the second
    // place, as in a real command line.
    std::vector<char*> argv{const_cast<char*>("kivora")};
    for (const char* a : args)
        argv.push_back(const_cast<char*>(a));
    SetCommandLine(int(argv.size()), argv.data());
}

// Every case begins with an office that would start and spoils one thing in it.
struct StartCase {
    const char* what;
    std::function<void(ClientOffice&)> arrange;
    QString message;  // "" when the start goes through
};

TEST(StartClient, ChecksBothDirectoriesWithTheNormalisedPathInTheMessage)
{
    // A path on a mapped drive is shown with a closing backslash added and its letters as written,
    // so "c:\other" becomes "c:\other\". On a drive that is not mapped the path stays as given and
    // a second line names the drive.
    const QList<StartCase> cases = {
        {"a good start", [](ClientOffice&) {}, QString()},
        {"no WIN.INI key",
         [](ClientOffice&) { WriteProfileString("VantaMessage", "Directory", QString()); },
         QStringLiteral("Invalid path  in Win.ini")},
        {"directory name of nine characters",
         [](ClientOffice& o) {
             // The directory is really made, so the refusal is due to the nine characters of its
             // name and not to a missing directory.
             o.env.makeDir("C:\\LONGNAME9");
             WriteProfileString("VantaMessage", "Directory", "C:\\LONGNAME9");
         },
         QStringLiteral("Invalid path C:\\LONGNAME9\\ in Win.ini")},
        {"drive that does not exist",
         [](ClientOffice&) { WriteProfileString("VantaMessage", "Directory", "Q:\\MSG"); },
         QStringLiteral("Invalid path Q:\\MSG in Win.ini\rDrive Q: is not mapped (msgdrive map q: "
                        "DIR)")},
        {"program directory without VantaMsg.ini",
         [](ClientOffice& o) {
             // It exists as well; what it lacks is the ini file.
             o.env.makeDir("C:\\OTHER");
             WriteProfileString("VantaMessage", "Directory", "c:\\other");
         },
         QStringLiteral("Invalid path c:\\other\\ in Win.ini")},
        {"no server directory key",
         [](ClientOffice& o) { o.setConfig("Config", "Directory", QString()); },
         QStringLiteral("Invalid server path  in LUMETA.LMF")},
        {"server directory missing",
         [](ClientOffice& o) { o.setConfig("Config", "Directory", "H:\\NOSUCH"); },
         QStringLiteral("Invalid server path H:\\NOSUCH\\ in LUMETA.LMF")},
        {"server directory without the user list",
         [](ClientOffice& o) {
             // Made but left empty, to tell this case from the missing server directory before it,
             // although the message has the same form.
             o.env.makeDir("H:\\EMPTY");
             o.setConfig("Config", "Directory", "H:\\EMPTY");
         },
         QStringLiteral("Invalid server path H:\\EMPTY\\ in LUMETA.LMF")},
        {"network name",
         [](ClientOffice& o) { o.setConfig("Config", "Directory", "\\\\SERVER\\SHARE"); },
         QStringLiteral("Invalid server path ")},
        {"server directory on a drive not mapped",
         [](ClientOffice& o) { o.setConfig("Config", "Directory", "k:\\VANTAMSG"); },
         QStringLiteral("Invalid server path k:\\VANTAMSG in LUMETA.LMF\r"
                        "Drive K: is not mapped (msgdrive map k: DIR)")},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new office each time, so that a setting spoiled by one case does not reach the next.
        ClientOffice office;
        c.arrange(office);
        SetArguments({});
        std::unique_ptr<posend> window;
        const StartOutcome outcome = Start(office.state, window);
        auto& boxes = office.env.ui()->boxes;
        if (c.message.isEmpty()) {
            EXPECT_EQ(outcome, StartOutcome::Running);
            ASSERT_TRUE(window);
            EXPECT_TRUE(window->isVisible());
            EXPECT_TRUE(boxes.isEmpty()) << boxes.value(0).text.toStdString();
            window->close();
            // The rest of the loop is about refused starts.
            continue;
        }
        EXPECT_EQ(outcome, StartOutcome::Ended);
        EXPECT_FALSE(window);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].title, QStringLiteral("Kivora"));
        EXPECT_EQ(boxes[0].flags, MB::OK | MB::IconExclamation);
        EXPECT_EQ(office.env.ui()->beeps, 1);
        // The program directory's message names the file it was read from and the way out.
        const QString winIniLine =
            c.message.contains(QStringLiteral(" in Win.ini"))
                ? QStringLiteral("\rRead from ") + office.env.root()
                      + QStringLiteral("/drive_c/WINDOWS/WIN.INI; set up this workstation with "
                                       "peluda.")
                : QString();
        // For the network name just the beginning is compared; the other messages must match to
        // the last character.
        if (c.message == QStringLiteral("Invalid server path "))
            EXPECT_TRUE(boxes[0].text.startsWith(c.message)) << boxes[0].text.toStdString();
        else
            EXPECT_EQ(boxes[0].text, c.message + winIniLine + Consult);
        // A refused start must not keep the user list open, whichever check stopped it.
        EXPECT_FALSE(office.state.Users.UserListFile.IsOpen());
    }
}

TEST(StartClient, CommandLineWinsOverUserId)
{
    ClientOffice office;
    office.setConfig("Config", "UserId", FixedField("Brown", UserNameWidth));
    // In small letters on purpose: the setting keeps them, the template turns them into capitals
    // and pads them, and the entry "Smith" is still found.
    SetArguments({"smith"});
    std::unique_ptr<posend> window;
    ASSERT_EQ(Start(office.state, window), StartOutcome::Running);
    EXPECT_EQ(office.state.Settings.UserName, QStringLiteral("smith"));
    EXPECT_EQ(office.state.Users.OwnUserTemplate.name, FixedField("SMITH", UserNameWidth));
    // The client's own user comes first among the known users, whatever his record number: 2 for
    // Smith here, 1 for Brown below.
    EXPECT_EQ(office.state.Users.KnownUsers[0].recordNumber, 2);
    EXPECT_EQ(ControlByName<platform::SSPanel>(window.get(), "UserIdPanel")->caption(),
              QStringLiteral("smith"));
    window->close();

    // Without one, the key counts, read without its trailing blanks.
    SetArguments({});
    // The same state is used again, so this also shows that the name from the earlier command line
    // does not linger.
    ASSERT_EQ(Start(office.state, window), StartOutcome::Running);
    EXPECT_EQ(office.state.Settings.UserName, QStringLiteral("Brown"));
    EXPECT_EQ(office.state.Users.KnownUsers[0].recordNumber, 1);
    window->close();
}

// Another account's client started with the name of a user signed on elsewhere would take that
// user's messages to a screen the person is not at.
TEST(StartClient, AUserSignedOnAtAnotherWorkstationIsNotStartedTwice)
{
    ClientOffice office;
    // The bytes before the start, to show that the refused client wrote nothing to the list.
    const QByteArray users = office.env.readFile(QStringLiteral("H:\\MSGSRV\\LUMETA.LMF"));
    LockHolder other([] {
        // Static for the same reason as a held record: the byte must stay taken after the function
        // has returned. It belongs to record 2, Smith.
        static FarByteLock liveness;
        // Throws rather than carrying on, so that a byte that was not taken cannot pass for a user
        // signed on.
        if (HoldUserLiveness(liveness, QStringLiteral("H:\\MSGSRV\\"), 2) != Liveness::Held)
            throw std::runtime_error("the liveness byte was not taken");
    });
    ASSERT_TRUE(other.ok());
    SetArguments({"Smith"});
    std::unique_ptr<posend> window;
    EXPECT_EQ(Start(office.state, window), StartOutcome::Ended);
    EXPECT_FALSE(window);
    auto& boxes = office.env.ui()->boxes;
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Message Error"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("User Smith is signed on at another workstation"));
    EXPECT_EQ(office.env.readFile(QStringLiteral("H:\\MSGSRV\\LUMETA.LMF")), users)
        << "the record is left as the other client keeps it";
    EXPECT_FALSE(office.state.Users.UserListFile.IsOpen());
    // The refused client holds no liveness of its own, which would make Smith look signed on here
    // too.
    EXPECT_FALSE(office.state.OwnLiveness.Held());

    // Another user of this workstation starts, and so does Smith once his client has ended.
    office.env.ui()->clear();
    // Smith's byte is still held at this point, so the refusal goes by user and not by the server
    // directory as a whole.
    SetArguments({"Jones"});
    ASSERT_EQ(Start(office.state, window), StartOutcome::Running);
    window->close();
    // Let go before Smith tries again; nothing else has changed since he was refused.
    other.release();
    SetArguments({"Smith"});
    ASSERT_EQ(Start(office.state, window), StartOutcome::Running);
    EXPECT_TRUE(office.state.OwnLiveness.Held());
    window->close();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.value(0).text.toStdString();
}

TEST(StartClient, SettingsAndTheirDefaults)
{
    struct Case {
        QList<std::pair<QString, QString>> keys;  // "Section/key" = value
        int16_t maxRetries;
        bool beep, display;
        int16_t checkInterval;
        QString vanta;
    };
    // The first case sets no key and so gives the defaults: 50 retries, both switches off,
    // interval 0 and no program name. Zero, a negative number and a word bring the retries back to
    // 50; 99999 lies above 32767, the largest 16-bit value.
    const QList<Case> cases = {
        {{}, 50, false, false, 0, QString()},
        {{{"Config/MaxRetries", "7"},
          {"MessDispConfig/beep", "-1"},
          {"MessDispConfig/display", "-1"},
          {"MessDispConfig/CheckMessage", "5"},
          {"ExeNames/VantaExe", "VANTA.EXE"}},
         7,
         true,
         true,
         5,
         QStringLiteral("VANTA.EXE")},
        // Only -1 switches the beep or the normal window on.
        {{{"Config/MaxRetries", "0"},
          {"MessDispConfig/beep", "1"},
          {"MessDispConfig/display", "5"}},
         50,
         false,
         false,
         0,
         QString()},
        {{{"Config/MaxRetries", "-3"}}, 50, false, false, 0, QString()},
        {{{"Config/MaxRetries", "abc"}}, 50, false, false, 0, QString()},
        // Out of the 16-bit range reads like a missing key.
        {{{"Config/MaxRetries", "99999"}, {"MessDispConfig/CheckMessage", "99999"}},
         50,
         false,
         false,
         0,
         QString()},
    };
    for (const Case& c : cases) {
        ClientOffice office;
        // The part before the slash is the section and the part after it the key.
        for (const auto& [key, value] : c.keys)
            office.setConfig(key.section('/', 0, 0), key.section('/', 1), value);
        SetArguments({});
        ClientSettings& settings = office.state.Settings;
        // The readers are called one by one instead of through StartClient, so the settings are
        // checked without a window or a signed-on user.
        ReadUserNameArgument(settings);
        ASSERT_TRUE(ReadProgramDir(settings).ok());
        ASSERT_TRUE(ReadWorkstationConfig(settings, QStringLiteral("LUMETA.LMF")).ok());
        ReadDisplayConfig(settings);
        // Both directories end in a backslash, so a file name can be appended directly.
        EXPECT_EQ(office.state.Settings.ProgramDir, QStringLiteral("C:\\VANTAMSG\\"));
        EXPECT_EQ(office.state.Settings.ServerDir, QStringLiteral("H:\\MSGSRV\\"));
        EXPECT_EQ(office.state.Settings.MaxRetries, c.maxRetries);
        EXPECT_EQ(office.state.Settings.BeepOnReceipt, c.beep);
        EXPECT_EQ(office.state.Settings.DisplayOnReceipt, c.display);
        EXPECT_EQ(office.state.Settings.CheckInterval, c.checkInterval);
        EXPECT_EQ(office.state.Settings.VantaProgram, c.vanta);
        EXPECT_TRUE(office.env.ui()->boxes.isEmpty());
    }
}

TEST(StartClient, TrimSystemMenuLeavesNoSwitchToNorSeparators)
{
    // A QWidget cannot be made before the application object exists.
    EnsureApplication();
    QWidget box;
    TrimSystemMenu(&box);
    // The whole list is compared in order, so a leftover separator would show up as an extra item.
    EXPECT_EQ(GetSystemMenu(&box, false)->items,
              QStringList({"Restore", "Move", "Size", "Minimize", "Maximize", "Close"}));
}

}
