// Links planted in an office: in the share, in the installation kit, in a workstation's program
// directory; symbolic links, and second names of files (hard links). The send, the fetch and
// both set-ups refuse each one with their usual message, and the file or folder a link points
// at stays byte for byte as it was.
#include "e2e/Office.h"

#include "client/ClientState.h"
#include "client/Receiving.h"
#include "client/StartClient.h"
#include "common/Config.h"
#include "common/MessageStore.h"
#include "common/NoteJournal.h"
#include "TestApplication.h"
#include "platform/Ui.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <cctype>
#include <csignal>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

using namespace platform;

namespace {

const QString JohnSmith = QStringLiteral("John Smith");

enum class Op { Send, Fetch, AddUser, InstallWorkstation };

// Where a link is planted: a host path below the office, given the office.
struct Plant {
    const char* name;
    std::function<QString(const Office&)> where;
    bool inKit = false;  // the office's own copy of the kit stands in for the shared one
};

enum class Link { Symbolic, Hard };

struct LinkCase {
    Plant plant;
    Op op;
    const char* shows;  // in the program's usual message for a file it cannot use
    Link link = Link::Symbolic;
};

std::ostream& operator<<(std::ostream& os, const LinkCase& c)
{
    static const char* ops[] = {"send", "fetch", "add", "install"};
    return os << (c.link == Link::Hard ? "hard link to " : "") << c.plant.name << " / "
              << ops[int(c.op)];
}

// Bytes of a file, or of every file under a folder, with their names.
QMap<QString, QByteArray> Contents(const QString& hostPath)
{
    QMap<QString, QByteArray> out;
    auto add = [&](const QString& p) {
        QFile f(p);
        out[p.mid(hostPath.size())] =
            f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<dir>");
    };
    add(hostPath);
    QDirIterator it(hostPath, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        add(it.next());
    return out;
}

QString Kit(const Office& o) { return o.base() + QStringLiteral("/kit"); }

const Plant MessageFile{"message file", [](const Office& o) {
                            return o.serverFile(QStringLiteral("Message/")
                                                + o.user(Office::John).trimmedMessageFile());
                        }};
const Plant MessageFolder{"Message folder",
                          [](const Office& o) { return o.serverFile(QStringLiteral("Message")); }};
const Plant UserList{"user list LUMETA.LMF",
                     [](const Office& o) { return o.serverFile(QStringLiteral("LUMETA.LMF")); }};
const Plant VantaFile{"user file VANTA.VTF",
                      [](const Office& o) { return o.serverFile(QStringLiteral("VANTA.VTF")); }};
const Plant SharedList{"VMShare.ini",
                       [](const Office& o) { return o.serverFile(QStringLiteral("VMShare.ini")); }};
// A picture: the copy meets it, not the check for the programs that comes before.
const Plant KitFile{"file inside the kit",
                    [](const Office& o) { return Kit(o) + QStringLiteral("/MESSTELE.BMP"); }, true};
const Plant ServerFolder{"server folder on the way",
                         [](const Office& o) { return o.share() + QStringLiteral("/VANTAMSG"); }};
const Plant ProgramFolder{"workstation's program folder", [](const Office& o) {
                              return o.root(QStringLiteral("dan"))
                                     + QStringLiteral("/drive_c/VANTAMSG");
                          }};

class Confinement : public ::testing::TestWithParam<LinkCase> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(office.createAll());
        // A third user for the workstation to be installed, a message waiting for John.
        const ProgramRun add =
            office.obrina({QStringLiteral("--server"), QStringLiteral("H:\\VANTAMSG"),
                           QStringLiteral("--add"), QStringLiteral("Dan Four")});
        ASSERT_EQ(add.status, 0) << add;
        ASSERT_EQ(send().status, 0);
        ASSERT_TRUE(QDir().mkpath(Kit(office)));
        for (const QFileInfo& f : QDir(QStringLiteral(VANTAMSG_KIT_DIR)).entryInfoList(QDir::Files))
            ASSERT_TRUE(QFile::copy(f.filePath(), Kit(office) + QLatin1Char('/') + f.fileName()));
    }

    ProgramRun send() const
    {
        return office.kivora(
            QStringLiteral("ann"),
            {QStringLiteral("--send"), QStringLiteral("--to"), JohnSmith, QStringLiteral("Hello")});
    }

    // Moves what is at `host` out of the office's reach and leaves a link to it in its place
    // (a missing folder is created outside first). Returns the outside path.
    QString plantLink(const QString& host, Link link) const
    {
        const QString outside =
            office.base() + QStringLiteral("/outside/") + QFileInfo(host).fileName();
        EXPECT_TRUE(QDir().mkpath(QFileInfo(outside).path()));
        EXPECT_TRUE(QDir().mkpath(QFileInfo(host).path()));
        if (QFileInfo::exists(host))
            EXPECT_TRUE(QDir().rename(host, outside)) << host.toStdString();
        else
            EXPECT_TRUE(QDir().mkpath(outside));
        const QByteArray from = QFile::encodeName(outside), to = QFile::encodeName(host);
        EXPECT_EQ(link == Link::Hard ? ::link(from.constData(), to.constData())
                                     : ::symlink(from.constData(), to.constData()),
                  0);
        return outside;
    }

    // John's fetch in this process, on his installation, through the client's own fetch to the
    // viewer installed there; the texts of the notes its viewers show (its journal's entries
    // they hold) and the boxes shown instead (and each entry no viewer holds).
    void fetch(QStringList& shown, QStringList& boxes) const
    {
        EnsureApplication();  // the hand-off waits for its viewer in the events
        InRoot john(office.root(QStringLiteral("john")));
        auto ui = std::make_shared<RecordingUi>();
        SetUserInterface(ui);
        ClientState state;
        if (ReadClientSettings(state) && LoadKnownUsers(state.users, state.settings) >= 0
            && state.users.KnownUsers[0].recordNumber == Office::John)
            FetchToJournal(state);
        state.users.UserListFile.Close();
        for (const NoteEntry& e : Journal::Scan().entries) {
            if (Journal::IsShown(e.name))
                shown << e.record;
            else
                boxes << QStringLiteral("note %1 journalled, no viewer shows it").arg(e.name);
            if (e.viewer > 0)
                ::kill(pid_t(e.viewer), SIGTERM);
        }
        for (const auto& b : ui->boxes)
            boxes << b.text;
        SetUserInterface(nullptr);
    }

    Office office;
};

// The fetch of the cases below, with no link planted: John's viewer shows the message, so a
// fetch that shows nothing there was refused.
TEST_F(Confinement, WithoutALinkTheFetchShowsTheMessageInJohnsViewer)
{
    QStringList shown, boxes;
    fetch(shown, boxes);
    ASSERT_EQ(shown.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("@@Hello@@"))) << shown[0].toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
}

TEST_P(Confinement, ALinkIsRefusedAndWhatItPointsAtIsKept)
{
    const LinkCase& c = GetParam();
    const QString outside = plantLink(c.plant.where(office), c.link);
    const auto before = Contents(outside);
    ASSERT_FALSE(before.isEmpty());

    switch (c.op) {
    case Op::Send: {
        const ProgramRun r = send();
        EXPECT_NE(r.status, 0) << r;
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.shows))) << r;
        break;
    }
    case Op::Fetch: {
        QStringList shown, boxes;
        fetch(shown, boxes);
        EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
        ASSERT_FALSE(boxes.isEmpty());
        EXPECT_TRUE(boxes.join(QLatin1Char('|')).contains(QString::fromLatin1(c.shows)))
            << boxes.join(QLatin1Char('|')).toStdString();
        break;
    }
    case Op::AddUser: {
        const ProgramRun r =
            office.obrina({QStringLiteral("--server"), QStringLiteral("H:\\VANTAMSG"),
                           QStringLiteral("--add"), QStringLiteral("Eve Five")});
        EXPECT_NE(r.status, 0) << r;
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.shows))) << r;
        break;
    }
    case Op::InstallWorkstation: {
        const ProgramRun r =
            office.peluda(QStringLiteral("dan"), QStringLiteral("Dan Four"),
                          c.plant.inKit ? Kit(office) : QStringLiteral(VANTAMSG_KIT_DIR));
        EXPECT_NE(r.status, 0) << r;
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.shows))) << r;
        if (c.plant.inKit) {  // what the link points at is not copied either
            EXPECT_FALSE(QFileInfo::exists(
                office.installed(QStringLiteral("dan"), QStringLiteral("MESSTELE.BMP"))));
        }
        break;
    }
    }
    EXPECT_EQ(Contents(outside), before);
}

INSTANTIATE_TEST_SUITE_P(
    PlantedLinks, Confinement,
    ::testing::Values(
        LinkCase{MessageFile, Op::Send, "Path/File access error"},
        LinkCase{MessageFile, Op::Fetch, "Path/File access error"},
        LinkCase{MessageFolder, Op::Send, "Path/File access error"},
        LinkCase{MessageFolder, Op::Fetch, "Path/File access error"},
        LinkCase{MessageFolder, Op::AddUser, "is not a server directory"},
        LinkCase{UserList, Op::Send, "Invalid server path"},
        LinkCase{UserList, Op::Fetch, "Invalid server path"},
        LinkCase{UserList, Op::AddUser, "is not a server directory"},
        LinkCase{UserList, Op::InstallWorkstation, "Error in specified Server path"},
        LinkCase{VantaFile, Op::AddUser, "Path/File access error"},
        LinkCase{VantaFile, Op::InstallWorkstation, "Error Setting User Status"},
        LinkCase{SharedList, Op::InstallWorkstation, "Error Setting User Status"},
        LinkCase{KitFile, Op::InstallWorkstation, "Application is not properly installed"},
        LinkCase{ServerFolder, Op::Send, "Invalid server path"},
        LinkCase{ServerFolder, Op::Fetch, "Invalid server path"},
        LinkCase{ServerFolder, Op::AddUser, "Invalid Path"},
        LinkCase{ServerFolder, Op::InstallWorkstation, "Error in specified Server path"},
        LinkCase{ProgramFolder, Op::InstallWorkstation,
                 "Error While Attempting to Create Directories"},
        // Folders have no second names; every file that a symbolic link stands for may.
        LinkCase{MessageFile, Op::Send, "Path/File access error", Link::Hard},
        LinkCase{MessageFile, Op::Fetch, "Path/File access error", Link::Hard},
        LinkCase{UserList, Op::Send, "Invalid server path", Link::Hard},
        LinkCase{UserList, Op::Fetch, "Invalid server path", Link::Hard},
        LinkCase{UserList, Op::AddUser, "is not a server directory", Link::Hard},
        LinkCase{UserList, Op::InstallWorkstation, "Path/File access error", Link::Hard},
        LinkCase{VantaFile, Op::AddUser, "Path/File access error", Link::Hard},
        LinkCase{VantaFile, Op::InstallWorkstation, "Error Setting User Status", Link::Hard},
        LinkCase{SharedList, Op::InstallWorkstation, "Error Setting User Status", Link::Hard},
        LinkCase{KitFile, Op::InstallWorkstation, "Application is not properly installed",
                 Link::Hard}),
    [](const ::testing::TestParamInfo<LinkCase>& i) {
        std::ostringstream name;
        name << i.param;
        std::string s;
        for (char ch : name.str())
            if (std::isalnum(static_cast<unsigned char>(ch)))
                s += ch;
        return s;
    });

}  // namespace
