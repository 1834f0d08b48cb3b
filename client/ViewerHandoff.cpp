#include "client/ViewerHandoff.h"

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

const QString MessageErrorTitle = QStringLiteral("Message Error");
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

// `stext` is watched: the window's events run during the hand-off and may close the window.
bool Poke(const QPointer<QLineEdit>& stext, const QString& record)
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
        MsgBox(QStringLiteral("Error in DDE conversation\r") + e.text(),
               MB::OK | MB::IconExclamation, MessageErrorTitle);
        return false;
    }
}

bool HandOff(const QPointer<QLineEdit>& stext, const QString& record)
{
    ViewerCounter = int16_t(ViewerCounter + 1);
    if (const auto& replaced = ReplacedHandoff())
        return replaced(record);
    try {
        Shell(ViewerCommandLine(ViewerCounter), NormalWindowWithFocus);
    } catch (const RunError& e) {
        qCWarning(LogHandoff).noquote() << "the viewer" << ViewerProgram() << "did not start:" << e.text();
        ShowStartErrorMessage(e.number(), ViewerProgram(), MessageErrorTitle);
        return false;
    }
    WaitForWaitingViewer();
    Poke(stext, record);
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

bool ShowMessageInViewer(posend& w, const QString& record) { return HandOff(HiddenText(w), record); }

bool PokeRecord(posend& w, const QString& record) { return Poke(HiddenText(w), record); }

bool ShowRecordInViewer(const QString& record) { return HandOff(nullptr, record); }

bool PokeRecordToViewer(const QString& record) { return Poke(nullptr, record); }

void SetViewerHandoffForTests(std::function<bool(const QString& record)> handoff)
{
    ReplacedHandoff() = std::move(handoff);
}
