#include "client/StartClient.h"

#include "client/ErrorBoxes.h"
#include "client/HistoryFollow.h"
#include "client/JournalWatch.h"
#include "client/NoteDelivery.h"
#include "client/NoteTray.h"

#include "client/ClientState.h"
#include "client/Receiving.h"
#include "client/posend.h"
#include "common/Config.h"
#include "common/Constants.h"
#include "common/MessageStore.h"
#include "common/UserRecord.h"
#include "common/Utilities.h"
#include "history/ClientHistory.h"
#include "platform/gui/SessionEnd.h"
#include "platform/runtime/Program.h"
#include "platform/gui/Windows.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/Ui.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

using namespace platform;

StartOutcome StartClient(ClientState& state, SingleInstance& instance,
                         std::unique_ptr<posend>& window)
{
    if (instance.PrevInstance())
        return StartOutcome::OtherInstance;
    ReadUserNameArgument(state.Settings);
    if (const Result<void> read = ReadClientSettings(state); !read.ok()) {
        ShowClientFailure(read.error());
        return StartOutcome::Ended;
    }

    auto w = std::make_unique<posend>(state);
    if (!w->InitMainWindow())
        return StartOutcome::Ended;
    RaiseOnActivation(instance, w.get());
    instance.SetCommandHandler([window = QPointer<posend>(w.get())](const QString& command) {
        return window ? AnswerClientCommand(*window, command)
                      : QStringLiteral("the client is closing");
    });
    w->show();
    auto* journalWatch = new JournalWatch(w.get());
    new NoteTray(*w, *journalWatch);
    window = std::move(w);
    new HistoryFollow(state, *journalWatch, window.get());
    // The damaged notes' box waits for OK before any note is shown again.
    const JournalScan journal = Journal::Scan();
    if (const Result<void> read = NothingKeptAside(journal); !read.ok())
        ShowErrorBox(read.error());
    ReopenJournalNotes(state, journal, OpenErrorBox);
    History::FollowJournal(state.Settings);
    if (!SessionEnd::Ending())
        window->StartChecking();
    return StartOutcome::Running;
}

int RunClient(ClientState& state, SingleInstance& instance)
{
    // A signal or the desktop session's end ends every event loop, the start's boxes and waits
    // among them; the client then closes as its Exit does, once, here. The start runs inside
    // the main loop, so that an end during it is not lost.
    QObject::connect(&SessionEnd::Watch(), &SessionEnd::Ended, QCoreApplication::instance(),
                     [] { QCoreApplication::exit(0); });
    std::unique_ptr<posend> window;
    int status = 0;
    QTimer::singleShot(0, QCoreApplication::instance(), [&] {
        const StartOutcome outcome = StartClient(state, instance, window);
        if (outcome != StartOutcome::Running || SessionEnd::Ending()) {
            status = outcome == StartOutcome::Ended ? 1 : 0;
            QCoreApplication::exit(status);
        }
    });
    QCoreApplication::exec();
    if (window)
        window->EndClient();
    return status;
}

QString AnswerClientCommand(posend& w, const QString& command)
{
    if (command == QLatin1String(GetMessagesCommand)) {
        // The caller is answered first and the fetch runs from the event loop, as the menu
        // item's would: a message box of the fetch must not hold the caller's request.
        QTimer::singleShot(0, &w, [window = QPointer<posend>(&w)] {
            if (window)
                window->GetMessagesNow();
        });
        return QLatin1String(CommandAccepted);
    }
    return QStringLiteral("unknown command: ") + command;
}
