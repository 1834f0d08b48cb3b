/*
 * Ends a viewer that gets no record. A timer and a watch on the starting program run the same
 * check, which asks recordShown at that moment, so a note that has its record lives on.
 */
#include "viewer/NoteWait.h"

#include "viewer/ProgramExit.h"

#include "platform/bus/Dde.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Program.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

// The client waits a link's time for each hand-off; three viewers start ahead of theirs.
int RecordWaitMs() { return std::max(NoteWaitMs, 6 * platform::DefaultLinkTimeoutMs()); }

void AwaitRecord(QObject* note, std::function<bool()> recordShown)
{
    // Captured by value, because both callbacks run after AwaitRecord has returned.
    auto endUnlessShown = [recordShown](const char* why) {
        if (recordShown())
            return;
        qCInfo(platform::LogHandoff).noquote()
            << "viewer" << QCoreApplication::applicationPid() << "got no note:" << why;
        ExitProgram();
    };
    // A link timeout of 10000 ms gives a wait of 60000 ms; 2000 ms gives NoteWaitMs, 30000.
    QTimer::singleShot(RecordWaitMs(), note,
                       [endUnlessShown] { endUnlessShown("its wait ran out"); });
    if (!platform::WhenStarterEnds(note, [endUnlessShown] { endUnlessShown("its starter ended"); }))
        qCWarning(platform::LogHandoff) << "the viewer cannot watch its starter; it waits"
                                        << RecordWaitMs() << "ms for its note";
}
