// The history with 100,000 entries (half received, half sent; texts of a few dozen words with
// accents, as an office writes them) against a plain SELECT of one row by its key on the same
// file: a search at each key press (p99), the first page of the list, the entry a fetch adds
// for a received note (the journal followed once more), a note closed before the history
// followed the journal (entered closed after a look through the closed entries), and the
// file's size. The History window against the same window over an empty history: its opening
// (made, its first page read, shown and painted) and a key typed into its search (the list
// read anew and laid out).
#include "RatioReporter.h"
#include "TestEnv.h"

#include "client/ClientState.h"
#include "client/HistoryModel.h"
#include "client/HistoryWindow.h"
#include "platform/gui/FormFonts.h"

#include "common/NoteJournal.h"
#include "history/ClientHistory.h"
#include "history/HistoryStore.h"
#include "platform/runtime/Clock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QFileInfo>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using platform::HostPath;

namespace {

constexpr int Entries = 100000;
constexpr int FirstPage = 100;

QStringList Vocabulary(std::mt19937& random)
{
    const char* syllables[] = {"ra",      "mo",      "ti", "ne", "su",     "la",
                               "be",      "ko",      "vi", "da", "\u00e9", "r\u00e9",
                               "\u00e7a", "\u00fcn", "to", "pe", "gi",     "no"};
    QStringList words = {"Ring",         "Call",       "Meeting",     "Lunch",
                         "Invoice",      "Customer",   "Order",       "Urgent",
                         "R\u00e9union", "h\u00f4tel", "M\u00fcller", "Fran\u00e7oise"};
    while (words.size() < 3000) {
        QString w;
        const int n = 2 + int(random() % 3);
        for (int k = 0; k < n; ++k)
            w += QString::fromUtf8(syllables[random() % std::size(syllables)]);
        words << w;
    }
    return words;
}

QString Text(std::mt19937& random, const QStringList& words)
{
    QStringList t;
    const int n = 8 + int(random() % 40);
    for (int k = 0; k < n; ++k)
        t << words[int(random() % words.size())];
    return t.join(QLatin1Char(' '));
}

QString Record(const QString& from, const QString& to, const QString& text)
{
    MessageFields f;
    f.typeCode = QStringLiteral("info");
    f.to = to.leftJustified(25);
    f.from = from;
    f.date = QStringLiteral("02-01-2027");
    f.time = QStringLiteral("9:05");
    f.text = text;
    return JoinMessageRecord(f);
}

struct Figures {
    double median = 0, p99 = 0, worst = 0;  // seconds
};

Figures Measure(int rounds, const std::function<void(int)>& once)
{
    std::vector<double> t;
    t.reserve(size_t(rounds));
    QElapsedTimer clock;
    for (int k = 0; k < rounds; ++k) {
        clock.start();
        once(k);
        t.push_back(double(clock.nsecsElapsed()) / 1e9);
    }
    std::sort(t.begin(), t.end());
    return {t[t.size() / 2], t[std::min(t.size() - 1, t.size() * 99 / 100)], t.back()};
}

}  // namespace

int main(int argc, char** argv)
{
    // The window is measured without a display unless one is named.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::UseFormFonts();
    TestEnv env;
    env.makeDir(QStringLiteral("C:\\VANTAMSG"));
    ClientSettings settings;
    settings.ProgramDir = QStringLiteral("C:\\VANTAMSG\\");
    HistoryStore* store = History::LocalStore(settings).value_or(nullptr);
    if (!store) {
        std::fprintf(stderr, "the history cannot be opened\n");
        return 1;
    }
    std::mt19937 random(20270102);
    const QStringList words = Vocabulary(random);
    const QStringList names = {"Brown",          "Smith",  "Jones",       "M\u00fcller",
                               "Fran\u00e7oise", "Dupont", "Garc\u00eda", "Nguyen"};
    QElapsedTimer filling;
    filling.start();
    const qint64 start = platform::Now().toMSecsSinceEpoch() - qint64(Entries) * 60000;
    for (int k = 0; k < Entries; ++k) {
        const QString from = names[int(random() % names.size())];
        const QString record = Record(from, QStringLiteral("SMITH"), Text(random, words));
        const auto enter = [&]() -> Result<void, HistoryFailure> {
            if (k % 2 != 0) {
                const SentMessage sent{record,
                                       start + qint64(k) * 60000,
                                       {2, QStringLiteral("SMITH"), QStringLiteral("SMIT0002.LMI"),
                                        int16_t(k % 50 + 1), int16_t(k % 50)}};
                return store->AddSent(sent);
            }
            ReceivedNote note;
            note.journalName = QStringLiteral("%1").arg(k, 8, 10, QLatin1Char('0'));
            note.source = {1, QStringLiteral("SMIT0001.LMI"), int16_t(k % 50 + 1), int16_t(k % 50),
                           false};
            note.record = record;
            note.takenAt = start + qint64(k) * 60000;
            if (const Result<bool, HistoryFailure> added = store->AddReceived(note); !added.ok())
                return added.error();
            // Closed, as nearly every note in a history is.
            const Result<QList<OpenReceived>, HistoryFailure> open = store->OpenEntries();
            if (!open.ok())
                return open.error();
            for (const OpenReceived& o : open.value())
                if (const Result<void, HistoryFailure> closed =
                        store->SetClosed(o.id, note.takenAt + 60000);
                    !closed.ok())
                    return closed;
            return {};
        };
        if (const Result<void, HistoryFailure> r = enter(); !r.ok()) {
            std::fprintf(stderr, "entry %d: %s\n", k, qPrintable(r.error().failure.text));
            return 1;
        }
    }
    std::printf("%d entries written in %.1f s\n", Entries, double(filling.elapsed()) / 1000);
    {
        // Long since taken, as the sends of a history are but the last few.
        sqlite3* rw = nullptr;
        sqlite3_open(QFile::encodeName(HostPath(History::DatabaseDosPath(), false)).constData(),
                     &rw);
        sqlite3_busy_timeout(rw, 10000);
        sqlite3_exec(rw, "UPDATE entry SET state = 2, taken_at = at + 60000 WHERE state = 1",
                     nullptr, nullptr, nullptr);
        sqlite3_close(rw);
    }

    // Baseline: one row by its key, on its own connection to the same file.
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(HostPath(History::DatabaseDosPath(), false)).constData(), &db,
                    SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* byKey = nullptr;
    sqlite3_prepare_v2(db, "SELECT body FROM entry WHERE id = ?1", -1, &byKey, nullptr);
    const Figures baseline = Measure(20000, [&](int k) {
        sqlite3_bind_int64(byKey, 1, 1 + (k * 7919) % Entries);
        if (sqlite3_step(byKey) != SQLITE_ROW)
            std::abort();
        sqlite3_reset(byKey);
    });

    // A search at each key press: every prefix of what a person types, the first page each.
    const QStringList typed = {"Ring Brown",
                               "meeting m\u00fcller",
                               "reunion hotel",
                               "francoise order",
                               "invoice",
                               "customer urgent call",
                               words[100] + " " + words[200],
                               words[7],
                               "zzz"};
    QStringList presses;
    for (const QString& t : typed)
        for (int n = 1; n <= t.size(); ++n)
            presses << t.left(n);
    int searchRows = 0;
    const Figures search = Measure(int(presses.size()) * 5, [&](int k) {
        HistoryFilter f;
        f.search = presses[k % presses.size()];
        f.limit = FirstPage;
        const Result<QList<HistoryEntry>, HistoryFailure> page = store->List(f);
        if (!page.ok())
            std::abort();
        searchRows += int(page.value().size());
    });

    // The first page, newest first, as the window opens with it.
    const Figures first = Measure(200, [&](int) {
        HistoryFilter f;
        f.limit = FirstPage;
        const Result<QList<HistoryEntry>, HistoryFailure> page = store->List(f);
        if (!page.ok() || page.value().size() != FirstPage)
            std::abort();
    });

    // The History window, over this history and over an empty one, the two in turns in a
    // random order so that both meet the same spells of other work on the machine.
    ClientState client;
    client.Settings = settings;
    HistoryStore empty;
    if (!empty.Open(env.scratch() + QStringLiteral("/empty.db")).ok()) {
        std::fprintf(stderr, "the empty history cannot be made\n");
        return 1;
    }
    // The view lays itself out on a timer and then paints: a few turns of the event loop
    // finish that work, so that none of it falls into the next measurement.
    const auto settle = [] {
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
    };
    const auto openWindow = [&](HistoryStore& over) {
        QElapsedTimer t;
        t.start();
        auto w = std::make_unique<HistoryWindow>(client, over);
        w->show();
        settle();  // laid out and painted
        const double s = double(t.nsecsElapsed()) / 1e9;
        if (&over == store && w->Model().rowCount() < FirstPage)
            std::abort();
        return s;
    };
    openWindow(*store), openWindow(empty);  // the fonts and styles loaded once, as by the start
    std::vector<double> opened, openedEmpty;
    std::bernoulli_distribution coin;
    while (opened.size() < 100 || openedEmpty.size() < 100) {
        const bool full = openedEmpty.size() >= 100 || (opened.size() < 100 && coin(random));
        (full ? opened : openedEmpty).push_back(openWindow(full ? *store : empty));
    }
    // Typing: each key press sets the search field's text as typing does, and the list is read
    // and laid out before the next one.
    HistoryWindow typingFull(client, *store), typingEmpty(client, empty);
    typingFull.show();
    typingEmpty.show();
    settle();
    QLineEdit* const fields[] = {typingFull.findChild<QLineEdit*>(QStringLiteral("SearchField")),
                                 typingEmpty.findChild<QLineEdit*>(QStringLiteral("SearchField"))};
    std::vector<double> typedFull, typedEmpty;
    QElapsedTimer keyClock;
    for (int round = 0; round < 5; ++round) {
        for (const QString& press : presses) {
            const bool fullFirst = coin(random);
            for (int k = 0; k < 2; ++k) {
                const bool full = (k == 0) == fullFirst;
                keyClock.start();
                fields[full ? 0 : 1]->setText(press);
                settle();
                (full ? typedFull : typedEmpty).push_back(double(keyClock.nsecsElapsed()) / 1e9);
            }
        }
    }
    const auto figures = [](std::vector<double> t) {
        std::sort(t.begin(), t.end());
        return Figures{t[t.size() / 2], t[std::min(t.size() - 1, t.size() * 99 / 100)], t.back()};
    };
    const Figures windowOpen = figures(opened), windowOpenEmpty = figures(openedEmpty);
    const Figures windowKey = figures(typedFull), windowKeyEmpty = figures(typedEmpty);

    // A fetch's addition for a received note: the journal followed once more with one new
    // entry (the entry written, the notes open looked at), and a fetch with nothing new.
    // The journal's own writes (each synced) are the fetch's work, outside the measured time.
    platform::RandomFile userList;  // no sends wait in this history's last entries
    std::vector<double> added;
    QElapsedTimer clock;
    for (int note = 0; note < 300; ++note) {
        NoteEntry e;
        e.noteNumber = int16_t(1 + note);
        e.record = Record(QStringLiteral("Brown"), QStringLiteral("SMITH"), Text(random, words));
        e.source = {1, QStringLiteral("SMIT0001.LMI"), int16_t(note % 50 + 1), int16_t(note % 50),
                    false};
        Journal::Add(e);
        clock.start();
        History::AfterFetch(settings, userList);
        added.push_back(double(clock.nsecsElapsed()) / 1e9);
        Journal::Remove(e.name);
        History::AfterFetch(settings, userList);  // closed, as the person does before the next
    }
    std::sort(added.begin(), added.end());
    const Figures received{added[added.size() / 2], added[added.size() * 99 / 100], added.back()};
    // A fetch that takes nothing: the log copied into the file when it has grown.
    const Figures nothingNew = Measure(300, [&](int) { History::AfterFetch(settings, userList); });
    // A note closed during the fetch that took it: entered closed once the closed entries are
    // looked through for it (no index holds them).
    std::vector<double> closedFirst;
    for (int note = 0; note < 100; ++note) {
        NoteEntry e;
        e.noteNumber = int16_t(1 + note);
        e.record = Record(QStringLiteral("Brown"), QStringLiteral("SMITH"), Text(random, words));
        e.source = {1, QStringLiteral("SMIT0001.LMI"), int16_t(note % 50 + 1), int16_t(1000 + note),
                    false};
        Journal::Add(e);
        Journal::Close(e.name);
        clock.start();
        History::AfterFetch(settings, userList);
        closedFirst.push_back(double(clock.nsecsElapsed()) / 1e9);
    }
    std::sort(closedFirst.begin(), closedFirst.end());
    const Figures closedUnfollowed{closedFirst[closedFirst.size() / 2],
                                   closedFirst[closedFirst.size() * 99 / 100], closedFirst.back()};
    History::FollowJournal(settings);  // the last notes closed

    sqlite3_finalize(byKey);
    sqlite3_close(db);
    // The log as a client leaves it: copied into the file by the fetches that took nothing,
    // cut back by the write after them.
    History::Close();
    const QString path = HostPath(History::DatabaseDosPath(), false);
    const double logMegabytes = double(QFileInfo(path + QStringLiteral("-wal")).size()) / 1e6;
    const double megabytes = double(QFileInfo(path).size()) / 1e6 + logMegabytes;

    std::printf("\n%d presses, %d rows found in all\n", int(presses.size()), searchRows);
    std::printf("baseline (one row by key): median %.1f us\n", baseline.median * 1e6);
    std::printf("search as typed:  median %.2f ms, p99 %.2f ms, worst %.2f ms (goal: p99 30 ms)\n",
                search.median * 1e3, search.p99 * 1e3, search.worst * 1e3);
    std::printf("first page:       median %.2f ms, p99 %.2f ms (goal: within 200 ms)\n",
                first.median * 1e3, first.p99 * 1e3);
    std::printf("received note:    median %.3f ms, p99 %.3f ms, worst %.3f ms (goal: 1 ms)\n",
                received.median * 1e3, received.p99 * 1e3, received.worst * 1e3);
    std::printf("closed unfollowed: median %.3f ms, p99 %.3f ms, worst %.3f ms\n",
                closedUnfollowed.median * 1e3, closedUnfollowed.p99 * 1e3,
                closedUnfollowed.worst * 1e3);
    std::printf("nothing new:      median %.3f ms, p99 %.3f ms, worst %.3f ms\n",
                nothingNew.median * 1e3, nothingNew.p99 * 1e3, nothingNew.worst * 1e3);
    std::printf("database:         %.1f MB, of it the log %.1f MB (goal: under 100 MB)\n",
                megabytes, logMegabytes);
    std::printf("History window opened: median %.2f ms, p99 %.2f ms (empty history: median %.2f "
                "ms) (goal: within 200 ms)\n",
                windowOpen.median * 1e3, windowOpen.p99 * 1e3, windowOpenEmpty.median * 1e3);
    std::printf("History window key:    median %.2f ms, p99 %.2f ms, worst %.2f ms (empty "
                "history: median %.2f ms, p99 %.2f ms) (goal: p99 30 ms)\n\n",
                windowKey.median * 1e3, windowKey.p99 * 1e3, windowKey.worst * 1e3,
                windowKeyEmpty.median * 1e3, windowKeyEmpty.p99 * 1e3);
    RatioReporter::PrintRatio("search p99", search.p99, baseline.median, "(30 ms)");
    RatioReporter::PrintRatio("first page", first.median, baseline.median, "(200 ms)");
    RatioReporter::PrintRatio("received note", received.median, baseline.median, "(1 ms)");
    RatioReporter::PrintRatio("closed unfollowed", closedUnfollowed.median, baseline.median,
                              "(a note closed before the history followed it)");
    RatioReporter::PrintRatio("window opened", windowOpen.median, windowOpenEmpty.median,
                              "(200 ms; baseline: an empty history)");
    RatioReporter::PrintRatio("window key", windowKey.median, windowKeyEmpty.median,
                              "(median; baseline: an empty history)");
    RatioReporter::PrintRatio("window key p99", windowKey.p99, windowKeyEmpty.p99,
                              "(30 ms; baseline: an empty history)");
    return 0;
}
