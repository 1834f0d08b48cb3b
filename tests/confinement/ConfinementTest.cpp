// Links planted in an office: in the share, in the installation kit, in a workstation's program
// directory; symbolic links, and second names of files (hard links). The send, the fetch and
// both set-ups refuse each one with their usual message, and the file or folder a link points
// at stays byte for byte as it was. FIFOs and sockets planted in the share under its files'
// names: every program that meets one ends with its usual message instead of waiting for a
// writer that never comes, and writes nothing.
#include "e2e/Office.h"

#include "client/ClientSettings.h"
#include "client/ClientState.h"
#include "client/ErrorBoxes.h"
#include "client/Receiving.h"
#include "client/StartClient.h"
#include "common/Config.h"
#include "common/MessageStore.h"
#include "common/NoteJournal.h"
#include "TestApplication.h"
#include "platform/runtime/Seams.h"
#include "platform/runtime/Ui.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <cctype>
#include <csignal>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform;

namespace {

const QString JohnSmith = QStringLiteral("John Smith");

enum class Op { Send, Fetch, AddUser, InstallWorkstation, PollNewUsers, ListUsers, Receivers };
const char* const OpNames[] = {"send", "fetch", "add", "install", "poll", "list", "receivers"};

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
    return os << (c.link == Link::Hard ? "hard link to " : "") << c.plant.name << " / "
              << OpNames[int(c.op)];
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

// An office with a third user still free, a message waiting for John and a copy of the kit.
template <typename Case> std::string CaseName(const Case& c)
{
    std::ostringstream name;
    name << c;
    std::string s;
    for (char ch : name.str())
        if (std::isalnum(static_cast<unsigned char>(ch)))
            s += ch;
    return s;
}

class PlantedOffice : public ::testing::Test {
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
        SeamChange uiSeam(&Seams::ui, ui);
        ClientState state;
        // The start's failure shown as the client's start shows it.
        if (const Result<void> read = ReadClientSettings(state); !read.ok())
            ShowClientFailure(read.error());
        else if (LoadKnownUsers(state.Users, state.Settings).value_or(-1) >= 0
                 && state.Users.KnownUsers[0].recordNumber == Office::John)
            FetchToJournal(state, OpenErrorBox);
        state.Users.UserListFile.Close();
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
    }

    Office office;
};

class Confinement : public PlantedOffice, public ::testing::WithParamInterface<LinkCase> {};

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
    case Op::PollNewUsers:
    case Op::ListUsers:
    case Op::Receivers: FAIL() << "no link case";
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
    [](const ::testing::TestParamInfo<LinkCase>& i) { return CaseName(i.param); });

// ---- entries that are no files: a FIFO would block an open for reading until a writer comes,
// a socket cannot be opened at all

enum class Entry { Fifo, Socket };

struct EntryCase {
    Plant plant;
    Op op;
    const char* shows;  // empty: the operation shows nothing and goes on without the file
    Entry entry = Entry::Fifo;
};

std::ostream& operator<<(std::ostream& os, const EntryCase& c)
{
    return os << (c.entry == Entry::Fifo ? "FIFO as " : "socket as ") << c.plant.name << " / "
              << OpNames[int(c.op)];
}

// The bytes of every regular file under a folder; other entries by their type alone, never
// opened.
QMap<QString, QByteArray> RegularFiles(const QString& hostPath)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(hostPath, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        struct stat st;
        if (::lstat(QFile::encodeName(p).constData(), &st) != 0)
            continue;
        QByteArray& bytes = out[p.mid(hostPath.size())];
        if (S_ISREG(st.st_mode)) {
            QFile f(p);
            bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
        } else {
            bytes = "<type " + QByteArray::number(st.st_mode & S_IFMT, 8) + '>';
        }
    }
    return out;
}

class PlantedEntries : public PlantedOffice, public ::testing::WithParamInterface<EntryCase> {
protected:
    // Moves the file at `host` out of the share and leaves a FIFO or a socket in its place.
    void plant(const QString& host, Entry entry) const
    {
        const QString outside = office.base() + QStringLiteral("/outside");
        ASSERT_TRUE(QDir().mkpath(outside));
        ASSERT_TRUE(QDir().rename(host, outside + QLatin1Char('/') + QFileInfo(host).fileName()))
            << host.toStdString();
        const QByteArray path = QFile::encodeName(host);
        if (entry == Entry::Fifo) {
            ASSERT_EQ(::mkfifo(path.constData(), 0666), 0);
            return;
        }
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        ASSERT_LT(size_t(path.size()), sizeof a.sun_path);
        std::copy(path.begin(), path.end(), a.sun_path);
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(s, 0);
        EXPECT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
        ::close(s);  // the socket's entry stays, with no one listening
    }
};

TEST_P(PlantedEntries, EndsWithItsMessageAndWritesNothing)
{
    const EntryCase& c = GetParam();
    const QString host = c.plant.where(office);
    const QString shows = QString::fromLatin1(c.shows);

    // A poll is a running client's: John's client is loaded before the plant, and a new user
    // waits in the list for it.
    InRoot john(office.root(QStringLiteral("john")));
    ClientState state;
    if (c.op == Op::PollNewUsers) {
        ASSERT_TRUE(ReadClientSettings(state).ok());
        ASSERT_GE(LoadKnownUsers(state.Users, state.Settings).value_or(-1), 0);
        const ProgramRun add =
            office.obrina({QStringLiteral("--server"), QStringLiteral("H:\\VANTAMSG"),
                           QStringLiteral("--add"), QStringLiteral("Eve Five")});
        ASSERT_EQ(add.status, 0) << add;
    }
    ASSERT_NO_FATAL_FAILURE(plant(host, c.entry));
    const auto before = RegularFiles(office.share());

    auto expectRefused = [&](const ProgramRun& r) {
        EXPECT_NE(r.status, 0) << r;
        EXPECT_TRUE(r.err.contains(shows)) << r;
    };
    switch (c.op) {
    case Op::Send: expectRefused(send()); break;
    case Op::Fetch: {
        QStringList shown, boxes;
        fetch(shown, boxes);
        EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(boxes.join(QLatin1Char('|')).contains(shows))
            << boxes.join(QLatin1Char('|')).toStdString();
        break;
    }
    case Op::AddUser:
        expectRefused(office.obrina({QStringLiteral("--server"), QStringLiteral("H:\\VANTAMSG"),
                                     QStringLiteral("--add"), QStringLiteral("Eve Five")}));
        break;
    case Op::InstallWorkstation:
        expectRefused(
            office.peluda(QStringLiteral("dan"), QStringLiteral("Dan Four"),
                          c.plant.inKit ? Kit(office) : QStringLiteral(VANTAMSG_KIT_DIR)));
        if (c.plant.inKit) {  // nor is anything made in its place
            EXPECT_FALSE(QFileInfo::exists(
                office.installed(QStringLiteral("dan"), QStringLiteral("MESSTELE.BMP"))));
        }
        break;
    case Op::PollNewUsers: {
        auto ui = std::make_shared<RecordingUi>();
        SeamChange uiSeam(&Seams::ui, ui);
        const int16_t known = state.Users.KnownUserCount;
        QStringList lines;
        EXPECT_TRUE(PollNewUsersWith(state, [&](const QString& l) { lines << l; }).ok());
        state.Users.UserListFile.Close();
        EXPECT_TRUE(lines.isEmpty()) << lines.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(state.Users.KnownUserCount, known);
        QStringList boxes;
        for (const auto& b : ui->boxes)
            boxes << b.text;
        if (shows.isEmpty())
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
        else
            EXPECT_TRUE(boxes.join(QLatin1Char('|')).contains(shows))
                << boxes.join(QLatin1Char('|')).toStdString();
        break;
    }
    case Op::ListUsers:
        expectRefused(office.obrina({QStringLiteral("--server"), QStringLiteral("H:\\VANTAMSG"),
                                     QStringLiteral("--list")}));
        break;
    case Op::Receivers:
        expectRefused(office.kivora(QStringLiteral("john"), {QStringLiteral("--users")}));
        break;
    }
    EXPECT_EQ(RegularFiles(office.share()), before);
}

INSTANTIATE_TEST_SUITE_P(
    PlantedFifos, PlantedEntries,
    ::testing::Values(
        EntryCase{MessageFile, Op::Send, "Path/File access error"},
        EntryCase{MessageFile, Op::Fetch, "Path/File access error"},
        EntryCase{UserList, Op::Send, "Invalid server path"},
        EntryCase{UserList, Op::Fetch, "Invalid server path"},
        EntryCase{UserList, Op::AddUser, "is not a server directory"},
        EntryCase{UserList, Op::InstallWorkstation, "Path/File access error"},
        EntryCase{UserList, Op::ListUsers, "is not a server directory"},
        EntryCase{UserList, Op::Receivers, "Invalid server path"},
        EntryCase{VantaFile, Op::AddUser, "Path/File access error"},
        EntryCase{VantaFile, Op::InstallWorkstation, "Error Setting User Status"},
        EntryCase{SharedList, Op::AddUser, "is not a server directory"},
        EntryCase{SharedList, Op::InstallWorkstation, "Error Setting User Status"},
        EntryCase{SharedList, Op::PollNewUsers, ""},
        // A folder's name: what a file where a folder should be gives.
        EntryCase{MessageFolder, Op::Send, "Path not found"},
        EntryCase{MessageFolder, Op::Fetch, "Path not found"},
        EntryCase{MessageFolder, Op::AddUser, "is not a server directory"},
        // Listed, so that the copy refuses it instead of leaving it out.
        EntryCase{KitFile, Op::InstallWorkstation, "Application is not properly installed"},
        EntryCase{UserList, Op::Send, "Invalid server path", Entry::Socket},
        EntryCase{SharedList, Op::InstallWorkstation, "Error Setting User Status", Entry::Socket}),
    [](const ::testing::TestParamInfo<EntryCase>& i) { return CaseName(i.param); });

}  // namespace
