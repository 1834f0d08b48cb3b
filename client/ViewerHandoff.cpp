#include "client/ViewerHandoff.h"

#include "client/ErrorBoxes.h"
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
#include "platform/runtime/Ui.h"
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
    return settings.ProgramDir + QLatin1String(ViewerContract::ProgramFile);
}

// Shown at once, or kept in `later` for a caller that holds a record lock. Nothing waits for
// the box: a note offered again during a fetch must not hold the fetches off.
void Report(const ErrorBox& box, ErrorBoxes* later)
{
    if (later)
        later->append(box);
    else
        OpenErrorBox(box);
}

void ReportConversationError(const RunError& e, ErrorBoxes* later)
{
    qCWarning(LogHandoff).noquote() << "the note was not handed to a viewer:" << e.text();
    Report({QStringLiteral("Error in DDE conversation") + CR + e.text(), false}, later);
}

// Pokes each (item, text) in turn over one link to `topic`.
void PokeItems(const QString& topic, const QList<std::pair<QString, QString>>& items)
{
    DdeLink link;
    try {
        link.LinkTopic = ViewerContract::LinkTopic(topic);
        for (const auto& [item, text] : items) {
            link.LinkItem = item;
            link.SetLinkMode(LinkAutomatic);
            link.LinkPoke(text);
            link.SetLinkMode(LinkNone);
        }
    } catch (const RunError&) {
        try {
            link.SetLinkMode(LinkNone);
        } catch (const RunError&) {
        }
        throw;
    }
}

}  // namespace

int ViewerWaitMs() { return std::max(ViewerAnswerWaitMs, DefaultLinkTimeoutMs()); }

bool LaunchViewer(const ClientSettings& settings, int16_t number, StartedViewer& viewer,
                  ErrorBoxes* later)
{
    viewer = {};
    if (SessionEnd::Ending())
        return false;  // a note started now would only be ended with the session
    const QString program = ViewerProgram(settings);
    try {
        viewer = {Shell(ViewerCommandLine(settings, number), NormalWindowWithFocus), number, false};
        return true;
    } catch (const RunError& e) {
        qCWarning(LogHandoff).noquote() << "the viewer" << program << "did not start:" << e.text();
        Report({StartErrorText(e.number(), program), true}, later);
        return false;
    }
}

bool AwaitViewer(StartedViewer& viewer, ErrorBoxes* later)
{
    if (viewer.Ready())
        return true;
    if (!platform::WaitForTopic(ViewerApplication, ViewerContract::OwnTopic(viewer.pid), viewer.pid,
                                ViewerWaitMs())) {
        EndUnusedViewer(viewer);
        ReportConversationError(RunError(RunErr::DdeNoResponse), later);
        return false;
    }
    viewer.answering = true;
    return true;
}

bool StartViewer(const ClientSettings& settings, int16_t number, StartedViewer& viewer,
                 ErrorBoxes* later)
{
    return LaunchViewer(settings, number, viewer, later) && AwaitViewer(viewer, later);
}

Delivery DeliverToViewer(const StartedViewer& viewer, const QString& entryName,
                         const QString& record, ErrorBoxes* later)
{
    QList<std::pair<QString, QString>> items;
    if (!entryName.isEmpty())
        items.append({QString::fromLatin1(ViewerContract::JournalItem), entryName});
    items.append({RecordItem, record});
    try {
        PokeItems(ViewerContract::OwnTopic(viewer.pid), items);
        return Delivery::Shown;
    } catch (const RunError& e) {
        if (e.number() == RunErr::DdeRefused
            && e.detail().endsWith(QLatin1String(ViewerContract::NotTakenRefusal))) {
            qCInfo(LogHandoff).noquote()
                << "note" << entryName << "not shown:" << ViewerContract::NotTakenRefusal;
            return Delivery::NotTaken;
        }
        ReportConversationError(e, later);
        return Delivery::Failed;
    }
}

void EndUnusedViewer(StartedViewer& viewer)
{
    if (viewer.Started())
        platform::EndProgram(viewer.pid);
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

bool PokeRecord(const QString& record)
{
    try {
        PokeItems(WaitingTopic, {{RecordItem, record}});
        return true;
    } catch (const RunError& e) {
        ReportConversationError(e, nullptr);
        return false;
    }
}
