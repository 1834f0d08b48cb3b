#include "client/ViewerHandoff.h"

#include "client/ErrorBoxes.h"
#include "client/posend.h"
#include "common/Config.h"
#include "common/Constants.h"
#include "common/Utilities.h"
#include "platform/Log.h"
#include "platform/Dde.h"
#include "platform/Program.h"
#include "platform/RunError.h"
#include "platform/Ui.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

int16_t ViewerCounter = 0;

namespace {

const QString ViewerApplication = QStringLiteral("Lumeta");
const QString WaitingTopic = QStringLiteral("vesk");
const QString RecordItem = QStringLiteral("sendtext");
constexpr int NormalWindowWithFocus = 1;
constexpr int LinkNone = 0;
constexpr int LinkAutomatic = 1;
constexpr int AnswerPollMs = 20;

std::function<bool(const QString&)>& ReplacedHandoff()
{
    static std::function<bool(const QString&)> handoff;
    return handoff;
}

// The client end of the conversation: the link of posend's hidden text box.
DdeLink& TextLink()
{
    static DdeLink link;
    return link;
}

QString ViewerProgram() { return ProgramDir + QStringLiteral("lumeta.exe"); }

// The new process needs a moment to register its topic. The window's events run meanwhile,
// as they did in the single event-loop run this wait replaces.
void WaitForWaitingViewer()
{
    QCoreApplication::processEvents();
    if (DdeLink::TopicAnswers(ViewerApplication, WaitingTopic))
        return;
    QElapsedTimer waited;
    waited.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(AnswerPollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (DdeLink::TopicAnswers(ViewerApplication, WaitingTopic)
            || waited.elapsed() >= ViewerAnswerWaitMs)
            loop.quit();
    });
    poll.start();
    loop.exec();
}

// Shown at once, or kept in `later` for a caller that holds a record lock.
void Report(const ErrorBox& box, ErrorBoxes* later)
{
    if (later)
        later->append(box);
    else
        ShowErrorBox(box);
}

// `stext` is watched: the window's events run during the hand-off and may close the window.
bool Poke(const QPointer<QLineEdit>& stext, const QString& record, ErrorBoxes* later)
{
    DdeLink& link = TextLink();
    try {
        link.SetLinkMode(LinkNone);
        link.LinkTopic = ViewerApplication + QLatin1Char('|') + WaitingTopic;
        link.LinkItem = RecordItem;
        link.SetLinkMode(LinkAutomatic);
        if (stext)
            stext->setText(record);
        link.LinkPoke(record);
        link.SetLinkMode(LinkNone);
        return true;
    } catch (const RunError& e) {
        try {
            link.SetLinkMode(LinkNone);
        } catch (const RunError&) {
        }
        qCWarning(LogHandoff).noquote() << "the note was not handed to a viewer:" << e.text();
        Report({QStringLiteral("Error in DDE conversation\r") + e.text(), false}, later);
        return false;
    }
}

bool HandOff(const QPointer<QLineEdit>& stext, const QString& record, ErrorBoxes* later)
{
    ViewerCounter = int16_t(ViewerCounter + 1);
    if (const auto& replaced = ReplacedHandoff())
        return replaced(record);
    try {
        Shell(ViewerCommandLine(ViewerCounter), NormalWindowWithFocus);
    } catch (const RunError& e) {
        qCWarning(LogHandoff).noquote() << "the viewer" << ViewerProgram() << "did not start:" << e.text();
        Report({StartErrorText(e.number(), ViewerProgram()), true}, later);
        return false;
    }
    WaitForWaitingViewer();
    Poke(stext, record, later);
    return true;
}

QPointer<QLineEdit> HiddenText(posend& w)
{
    return w.findChild<QLineEdit*>(QStringLiteral("stext"));
}

} // namespace

QString ViewerCommandLine(int16_t noteNumber)
{
    return ViewerProgram() + QLatin1Char(' ') + ProgramDir + QLatin1Char(' ')
           + QString::number(noteNumber) + QLatin1Char(' ')
           + (BeepOnReceipt == True ? QLatin1Char('1') : QLatin1Char('0')) + QLatin1Char(' ')
           + (DisplayOnReceipt == True ? QLatin1Char('0') : QLatin1Char('1'));
}

bool ShowMessageInViewer(posend& w, const QString& record)
{
    return HandOff(HiddenText(w), record, nullptr);
}

bool ShowMessageInViewer(posend& w, const QString& record, ErrorBoxes& later)
{
    return HandOff(HiddenText(w), record, &later);
}

bool PokeRecord(posend& w, const QString& record) { return Poke(HiddenText(w), record, nullptr); }

bool ShowRecordInViewer(const QString& record) { return HandOff(nullptr, record, nullptr); }

bool PokeRecordToViewer(const QString& record) { return Poke(nullptr, record, nullptr); }

void SetViewerHandoffForTests(std::function<bool(const QString& record)> handoff)
{
    ReplacedHandoff() = std::move(handoff);
}
