#include "client/ViewerHandoff.h"

#include "client/ErrorBoxes.h"
#include "client/NoteDelivery.h"
#include "client/posend.h"
#include "common/Config.h"
#include "common/Constants.h"
#include "common/NoteJournal.h"
#include "common/Utilities.h"
#include "common/ViewerContract.h"
#include "platform/Dde.h"
#include "platform/Log.h"
#include "platform/Program.h"
#include "platform/RunError.h"
#include "platform/TopicWait.h"
#include "platform/Ui.h"
#include "ui_posend.h"

#include <QLineEdit>
#include <QPointer>

#include <algorithm>

using namespace platform;

int16_t ViewerCounter = 0;

namespace {

const QString ViewerApplication = QLatin1String(ViewerContract::Application);
const QString WaitingTopic = QLatin1String(ViewerContract::WaitingTopic);
const QString RecordItem = QLatin1String(ViewerContract::RecordItem);
constexpr int NormalWindowWithFocus = 1;
constexpr int LinkNone = 0;
constexpr int LinkAutomatic = 1;

std::function<bool(const QString&)>& ReplacedHandoff()
{
    static std::function<bool(const QString&)> handoff;
    return handoff;
}

QString ViewerProgram() { return ProgramDir + QLatin1String(ViewerContract::ProgramFile); }

// Shown at once, or kept in `later` for a caller that holds a record lock.
void Report(const ErrorBox& box, ErrorBoxes* later)
{
    if (later)
        later->append(box);
    else
        ShowErrorBox(box);
}

void ReportConversationError(const RunError& e, ErrorBoxes* later)
{
    qCWarning(LogHandoff).noquote() << "the note was not handed to a viewer:" << e.text();
    Report({QStringLiteral("Error in DDE conversation\r") + e.text(), false}, later);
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

} // namespace

int ViewerWaitMs() { return std::max(ViewerAnswerWaitMs, DefaultLinkTimeoutMs()); }

bool LaunchViewer(int16_t number, StartedViewer& viewer, ErrorBoxes* later)
{
    viewer = {};
    try {
        viewer = {Shell(ViewerCommandLine(number), NormalWindowWithFocus), number, false};
        return true;
    } catch (const RunError& e) {
        qCWarning(LogHandoff).noquote() << "the viewer" << ViewerProgram() << "did not start:" << e.text();
        Report({StartErrorText(e.number(), ViewerProgram()), true}, later);
        return false;
    }
}

bool AwaitViewer(StartedViewer& viewer, ErrorBoxes* later)
{
    if (viewer.Ready())
        return true;
    if (!platform::WaitForTopic(ViewerApplication, Journal::ViewerTopic(viewer.pid), viewer.pid,
                                ViewerWaitMs())) {
        EndUnusedViewer(viewer);
        ReportConversationError(RunError(RunErr::DdeNoResponse), later);
        return false;
    }
    viewer.answering = true;
    return true;
}

bool StartViewer(int16_t number, StartedViewer& viewer, ErrorBoxes* later)
{
    return LaunchViewer(number, viewer, later) && AwaitViewer(viewer, later);
}

bool DeliverToViewer(const StartedViewer& viewer, const QString& entryName, const QString& record,
                     ErrorBoxes* later)
{
    QList<std::pair<QString, QString>> items;
    if (!entryName.isEmpty())
        items.append({QString::fromLatin1(Journal::JournalItem), entryName});
    items.append({RecordItem, record});
    try {
        PokeItems(Journal::ViewerTopic(viewer.pid), items);
        return true;
    } catch (const RunError& e) {
        ReportConversationError(e, later);
        return false;
    }
}

void EndUnusedViewer(StartedViewer& viewer)
{
    if (viewer.Started())
        platform::EndProgram(viewer.pid);
    viewer = {};
}

QString ViewerCommandLine(int16_t noteNumber)
{
    return ViewerProgram() + QLatin1Char(' ') + ProgramDir + QLatin1Char(' ')
           + QString::number(noteNumber) + QLatin1Char(' ')
           + QLatin1String(BeepOnReceipt == True ? ViewerContract::BeepToken
                                                 : ViewerContract::SilentToken)
           + QLatin1Char(' ')
           + QLatin1String(DisplayOnReceipt == True ? ViewerContract::NormalToken
                                                    : ViewerContract::MinimisedToken);
}

bool ShowMessageInViewer(posend&, const QString& record) { return ShowRecordInViewer(record); }

bool ShowRecordInViewer(const QString& record)
{
    ViewerCounter = int16_t(ViewerCounter + 1);
    if (ViewerHandoffReplaced())
        return ReplacedDelivery(record);
    StartedViewer viewer;
    if (!StartViewer(ViewerCounter, viewer, nullptr))
        return false;
    NoteEntry entry = NewNoteEntry(viewer, record, NoteSource{});
    try {
        Journal::Add(entry);
    } catch (const RunError& e) {
        EndUnusedViewer(viewer);
        ShowErrorBox({JournalRefusedText(e), true});
        return false;
    }
    DeliverToViewer(viewer, entry.name, record, nullptr);
    return true;
}

// `stext` is watched: the window's events run during the hand-off and may close the window.
bool PokeRecord(posend& w, const QString& record)
{
    if (QPointer<QLineEdit> stext = w.form()->stext)
        stext->setText(record);
    return PokeRecordToViewer(record);
}

bool PokeRecordToViewer(const QString& record)
{
    try {
        PokeItems(WaitingTopic, {{RecordItem, record}});
        return true;
    } catch (const RunError& e) {
        ReportConversationError(e, nullptr);
        return false;
    }
}

void SetViewerHandoffForTests(std::function<bool(const QString& record)> handoff)
{
    ReplacedHandoff() = std::move(handoff);
}

bool ViewerHandoffReplaced() { return bool(ReplacedHandoff()); }

bool ReplacedDelivery(const QString& record) { return ReplacedHandoff()(record); }
