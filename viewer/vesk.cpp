#include "viewer/vesk.h"

#include "viewer/NotePdf.h"
#include "viewer/NotePlacement.h"
#include "viewer/NoteType.h"
#include "viewer/NoteWait.h"
#include "viewer/PictureFiles.h"
#include "viewer/ProgramExit.h"
#include "viewer/SetAlarmDiag.h"
#include "viewer/TypePictures.h"
#include "viewer/ViewerMessages.h"

#include "common/Constants.h"
#include "common/MessageTypes.h"
#include "common/ViewerContract.h"
#include "common/gui/NotePage.h"
#include "platform/runtime/Clock.h"
#include "platform/bus/Dde.h"
#include "platform/runtime/DesktopFolders.h"
#include "platform/bus/DesktopNotifications.h"
#include "platform/runtime/RunError.h"
#include "platform/runtime/Ui.h"
#include "platform/gui/EventSound.h"
#include "platform/gui/FormFonts.h"
#include "platform/gui/FormItems.h"
#include "platform/gui/Printer.h"
#include "platform/gui/SessionEnd.h"
#include "platform/gui/XWaylandPlacement.h"

#include "ui_vesk.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

using namespace platform;

namespace {

// The form's text box makes its document in the application's font: with the form's font as the
// application's until the form is made, the note looks up no font it does not show.
class FormFontWhileMade {
public:
    FormFontWhileMade() : application_(QApplication::font())
    {
        QApplication::setFont(NoteFormFont());
    }
    ~FormFontWhileMade() { QApplication::setFont(application_); }

private:
    const QFont application_;
};

const QString ProgramIconName = QStringLiteral("vantamsg");

platform::DesktopNotifications& Notifications()
{
    static auto* notifications = new platform::DesktopNotifications(QCoreApplication::instance());
    return *notifications;
}

// The own topic's items: the journal entry is taken before its poke is answered, so that the
// client learns of a refusal and pokes no record; a note that refused its entry refuses any
// record too.
class OwnTopicItems : public DdeFormItems {
public:
    OwnTopicItems(QWidget* note, std::function<bool(const QString&)> takeEntry,
                  std::function<bool()> notTaken)
        : form_(FormItems(note)), takeEntry_(std::move(takeEntry)), notTaken_(std::move(notTaken))
    {
    }
    bool Text(const QString& item, QString& text) const override { return form_->Text(item, text); }
    PokeResult Poke(const QString& item, const QString& text, QString& refusal) override
    {
        if (item == QLatin1String(ViewerContract::JournalItem)) {
            if (takeEntry_(text))
                return PokeResult::Set;
        } else if (!notTaken_()) {
            return form_->Poke(item, text, refusal);
        }
        refusal = QLatin1String(ViewerContract::NotTakenRefusal);
        return PokeResult::Refused;
    }

private:
    std::unique_ptr<DdeFormItems> form_;
    std::function<bool(const QString&)> takeEntry_;
    std::function<bool()> notTaken_;
};

}  // namespace

QFont NoteFormFont() { return platform::InstalledFont(QFont(QStringLiteral("MS Sans Serif"), 8)); }

vesk::vesk(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::vesk>())
{
    // The form's font is in place before its controls are made, as the text box lays out its
    // empty text while it is made: a family the system lacks would cost a search then.
    {
        const FormFontWhileMade formFont;
        setFont(NoteFormFont());
        ui->setupUi(this);
        platform::UseInstalledFamilies(this);
    }
    // The heading and the title are the program's own texts, all in their fonts: no fonts to
    // fall back on are looked up for them.
    for (QLabel* fixed : {ui->HeaderLabel, ui->Label2}) {
        QFont font = fixed->font();
        font.setStyleStrategy(QFont::NoFontMerging);
        fixed->setFont(font);
    }

    // Fixed single border, a minimise button, no maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    ui->Posthead->setPixmap(QPixmap::fromImage(DefaultNotePicture()));
    setWindowIcon(QIcon(QPixmap::fromImage(DefaultNoteIcon())));

    PostTimer = new QTimer(this);
    PostTimer->setObjectName(QStringLiteral("PostTimer"));
    PostTimer->setInterval(60000);

    connect(ui->endbut, &QPushButton::clicked, this, &vesk::CloseByPerson);
    connect(ui->PrintBut, &QPushButton::clicked, this, &vesk::PrintNote);
    connect(ui->SetAlBut, &QPushButton::clicked, this, &vesk::OpenAlarmDialog);
    connect(ui->sendtext, &QLineEdit::textChanged, this, &vesk::ShowRecord);
    connect(PostTimer, &QTimer::timeout, this, &vesk::AlarmTick);
}

vesk::~vesk() = default;

void vesk::closeEvent(QCloseEvent* event)
{
    event->accept();
    CloseByPerson();
}

// Start and end

bool vesk::Load(const QString& commandLine)
{
    if (commandLine.trimmed().isEmpty()) {
        Beep();
        ShowViewerMessage(QStringLiteral("Cannot start message by itself"));
        ExitProgram();
        return false;
    }
    tokens_ = ParseCommandLine(commandLine);
    PlaceNoteWindow(this, tokens_.NoteNumber);
    ResetAlarm();
    if (tokens_.BeepOnOpen)
        platform::PlayEventSound(QStringLiteral("message-new-instant"));
    if (tokens_.OpenNormal)
        show();
    else
        showMinimized();
    platform::KeepPlacedThroughXWayland(this);
    StartDdeSource();
    StartOwnTopic();
    AwaitRecord(this, [this] { return model_.RecordShown(); });
    return true;
}

// Without a bus no client can reach the note; it stays open empty, as after a failed hand-off.
void vesk::StartDdeSource()
{
    // The poked record goes to the text box the item names.
    ui->sendtext->setObjectName(QLatin1String(ViewerContract::RecordItem));
    dde_ = new DdeServer(QLatin1String(ViewerContract::Application),
                         QLatin1String(ViewerContract::WaitingTopic), FormItems(this), this);
    if (!dde_->Start())
        ShowViewerMessage(QStringLiteral("Error in DDE conversation") + CR
                          + Error(RunErr::DdeNoResponse));
}

void vesk::StartOwnTopic()
{
    ownDde_ =
        new DdeServer(QLatin1String(ViewerContract::Application),
                      ViewerContract::OwnTopic(QCoreApplication::applicationPid()),
                      std::make_unique<OwnTopicItems>(
                          this, [this](const QString& name) { return TakeJournalEntry(name); },
                          [this] { return model_.NotTaken(); }),
                      this);
    connect(ownDde_, &DdeServer::Poked, this, [this](const QString& item) {
        if (item == QLatin1String(ViewerContract::RaiseItem))
            Raise();
    });
    // Without a bus no client reaches the note at all; the "vesk" topic says so already.
    ownDde_->Start();
}

// False when the note must not be shown: it then refuses its record.
bool vesk::TakeJournalEntry(const QString& name)
{
    const Result<EntryTake> taken = model_.TakeEntry(name);
    if (!taken.ok()) {
        ReportAfterPoke(taken.error().text);
        return true;  // the note shows all the same
    }
    if (taken.value() == EntryTake::Refused)
        return false;
    FollowAlarmClock();
    return true;
}

// The person closed the note: its entry leaves the journal, not so when the session ends.
void vesk::CloseByPerson()
{
    if (const Result<void> removed = model_.RemoveEntry(platform::SessionEnd::Ending());
        !removed.ok())
        ShowViewerMessage(removed.error().text);
    model_.Release();
    ExitProgram();
}

// The record

// Shows the record that stands in `sendtext` (runs on every change of it): the DDE topic
// becomes "message" + note number, the heading, pictures and fields follow the record, the
// caption becomes "Message n - hh:mm", then `sendtext` is cleared. An empty `sendtext` changes
// nothing.
void vesk::ShowRecord()
{
    const QString record = ui->sendtext->text();
    if (record.isEmpty())
        return;
    const QString& number = tokens_.NoteNumber;
    if (dde_)
        dde_->SetTopic(ViewerContract::ShownTopic(number));
    QString caption = QStringLiteral("Message ") + number + QStringLiteral(" - ");
    setWindowTitle(caption);

    const ShownRecord shown = ReadRecord(record);
    const MessageFields& f = shown.fields;
    if (const MessageType* type = NoteTypeByCode(f.typeCode)) {
        SetHeading(*type);
        if (f.typeCode == QLatin1String("tele"))
            ui->takenlab->setVisible(true);
    }
    LoadTypePictures(f.typeCode);

    ui->ToField->setText(f.to);
    ui->FromField->setText(f.from);
    ui->InTel->setText(f.telephone);
    ui->inext->setText(f.extension);
    ui->DateField->setText(f.date);
    ui->TimeField->setText(f.time);
    ui->TakenField->setText(f.takenBy);
    ui->messbox->setPlainText(shown.text);
    // The box keeps its lines apart with LF only; the item gives the text as it arrived.
    if (dde_)
        dde_->SetItem(QLatin1String(ViewerContract::TextItem), shown.text);

    // The desktop's task list shows the window's caption, so this is the program's title too.
    // (An application display name would be appended to the title of every other window, the
    // message boxes among them.)
    caption += ui->TimeField->text().left(5);
    setWindowTitle(caption);

    ui->sendtext->clear();
    if (model_.RecordArrived())
        Announce(false);
}

void vesk::SetHeading(const MessageType& type)
{
    ui->HeaderLabel->setText(QString::fromLatin1(type.heading));
    QPalette palette = ui->HeaderLabel->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::WindowText, HeadingColour(type));
    ui->HeaderLabel->setPalette(palette);
}

// Loads the type's picture into `Posthead` and its icon as the window's icon; each one that
// cannot be loaded is reported with the picture's path (once the events run again, so that a
// poke is answered first) and the old one stays.
void vesk::LoadTypePictures(const QString& code)
{
    const QString& dir = tokens_.PictureDir;
    // A path longer than any file system takes comes only from a broken record; a box cannot
    // lay out a megabyte of it.
    constexpr qsizetype LongestShownPath = 260;
    QString path = dir + ViewerPictureName(code);
    if (path.size() > LongestShownPath)
        path = path.left(LongestShownPath) + QStringLiteral("...");
    const QString failure = QStringLiteral("Error loading Icon or Bitmap file") + CR + path;
    const QImage picture = ReadPicture(dir, ViewerPictureName(code));
    if (picture.isNull())
        ReportAfterPoke(failure);
    else
        ui->Posthead->setPixmap(QPixmap::fromImage(picture));
    const QImage icon = ReadPicture(dir, ViewerIconName(code));
    if (icon.isNull())
        ReportAfterPoke(failure);
    else
        setWindowIcon(QIcon(QPixmap::fromImage(icon)));
}

// Shown once the poke that brought the record has been answered: a box waiting for its OK inside
// the poke would hold the client (busy with its own locked user record) until its link times
// out, and it would take the delivered record for a failed one. The boxes come one after the
// other: the next one only once the person has closed the one before.
void vesk::ReportAfterPoke(const QString& text)
{
    waitingReports_ << text;
    if (waitingReports_.size() > 1 || showingReports_)
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            showingReports_ = true;
            while (!waitingReports_.isEmpty()) {
                ShowViewerMessage(waitingReports_.first());
                waitingReports_.removeFirst();
            }
            showingReports_ = false;
        },
        Qt::QueuedConnection);
}

// The desktop

void vesk::Raise()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

// A notification of the note (`alarm`: its alarm rang); its default action raises the note.
void vesk::Announce(bool alarm)
{
    if (!model_.Notify())
        return;
    const QString heading = ui->HeaderLabel->text();
    platform::DesktopNotice notice;
    const QString from = ui->FromField->text().trimmed();
    notice.summary = (alarm ? QStringLiteral("Alarm: ") : QString()) + heading
                     + (from.isEmpty() ? QString() : QStringLiteral(" from ") + from);
    notice.body = ui->messbox->toPlainText().section(QLatin1Char('\n'), 0, 0);
    notice.icon = ProgramIconName;
    const MessageType* urgent = MessageTypeByCode(QStringLiteral("urge"));
    notice.critical = urgent && heading == QLatin1String(urgent->heading);
    // Shown and counted as the client's, whose entry the person knows; no standard category
    // tells a reminder's ring from a message that arrived.
    notice.desktopEntry = ClientEntryIdInMenu();
    notice.category = alarm ? QStringLiteral("x-vantamsg.alarm") : QStringLiteral("im.received");
    QPointer<vesk> shown(this);
    Notifications().Notify(notice, [shown] {
        if (shown)
            shown->Raise();
    });
}

// Printing

// Prints the note as text lines on the default printer (the printer object of the platform).
// A printing error is reported with the run time's text; the rest of the note is not printed.
void vesk::PrintNote()
{
    const Ui::vesk& form = *ui;
    setCursor(Qt::WaitCursor);
    PrinterObject& p = Printer();
    try {
        p.NewLine();
        p.NewLine();
        NotePage page;
        page.heading = form.HeaderLabel->text();
        page.subheading = form.Label2->text();
        page.toLabel = form.tolab->text();
        page.to = form.ToField->text();
        page.fromLabel = form.fromlab->text();
        page.from = form.FromField->text();
        page.telLabel = form.tellab->text();
        page.tel = form.InTel->text();
        page.extLabel = form.extlab->text();
        page.ext = form.inext->text();
        page.dateLabel = form.datelab->text();
        page.date = form.DateField->text();
        page.timeLabel = form.timelab->text();
        page.time = form.TimeField->text();
        page.takenLabel = form.takenlab->text();
        page.taken = form.TakenField->text();
        page.messageLabel = form.messlab->text();
        page.message = form.messbox->toPlainText();
        PrintNotePage(p, page);
        p.EndDoc();
    } catch (const RunError& e) {
        p.KillDoc();
        unsetCursor();
        ShowViewerMessage(e.text());
        OfferNoteAsPdf(this, tokens_.NoteNumber);
        return;
    }
    unsetCursor();
}

// The alarm: armed from its settings when the alarm dialog closes, checked by the minute tick
// of `PostTimer`, its settings and ring state kept in the note's journal entry.

void vesk::ResetAlarm()
{
    model_.Alarm().Reset();
    PostTimer->stop();
}

// `SetAlBut`: the dialog over the note; Cancel arms the settings as they were.
void vesk::OpenAlarmDialog()
{
    PostTimer->stop();  // no ring while the settings change
    AlarmInfo settings = model_.Alarm().Settings();
    {
        SetAlarmDiag dialog(this, settings);
        dialog.exec();
        if (dialog.Accepted())
            settings = dialog.Alarm();
    }
    SetAlarm(settings);
}

void vesk::SetAlarm(const AlarmInfo& settings)
{
    model_.Alarm().Arm(settings);
    FollowAlarmClock();
    model_.KeepAlarm();
}

// The timer starts again from its full minute whenever the clock was armed or restored.
void vesk::FollowAlarmClock()
{
    if (model_.Alarm().Running())
        PostTimer->start();
    else
        PostTimer->stop();
}

void vesk::AlarmTick()
{
    if (model_.Alarm().Tick(Now().time()))
        RingAlarm();
    if (!model_.Alarm().Running())
        PostTimer->stop();
    model_.KeepAlarm();
}

void vesk::RingAlarm()
{
    const QString ring = QStringLiteral("alarm-clock-elapsed");
    platform::PlayEventSound(ring);
    platform::PlayEventSound(ring);
    Raise();
    Announce(true);
}
