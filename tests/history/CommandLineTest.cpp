// kivora --history as a script runs it beside (or without) the client: the entries newest
// first in each format, the filters, and a malformed call answered as every other mistake of
// the command line is.
#include "HistoryFixture.h"

#include "platform/drives/DosPath.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// Runs the built program as a child process over a small history and checks its exit status, its
// standard output and its error text. The fixture sets the test clock, writes three entries
// through the client's own hooks and closes the history, so the child reads a finished file under
// the same root. A test passes its arguments to Kivora and gets a Finished back, whose status
// stays -1 unless the program came to a normal exit. The last test does without the fixture,
// because it needs a root with no history in it.
struct Finished {
    int status = -1;
    QString out, err;
    // The newline that ends the output would leave an empty last part; with empty parts skipped,
    // the size is the number of entries listed.
    QStringList lines() const { return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

// Waits up to 120000 ms, two minutes. A program that did not start or did not end in time gives
// status -1 and empty texts, so a check for 0, 1 or 2 fails.
Finished Kivora(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(KIVORA_PROGRAM), args);  // the root is the test's, by VANTAMSG_PREFIX
    Finished r;
    if (!p.waitForFinished(120000))
        return r;
    // An exit code means something only after a normal exit; a crash is turned into -1.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Local time. The entries are made at 9:00, 10:00 and 11:00, and the expected listings and the
// --since cases depend on these hours.
const QDateTime Day(QDate(2027, 1, 2), QTime(9, 0));

// Three entries an hour apart: a note received (the oldest), a telephone message sent and
// taken, and one sent whose text holds a line break, a tab and an escape sequence.
class HistoryCommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An entry takes its time from this clock, so the clock is moved before each write.
        SetTestClock(Day);
        // The note has to be in the journal before FollowJournal, which makes the received entry
        // from it. It is never closed, hence the state Open in the listings.
        h.journal(Record(QStringLiteral("Brown"), QStringLiteral("Ring Brown at six")), 1);
        History::FollowJournal(h.settings);
        SetTestClock(Day.addSecs(3600));
        History::RecordSent(
            h.settings,
            Record(QStringLiteral("Smith"), QStringLiteral("Order paper"), "tele", "JONES"),
            {3, "JONES", "JONE0003.LMI", 1, 0});
        SetTestClock(Day.addSecs(7200));
        History::RecordSent(h.settings,
                            Record(QStringLiteral("Sm\u00eft\u001b[2J"),
                                   QStringLiteral("First line\r\nsecond\tline \u001b]0;x\u0007"),
                                   "urge", "JONES"),
                            {3, "JONES", "JONE0003.LMI", 2, 0});
        History::Close();  // the file closed, as by a client that ended
    }
    // New for each test and alive until the test ends, so the root is still there while the child
    // reads it.
    HistoryEnv h;
};

TEST_F(HistoryCommandLine, TextIsOneLinePerEntryNewestFirst)
{
    const Finished r = Kivora({QStringLiteral("--history")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.lines();
    // The newest text has a line break in it, yet three entries must give three lines.
    ASSERT_EQ(lines.size(), 3) << r.out.toStdString();
    // 11:00 is Day plus 7200 seconds.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("2027-01-02 11:00  out  Urgent")))
        << lines[0].toStdString();
    // The escape character comes out as the four characters \x1b, while the accented letter stays
    // as it is. Of the text, only the part before the line break is shown.
    EXPECT_TRUE(
        lines[0].contains(QStringLiteral("Sm\u00eft\\x1b[2J -> JONES  First line  [Waiting]")))
        << lines[0].toStdString();
    // The type is padded to a column: "Telephone" with four spaces is 13 characters wide, as is
    // "Information" with two.
    EXPECT_TRUE(
        lines[1].contains(QStringLiteral("Telephone    Smith -> JONES  Order paper  [Waiting]")))
        << lines[1].toStdString();
    // "in" has one space more than "out" behind it, so the columns line up. Record pads the
    // receiver to 25 characters, and the listing shows it without the padding.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral(
        "2027-01-02 09:00  in   Information  Brown -> SMITH  Ring Brown at six  [Open]")))
        << lines[2].toStdString();
    EXPECT_FALSE(r.out.contains(QChar(0x1b))) << "no control reaches the terminal";
    EXPECT_FALSE(r.out.contains(QChar(0x07)));
}

TEST_F(HistoryCommandLine, TsvKeepsEveryFieldInItsColumn)
{
    const Finished r =
        Kivora({QStringLiteral("--history"), QStringLiteral("--format"), QStringLiteral("tsv")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.lines();
    ASSERT_EQ(lines.size(), 3);
    // Thirteen columns mean twelve tabs. A raw tab in the text would make a fourteenth, and a raw
    // line break would already have failed the count of lines.
    for (const QString& line : lines)
        EXPECT_EQ(line.split(QLatin1Char('\t')).size(), 13) << line.toStdString();
    const QStringList newest = lines[0].split(QLatin1Char('\t'));
    EXPECT_EQ(newest[1], QStringLiteral("out"));
    // This format gives the type's code, where the text format gives the word "Urgent".
    EXPECT_EQ(newest[2], QStringLiteral("urge"));
    EXPECT_EQ(newest[4], QStringLiteral("JONES"));
    EXPECT_EQ(newest[10], QStringLiteral("Waiting"));
    // The whole text is here, not just its first line, with each control character written as \x
    // and two hex digits: 0d, 0a, 09, 1b and 07.
    EXPECT_EQ(newest[12], QStringLiteral("First line\\x0d\\x0asecond\\x09line \\x1b]0;x\\x07"));
    EXPECT_EQ(lines[1].split(QLatin1Char('\t'))[2], QStringLiteral("tele"));
}

TEST_F(HistoryCommandLine, JsonIsOneObjectPerLineWithTheTextAsItIs)
{
    const Finished r =
        Kivora({QStringLiteral("--history"), QStringLiteral("--format"), QStringLiteral("json")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.lines();
    ASSERT_EQ(lines.size(), 3);
    QList<QJsonObject> objects;
    // Each line is parsed by itself, as a script reading line by line would do; one array around
    // all the entries would fail here.
    for (const QString& line : lines) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        ASSERT_TRUE(doc.isObject());
        objects << doc.object();
    }
    // Parsing undoes the JSON escapes, so the line break, the tab and the controls must come back
    // just as they were sent.
    EXPECT_EQ(objects[0][QStringLiteral("text")].toString(),
              QStringLiteral("First line\r\nsecond\tline \u001b]0;x\u0007"));
    EXPECT_EQ(objects[0][QStringLiteral("from")].toString(), QStringLiteral("Sm\u00eft\u001b[2J"));
    EXPECT_EQ(objects[0][QStringLiteral("direction")].toString(), QStringLiteral("out"));
    EXPECT_EQ(objects[0][QStringLiteral("state")].toString(), QStringLiteral("Waiting"));
    EXPECT_TRUE(objects[0][QStringLiteral("taken_at")].isNull());
    EXPECT_EQ(objects[2][QStringLiteral("direction")].toString(), QStringLiteral("in"));
    EXPECT_EQ(objects[2][QStringLiteral("state")].toString(), QStringLiteral("Open"));
    EXPECT_EQ(objects[2][QStringLiteral("to")].toString(), QStringLiteral("SMITH"));
    EXPECT_EQ(objects[2][QStringLiteral("date")].toString(), QStringLiteral("02-01-2027"));
    // Looks at the raw output: the parsed text above does hold this character, but on its way out
    // it has to be escaped.
    EXPECT_FALSE(r.out.contains(QChar(0x1b)));
}

TEST_F(HistoryCommandLine, FiltersChooseTheEntries)
{
    // With --since at 10:30 the entries of 9:00 and 10:00 drop out and the one of 11:00 stays.
    // Several words after --search must all be found, each as the start of a word: "order" and
    // "pap" both fit "Order paper", and the punctuation around them is ignored. "second" is found
    // although the text format does not show that line.
    struct Case {
        QStringList args;
        QStringList firstWords;  // each line's text, in order
    } cases[] = {
        {{"--in"}, {"Ring Brown at six"}},
        {{"--out"}, {"First line", "Order paper"}},
        {{"--limit", "1"}, {"First line"}},
        {{"--search", "ring"}, {"Ring Brown at six"}},
        {{"--search", "ORD"}, {"Order paper"}},
        {{"--search", "line", "second"}, {"First line"}},
        {{"--search", "\"order\" -* (pap"}, {"Order paper"}},
        {{"--search", "nothing"}, {}},
        {{"--since", "2027-01-02T10:30"}, {"First line"}},
        {{"--since", "2027-01-03"}, {}},
        {{"--since", "2027-01-02", "--out", "--limit", "5", "--format", "text"},
         {"First line", "Order paper"}},
    };
    for (const Case& c : cases) {
        const Finished r = Kivora(QStringList{QStringLiteral("--history")} << c.args);
        // A search that finds nothing is no failure: it exits 0 with no lines.
        ASSERT_EQ(r.status, 0) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        const QStringList lines = r.lines();
        // Has to stop the test on a mismatch, since the loop below indexes both lists by the same
        // k.
        ASSERT_EQ(lines.size(), c.firstWords.size()) << c.args.join(' ').toStdString() << "\n"
                                                     << r.out.toStdString();
        // The two spaces on either side are the gaps between columns, so the text column must
        // match as a whole and not just contain the words.
        for (int k = 0; k < lines.size(); ++k)
            EXPECT_TRUE(
                lines[k].contains(QStringLiteral("  ") + c.firstWords[k] + QStringLiteral("  ")))
                << c.args.join(' ').toStdString() << ": " << lines[k].toStdString();
    }
}

TEST_F(HistoryCommandLine, AMalformedCallExitsTwoWithTheReason)
{
    struct Case {
        QStringList args;
        // A part of the message: the check is by contains, so the program may say more around it.
        const char* reason;
    } cases[] = {
        {{"--history", "--in", "--out"}, "give --in or --out, not both"},
        {{"--history", "--limit", "0"}, "--limit takes a number of entries"},
        {{"--history", "--limit", "many"}, "--limit takes a number of entries"},
        {{"--history", "--format", "xml"}, "--format takes text, tsv or json, not xml"},
        {{"--history", "--since", "yesterday"}, "--since takes a date"},
        {{"--history", "--since", "2027-13-40"}, "--since takes a date"},
        {{"--history", "stray"}, "--history takes its words after --search"},
        {{"--history", "--limit", "1", "--limit", "2"}, "--limit is given twice"},
        {{"--search", "ring"}, "--search belongs to --history"},
        {{"--users", "--in"}, "--in belongs to --history"},
        {{"--history", "--to", "SMITH"}, "--to belongs to --send"},
        {{"--history", "--users"}, "give one of --send, --get-messages, --users, --history"},
        {{"--history", "--search"}, "requires an argument"},
    };
    for (const Case& c : cases) {
        const Finished r = Kivora(c.args);
        // 2 stands for a mistake in the call; a history that cannot be read gives 1, as the next
        // test expects.
        EXPECT_EQ(r.status, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("kivora: ")))
            << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.reason)))
            << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("Try 'kivora --help' for more information.")));
        // A script that reads the standard output gets no partial listing from a refused call.
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST_F(HistoryCommandLine, ADamagedHistoryIsReportedAndLeftForTheClient)
{
    const QString path = h.databaseHost();
    // A log left beside the file could still supply good pages to SQLite, and the damage might
    // then go unnoticed.
    for (const QString& companion : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + companion);
    {
        // The inner block closes the file, so all 3000 bytes are written out before the child
        // opens it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(3000, 'x'));
    }
    const Finished r = Kivora({QStringLiteral("--history")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("kivora: the history cannot be read: ")))
        << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(path)) << "the file stays where it is";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Byte for byte the same: a listing neither repairs nor replaces the file. Putting it aside is
    // left to the client's own opening.
    EXPECT_EQ(f.readAll(), QByteArray(3000, 'x'));
}

TEST(HistoryCommandLineAlone, NoHistoryYetListsNothing)
{
    // Makes the program's directory but writes no entry, so there is no database when the child
    // starts.
    HistoryEnv h;
    const Finished r =
        Kivora({QStringLiteral("--history"), QStringLiteral("--format"), QStringLiteral("json")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // No entries give no output at all, not an empty JSON array.
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_FALSE(platform::PathExists(History::DatabaseDosPath())) << "a listing makes no file";
}

}  // namespace
