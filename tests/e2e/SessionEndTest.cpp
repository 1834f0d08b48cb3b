// A logout at any moment of the client's start or of a box: SIGTERM, SIGHUP or SIGINT ends the
// installed client as its Exit does (status back to 3, exit status 0, the journal's entries
// kept), and the next start is a client of its own, not a hand-over to a client that stayed.
// Each moment is chosen by what the client has visibly done, never by a time.
#include "Office.h"

#include "common/Constants.h"
#include "common/NoteJournal.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstring>

using namespace platform;

namespace {

constexpr int Notes = 12;

struct Moment {
    const char* name;
    int blockedNote;  // the viewer of this note never answers (0: every viewer answers)
    bool damagedEntry;
    bool running;  // after the start: the window waits for events (or for a box's OK)
};

struct Case {
    Moment moment;
    int signalNumber;
};

class JohnsDesk {
public:
    explicit JohnsDesk(Office& office) : office_(office) {}

    QString notesDir() const { return office_.installed(John, QStringLiteral("NOTES")); }
    QString startsLog() const { return office_.root(John) + QStringLiteral("/viewer-starts"); }
    QString blockedMark() const { return office_.root(John) + QStringLiteral("/blocked"); }

    // Open notes 1 ... Notes, as a session that ended with them open leaves them.
    void journal() const
    {
        InRoot in(office_.root(John));
        for (int k = 1; k <= Notes; ++k) {
            NoteEntry e;
            e.noteNumber = int16_t(k);
            e.record = QStringLiteral("info@@JOHN SMITH@@Ann Brown@@@@@@19-12-2026@@9:05@@@@note ")
                       + QString::number(k) + QStringLiteral("@@");
            Journal::Add(e);
        }
    }

    // A journal file that cannot be read: the start reports it in a box that waits for OK.
    void damageOne(const QString& name) const
    {
        QFile f(notesDir() + QLatin1Char('/') + name + QStringLiteral(".NOT"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a note");
    }
    bool keptAside(const QString& name) const
    {
        return QFileInfo::exists(notesDir() + QStringLiteral("/DAMAGED/") + name
                                 + QStringLiteral(".000"));
    }

    // The installed viewer behind a script that logs each note number it is started for; the
    // viewer of note `blocked` notes that it runs and never answers.
    void wrapViewer(int blocked) const
    {
        const QString exe = office_.installed(John, QStringLiteral("lumeta.exe"));
        const QString real = office_.installed(John, QStringLiteral("lumeta.real"));
        ASSERT_TRUE(QFile::rename(exe, real));
        QFile script(exe);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nset -f\nset -- $1\nprintf '%s\\n' \"$2\" >> '"
                     + QFile::encodeName(startsLog()) + "'\nif [ \"$2\" = '"
                     + QByteArray::number(blocked) + "' ]; then : > '"
                     + QFile::encodeName(blockedMark()) + "'; exec sleep 600; fi\nexec '"
                     + QFile::encodeName(real) + "' \"$*\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QStringList starts() const
    {
        return QString::fromLatin1(office_.read(startsLog())).split('\n', Qt::SkipEmptyParts);
    }

    int entries() const { return int(QDir(notesDir()).entryList({"*.NOT"}, QDir::Files).size()); }
    bool allShown() const
    {
        InRoot in(office_.root(John));
        const QList<NoteEntry> all = Journal::Scan().entries;
        return all.size() == Notes && std::all_of(all.begin(), all.end(), [](const NoteEntry& e) {
                   return Journal::IsShown(e.name);
               });
    }

    static inline const QString John = QStringLiteral("john");

private:
    Office& office_;
};

bool Ended(QProcess& client) { return client.state() == QProcess::NotRunning; }

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.moment.name << ", " << sigabbrev_np(c.signalNumber);
}

class LogoutTest : public ::testing::TestWithParam<Case> {};

TEST_P(LogoutTest, EndsTheClientAsExitDoes)
{
    const Moment& m = GetParam().moment;
    EnsureCoreApplication();
    Office office;
    ASSERT_NO_FATAL_FAILURE(office.createAll());
    JohnsDesk desk(office);
    ASSERT_NO_FATAL_FAILURE(desk.journal());
    ASSERT_NO_FATAL_FAILURE(desk.wrapViewer(m.blockedNote));
    if (m.damagedEntry && !m.running) {
        ASSERT_NO_FATAL_FAILURE(desk.damageOne(QStringLiteral("00000099")));
    }

    QProcess& client = office.startClient(JohnsDesk::John);
    auto signedOn = [&] { return office.user(Office::John).status == UserInUse; };
    if (m.blockedNote > 0) {
        ASSERT_TRUE(
            WaitUntil([&] { return QFileInfo::exists(desk.blockedMark()) || Ended(client); }));
    } else if (m.damagedEntry && !m.running) {
        ASSERT_TRUE(WaitUntil([&] {
            return (signedOn() && desk.keptAside(QStringLiteral("00000099"))) || Ended(client);
        }));
    } else {
        ASSERT_TRUE(WaitUntil([&] { return desk.allShown() || Ended(client); }));
        if (m.damagedEntry) {
            // A box of the running client: a fetch finds a damaged entry.
            ASSERT_NO_FATAL_FAILURE(desk.damageOne(QStringLiteral("00000098")));
            const ProgramRun fetch =
                office.kivora(JohnsDesk::John, {QStringLiteral("--get-messages")});
            ASSERT_EQ(fetch.status, 0) << fetch;
            ASSERT_TRUE(WaitUntil(
                [&] { return desk.keptAside(QStringLiteral("00000098")) || Ended(client); }));
        }
    }
    ASSERT_FALSE(Ended(client)) << m.name << ": the client ended by itself";
    ASSERT_TRUE(signedOn());
    const QStringList startedBefore = desk.starts();

    ::kill(pid_t(client.processId()), GetParam().signalNumber);
    ASSERT_TRUE(WaitUntil([&] { return Ended(client); })) << m.name << ": the client stays";
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client.exitCode(), 0);
    EXPECT_EQ(office.user(Office::John).status, UserAssigned) << "signed off as Exit does";
    EXPECT_EQ(desk.entries(), Notes) << "the notes stay in the journal";
    EXPECT_EQ(desk.starts(), startedBefore) << "no note is started once the session ends";

    // The next start is a client of its own: it signs on and shows the notes again.
    QProcess& again = office.startClient(JohnsDesk::John);
    ASSERT_TRUE(WaitUntil([&] { return signedOn() || Ended(again); }));
    EXPECT_FALSE(Ended(again)) << "handed over to a client that stayed";
}

const Moment Moments[] = {
    {"the start's box of a damaged entry", 0, true, false},
    {"the wait for the first note's viewer", 1, false, false},
    {"the wait for a later note's viewer", 6, false, false},
    {"the running window", 0, false, true},
    {"a box of the running client", 0, true, true},
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (const Moment& m : Moments)
        for (int s : {SIGTERM, SIGHUP, SIGINT})
            cases.push_back({m, s});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Moments, LogoutTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* c = info.param.moment.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name + "_" + sigabbrev_np(info.param.signalNumber);
                         });

}  // namespace
