/*
 * Starts a viewer process, waits until it answers on a topic made from its process id, and pokes a
 * note to it over a DDE link. A StartedViewer carries the state between the steps: LaunchViewer
 * fills in the pid, AwaitViewer marks it answering or ends it, and DeliverToViewer addresses it by
 * that pid. RunErrors from the shell and the links are caught here and turned into results, so
 * callers test what is returned.
 */
#include "client/ViewerHandoff.h"

#include "common/Config.h"
#include "common/Constants.h"
#include "common/NoteJournal.h"
#include "common/Utilities.h"
#include "common/ViewerContract.h"
#include "platform/bus/Dde.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Program.h"
#include "platform/runtime/RunError.h"
#include "platform/bus/TopicWait.h"
#include "platform/gui/SessionEnd.h"

#include <algorithm>

using namespace platform;

namespace {

const QString ViewerApplication = QLatin1String(ViewerContract::Application);
const QString WaitingTopic = QLatin1String(ViewerContract::WaitingTopic);
const QString RecordItem = QLatin1String(ViewerContract::RecordItem);
constexpr int NormalWindowWithFocus = 1;
constexpr int LinkNone = 0;
constexpr int LinkAutomatic = 1;

QString ViewerProgram(const ClientSettings& settings)
{
    // The file name is appended as it is, so ProgramDir has to end in its separator.
    return settings.ProgramDir + QLatin1String(ViewerContract::ProgramFile);
}

Failure ConversationFailure(const RunError& e)
{
    qCWarning(LogHandoff).noquote() << "the note was not handed to a viewer:" << e.text();
    return Failure{QStringLiteral("Error in DDE conversation") + CR + e.text(), e.number()};
}

// Pokes each (item, text) in turn over one link to `topic`.
void PokeItems(const QString& topic, const QList<std::pair<QString, QString>>& items)
{
    DdeLink link;
    try {
        link.LinkTopic = ViewerContract::LinkTopic(topic);
        for (const auto& [item, text] : items) {
            // The item is set while the link is closed; the link then opens for this one poke and
            // closes again, so two items take two rounds, in list order.
            link.LinkItem = item;
            link.SetLinkMode(LinkAutomatic);
            link.LinkPoke(text);
            link.SetLinkMode(LinkNone);
        }
    } catch (const RunError&) {
        // Closing a broken link can fail too. That second error is dropped, so the caller gets the
        // one that stopped the poke.
        try {
            link.SetLinkMode(LinkNone);
        } catch (const RunError&) {
        }
        throw;
    }
}

}  // namespace

// With a link timeout of 5000 ms the wait is 5000; with 500 it is 2000.
int ViewerWaitMs() { return std::max(ViewerAnswerWaitMs, DefaultLinkTimeoutMs()); }

Result<void> LaunchViewer(const ClientSettings& settings, int16_t number, StartedViewer& viewer)
{
    // Emptied first, so a failed or skipped start leaves pid 0 and Started() false.
    viewer = {};
    if (SessionEnd::Ending())
        return {};  // a note started now would only be ended with the session
    const QString program = ViewerProgram(settings);
    try {
        viewer = {Shell(ViewerCommandLine(settings, number), NormalWindowWithFocus), number, false};
        return {};
    } catch (const RunError& e) {
        qCWarning(LogHandoff).noquote() << "the viewer" << program << "did not start:" << e.text();
        return Failure{.text = StartErrorText(e.number(), program),
                       .number = e.number(),
                       .beep = FailureBeep::Yes};
    }
}

Result<void> AwaitViewer(StartedViewer& viewer)
{
    if (viewer.Ready())
        return {};
    if (!platform::WaitForTopic(ViewerApplication, ViewerContract::OwnTopic(viewer.pid), viewer.pid,
                                ViewerWaitMs())) {
        // The silent viewer is ended and the struct emptied, so after a failure the caller has
        // nothing left to clean up.
        EndUnusedViewer(viewer);
        return ConversationFailure(RunError(RunErr::DdeNoResponse));
    }
    viewer.answering = true;
    return {};
}

Result<void> StartViewer(const ClientSettings& settings, int16_t number, StartedViewer& viewer)
{
    // A successful launch without a pid means the session is ending. It is passed on as success,
    // so callers must test Started() before delivering.
    if (const Result<void> launched = LaunchViewer(settings, number, viewer);
        !launched.ok() || !viewer.Started())
        return launched;
    return AwaitViewer(viewer);
}

Result<Delivery> DeliverToViewer(const StartedViewer& viewer, const QString& entryName,
                                 const QString& record)
{
    QList<std::pair<QString, QString>> items;
    // The entry name has to go ahead of the record; without a name the record is the only item.
    if (!entryName.isEmpty())
        items.append({QString::fromLatin1(ViewerContract::JournalItem), entryName});
    items.append({RecordItem, record});
    try {
        PokeItems(ViewerContract::OwnTopic(viewer.pid), items);
        return Delivery::Shown;
    } catch (const RunError& e) {
        // Both the error number and the end of its detail must match. A refusal with another text
        // counts as a failed conversation.
        if (e.number() == RunErr::DdeRefused
            && e.detail().endsWith(QLatin1String(ViewerContract::NotTakenRefusal))) {
            qCInfo(LogHandoff).noquote()
                << "note" << entryName << "not shown:" << ViewerContract::NotTakenRefusal;
            return Delivery::NotTaken;
        }
        return ConversationFailure(e);
    }
}

void EndUnusedViewer(StartedViewer& viewer)
{
    if (viewer.Started())
        platform::EndProgram(viewer.pid);
    // Emptying the struct makes a second call do nothing.
    viewer = {};
}

QString ViewerCommandLine(const ClientSettings& settings, int16_t noteNumber)
{
    using namespace ViewerContract;
    const QLatin1Char blank(' ');
    return ViewerProgram(settings) + blank + settings.ProgramDir + blank
           + QString::number(noteNumber) + blank
           + QLatin1String(settings.BeepOnReceipt ? BeepToken : SilentToken) + blank
           + QLatin1String(settings.DisplayOnReceipt ? NormalToken : MinimisedToken);
}

Result<void> PokeRecord(const QString& record)
{
    try {
        // No pid and no entry name are involved here, and a refusal is a plain failure.
        PokeItems(WaitingTopic, {{RecordItem, record}});
        return {};
    } catch (const RunError& e) {
        return ConversationFailure(e);
    }
}
