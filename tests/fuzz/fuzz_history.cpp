// The history database "C:\VANTAMSG\HISTORY\history.db" with any bytes in it, as the client
// opens it at a fetch (putting a damaged one aside and starting again) and as
// `kivora --history` reads and searches it.
#include "FuzzEnv.h"
#include "common/NoteJournal.h"
#include "history/ClientHistory.h"
#include "history/HistoryStore.h"

#include <QFile>
#include <cstdint>

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ClientSettings settings;
    static const bool ready = [] {
        FuzzSetUp();
        MkDir(QStringLiteral("C:\\VANTAMSG"));
        MkDir(QStringLiteral("C:\\VANTAMSG\\HISTORY"));
        settings.ProgramDir = QStringLiteral("C:\\VANTAMSG\\");
        NoteEntry note;
        note.noteNumber = 1;
        note.record = QStringLiteral("info@@SMITH@@Brown@@@@@@02-01-2027@@9:05@@@@Ring me@@");
        note.source = {1, QStringLiteral("SMIT0001.LMI"), 2, 1, false};
        Journal::Add(note);
        return true;
    }();
    (void)ready;
    History::Close();
    // The bytes alone: no companions from the last input, no damaged copies piling up.
    for (const QString& name : Dir(QStringLiteral("C:\\VANTAMSG\\HISTORY\\*")))
        Kill(QStringLiteral("C:\\VANTAMSG\\HISTORY\\") + name);
    FuzzWriteFile(History::DatabaseDosPath(), data, size);

    // The command line's reading: whatever it finds, a result, never a crash.
    {
        HistoryStore reader;
        if (History::OpenForReading(reader).ok()) {
            HistoryFilter filter;
            (void)reader.List(filter);
            filter.search = QStringLiteral("ring \"NEAR(");
            filter.direction = HistoryFilter::Direction::In;
            filter.limit = 5;
            (void)reader.List(filter);
        }
    }
    // The client's: a sound history afterwards, holding the open note.
    History::FollowJournal(settings);
    RandomFile none;
    History::AfterFetch(settings, none);
    History::RecordSent(settings, QStringLiteral("info@@JONES@@Smith@@@@@@@@@@@@Hi@@"),
                        {3, QStringLiteral("JONES"), QStringLiteral("JONE0003.LMI"), 1, 0});
    HistoryStore* store = History::LocalStore(settings).value_or(nullptr);
    if (!store)
        __builtin_trap();  // the damaged file is put aside and a new one started
    (void)store->List({});
    History::Close();
    (void)History::TakeDamageNotice();
    FuzzUi->clear();
    return 0;
}
