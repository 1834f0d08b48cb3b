/*
 * Brings a note up from its command line and holds the way the program ends. LoadNote parses the
 * tokens, prepares and shows the window, then starts the two topics a client can reach it by, and
 * last the wait that ends the note if no record comes.
 */
#include "viewer/NoteStart.h"

#include "viewer/Alarm.h"
#include "viewer/NoteKeeping.h"
#include "viewer/NotePlacement.h"
#include "viewer/NoteWait.h"
#include "viewer/ViewerMessages.h"
#include "viewer/vesk.h"

#include "common/Constants.h"
#include "common/ViewerContract.h"
#include "platform/Dde.h"
#include "platform/gui/EventSound.h"
#include "platform/RunError.h"
#include "platform/Ui.h"
#include "platform/gui/FormItems.h"
#include "ui_vesk.h"

#include <QCoreApplication>
#include <QLineEdit>

using namespace platform;

namespace {
std::function<void()>& exitOverride()
{
    // Empty means the real exit; as a function's static it is built at first use, whatever the
    // order of other statics.
    static std::function<void()> exit;
    return exit;
}

// Without a bus no client can reach the note; it stays open empty, as after a failed hand-off.
void StartDdeSource(vesk& note)
{
    // The poked record goes to the text box the item names.
    note.form()->sendtext->setObjectName(QLatin1String(ViewerContract::RecordItem));
    note.Dde = new DdeServer(QLatin1String(ViewerContract::Application),
                             QLatin1String(ViewerContract::WaitingTopic), FormItems(&note), &note);
    if (!note.Dde->Start())
        ShowViewerMessage(QStringLiteral("Error in DDE conversation") + CR
                          + Error(RunErr::DdeNoResponse));
}
}  // namespace

bool LoadNote(vesk& note, const QString& commandLine)
{
    if (commandLine.trimmed().isEmpty()) {
        Beep();
        ShowViewerMessage(QStringLiteral("Cannot start message by itself"));
        ExitProgram();
        // ExitProgram can return, since Qt's exit only asks the event loop to stop, so false tells
        // the caller not to go on.
        return false;
    }
    note.Tokens = ParseCommandLine(commandLine);
    PlaceNoteWindow(&note, note.Tokens.NoteNumber);
    // Done before the topics start, so that it cannot wipe an alarm restored from a journal entry
    // the client names.
    ResetAlarm(note);
    if (note.Tokens.BeepOnOpen)
        platform::PlayEventSound(QStringLiteral("message-new-instant"));
    if (note.Tokens.OpenNormal)
        note.show();
    else
        note.showMinimized();
    StartDdeSource(note);
    StartOwnTopic(note);
    AwaitRecord(note);
    return true;
}

void ExitProgram()
{
    if (exitOverride())
        exitOverride()();
    else
        QCoreApplication::exit(0);
}

void SetExitProgramForTests(std::function<void()> exit) { exitOverride() = std::move(exit); }
