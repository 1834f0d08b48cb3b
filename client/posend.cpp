/*
 * Runs the window where notes are composed and sent, and times the checks for incoming ones.
 * InitMainWindow loads the users, takes the own user's liveness and starts the minute timer;
 * StartChecking comes after it, and CloseMainWindow winds all this down once, guarded by closed_.
 * Sending gathers the form in ComposedFields, joins it to a record and passes it to a local viewer
 * or to SendToUser, as SelectedUser decides. That number indexes both KnownUsers and the rows of
 * userlist, so the two must keep the same order.
 */
#include "client/posend.h"
#include "ui_posend.h"

#include "client/AboutBox.h"
#include "client/ClientSettings.h"
#include "client/ClientState.h"
#include "client/ErrorBoxes.h"
#include "client/HistoryWindow.h"
#include "client/Icons.h"
#include "client/NoteDelivery.h"
#include "client/NoteTray.h"
#include "client/OptChkMess.h"
#include "client/OptRepMess.h"
#include "client/QuickCheck.h"
#include "client/Receiving.h"
#include "client/Delivery.h"
#include "client/StorableInput.h"
#include "client/ViewerHandoff.h"
#include "common/Config.h"
#include "common/Constants.h"
#include "common/MessageTypes.h"
#include "common/MessageStore.h"
#include "common/UserLiveness.h"
#include "common/Utilities.h"
#include "history/ClientHistory.h"
#include "common/gui/WindowPlacement.h"
#include "platform/runtime/Clock.h"
#include "platform/drives/DosPath.h"
#include "platform/files/Files.h"
#include "platform/runtime/Program.h"
#include "platform/runtime/RunError.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/Ui.h"
#include "platform/gui/FormFonts.h"
#include "platform/gui/Help.h"
#include "platform/gui/ThreeD.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QApplication>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QTimer>

using namespace platform;

namespace {
constexpr int PollIntervalMs = 60000;
const QString DeletedMark = QStringLiteral("(DEL)");
constexpr int TelephoneType = 1;

// "19 December 2026": English month names whatever the desktop's language.
QString LongDate(const QDate& d)
{
    // The day has two digits: 5 March 2026 gives "05 March 2026".
    return QLocale::c().toString(d, QStringLiteral("dd MMMM yyyy"));
}
}

// quickcheck is declared ahead of state_ and so is built before it; that is why it takes the
// constructor's parameter and not the member.
posend::posend(ClientState& state, QWidget* parent)
    : QMainWindow(parent), messtimer(new QTimer(this)),
      quickcheck(new QuickCheck(
          state, [this] { FetchMessages(); }, this)),
      state_(state), ui(std::make_unique<Ui::posend>())
{
    ui->setupUi(this);
    platform::UseInstalledFamilies(this);
    // The maximise button is left out, since the size is fixed below.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setWindowIcon(ProgramIcon());
    ui->NewNote->setPicture(NewNotePicture());
    ui->PostBut->setPicture(PostPicture());
    ui->vantastbut->setPicture(VantaPicture());
    ui->NewDateTimeBut->setPicture(DateTimePicture());
    ui->tocombo->setPicture(DropDownPicture());
    // Has to follow setupUi, which creates the line edits that this call looks for.
    AcceptOnlyStorable(ui->Frame1);
    // Pop-up menus are windows of their own and take no font from the form.
    for (QMenu* menu : ui->menubar->findChildren<QMenu*>())
        menu->setFont(ui->menubar->font());
    // Fixed border: the note area's size plus whatever the menu bar takes.
    adjustSize();
    setFixedSize(size());

    messtimer->setInterval(PollIntervalMs);
    // The timer stays off until InitMainWindow has loaded the user list, because its ticks work on
    // that state.
    messtimer->stop();
    connectControls();
}

posend::~posend() = default;

// The position in the array is the type number. Callers use the result without a null test, so
// they must stay within 0 to MessageTypeCount - 1.
SSOption* posend::MessHeader(int index) const
{
    SSOption* const options[MessageTypeCount] = {
        ui->MessHeader_0, ui->MessHeader_1, ui->MessHeader_2, ui->MessHeader_3, ui->MessHeader_4};
    return index >= 0 && index < MessageTypeCount ? options[index] : nullptr;
}

QStringList posend::ShownFieldNames() const
{
    // Eight labels after the type code give nine names, in the order in which ComposedFields fills
    // its nine fields. A new field needs its place in both.
    const QLabel* const labels[] = {ui->tolabel,   ui->fromlabel, ui->tellabel,   ui->extlabel,
                                    ui->Datelabel, ui->timelabel, ui->takenlabel, ui->messlabel};
    QStringList names{QString::fromLatin1(MessageFieldNames[0])};
    for (const QLabel* label : labels)
        names << LabelName(label->text());
    return names;
}

void posend::MenuHelpSelectionClick(int index)
{
    if (index == 1)
        ShowAboutBox(this);
}

void posend::connectControls()
{
    // The number is captured by value, so each option keeps its own: a click on MessHeader_2 calls
    // SetMessageType(2).
    for (int i = 0; i < MessageTypeCount; ++i)
        connect(MessHeader(i), &SSOption::Click, this, [this, i] { SetMessageType(i); });

    // The status is cleared here and not in NewMessage, which InitMainWindow also calls.
    auto newMessage = [this] {
        ClearStatus();
        NewMessage();
    };
    auto send = [this] { SendComposedMessage(); };
    auto dateTime = [this] { SetDateTimeFields(); };
    auto vanta = [this] { StartVanta(); };
    connect(ui->NewMess, &QAction::triggered, this, newMessage);
    connect(ui->NewNote, &QPushButton::clicked, this, newMessage);
    connect(ui->SendMess, &QAction::triggered, this, send);
    connect(ui->PostBut, &QPushButton::clicked, this, send);
    connect(ui->CurrDateTime, &QAction::triggered, this, dateTime);
    connect(ui->NewDateTimeBut, &QPushButton::clicked, this, dateTime);
    connect(ui->ActVanta, &QAction::triggered, this, vanta);
    connect(ui->vantastbut, &QPushButton::clicked, this, vanta);
    connect(ui->GetMessages, &QAction::triggered, this, [this] { GetMessagesNow(); });
    connect(ui->ShowAllNotes, &QAction::triggered, this, [] { RaiseAllNotes(); });
    connect(ui->MessHistory, &QAction::triggered, this, [this] { ShowHistory(); });
    connect(ui->MessExit, &QAction::triggered, this, [this] { EndClient(); });

    // A modal dialog runs an event loop of its own until it closes. Opened from the event loop
    // rather than inside the item's trigger, a screen reader that chose the item gets its answer
    // at once, not when the dialog has closed (Qt answers a menu item's action only after it).
    connect(
        ui->RecMess, &QAction::triggered, this,
        [this] { ShowReceiptOptions(this, state_.Settings); }, Qt::QueuedConnection);
    connect(
        ui->ChkMess, &QAction::triggered, this,
        [this] { ShowCheckInterval(this, state_.Settings); }, Qt::QueuedConnection);
    connect(ui->PollNewUser, &QAction::triggered, this, [this] { PollNewUsers(); });
    connect(ui->HelpContents, &QAction::triggered, this, [this] {
        WinHelp(this, state_.Settings.ProgramDir + QStringLiteral("Message.hlp"), HelpCmd::Contents,
                0);
    });
    connect(
        ui->Menu_HelpSelection_1, &QAction::triggered, this, [this] { MenuHelpSelectionClick(1); },
        Qt::QueuedConnection);

    connect(ui->tocombo, &QPushButton::clicked, this, [this] { ToggleReceiverList(); });
    // After a choice the person goes on with the From field; the focus left where the hidden
    // list was would fall on a toolbar button, and a typed Space would send.
    auto choose = [this] {
        ChooseReceiver();
        // ChooseReceiver hides the list only when it accepts the row. If the list is still open
        // the row was refused, and the focus stays there for another choice.
        if (ui->userlist->isHidden())
            ui->fromfield->setFocus(Qt::OtherFocusReason);
    };
    // Where the desktop activates items on a single click, both signals arrive and choose runs
    // twice; the second run sets the same receiver again.
    connect(ui->userlist, &QAbstractItemView::clicked, this, choose);
    connect(ui->userlist, &QAbstractItemView::activated, this, choose);
    // Without these filters eventFilter never sees the three controls' events.
    ui->tofield->installEventFilter(this);
    ui->tocombo->installEventFilter(this);
    ui->userlist->installEventFilter(this);

    connect(messtimer, &QTimer::timeout, this, [this] { MessTimerTick(); });
}

bool posend::eventFilter(QObject* watched, QEvent* e)
{
    // Escape takes back the open list and nothing else; the focus stays with its button.
    if ((watched == ui->userlist || watched == ui->tocombo) && e->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape && ui->userlist->isVisibleTo(this)) {
        // The focus moves before the list is hidden, because Qt hands the focus of a widget being
        // hidden to another one of its own choice.
        ui->tocombo->setFocus(Qt::OtherFocusReason);
        ui->userlist->hide();
        return true;
    }
    if (watched == ui->tofield && e->type() == QEvent::MouseButtonRelease) {
        ToggleReceiverList();
        return true;
    }
    if ((watched == ui->tocombo || watched == ui->userlist) && e->type() == QEvent::FocusOut) {
        // Focus passing between the button and its list is no leaving: the button's own
        // click decides then.
        QWidget* next = QApplication::focusWidget();
        // Example: a click on the button while the list has the focus moves the focus to the
        // button first. Hiding the list at that point would make the click's toggle open it again.
        if (next != ui->tocombo && next != ui->userlist)
            ui->userlist->hide();
    }
    return QMainWindow::eventFilter(watched, e);
}

void posend::closeEvent(QCloseEvent* e)
{
    CloseMainWindow();
    e->accept();
}

void posend::ClearStatus() { ui->statusPanel->setCaption(QString()); }

bool posend::InitMainWindow()
{
    UserInterface().SetMousePointer(Pointer::Hourglass);
    const QDateTime now = Now();
    ui->datepanel->setCaption(LongDate(now.date()));
    ui->clockpanel->setCaption(FormatTime(now.time()));
    CentreOnScreen(this);
    UserInterface().SetMousePointer(Pointer::Hourglass);

    state_.ViewerCounter = 0;
    state_.MinutesSincePoll = 0;
    StartFailed = false;
    SelectedUser = 0;
    NewMessage();
    ui->userlist->hide();

    // Two different ends meet here. A failed load shows its own error; a load that succeeded
    // without finding the own user sets StartFailed and shows the text from UnknownOwnUser.
    const Result<UserListLoad> loaded = LoadClientUserList(state_);
    if (!loaded.ok() || loaded.value() != UserListLoad::Loaded) {
        StartFailed = loaded.ok();
        ShowClientFailure(loaded.ok() ? UnknownOwnUser(state_) : loaded.error());
        UserInterface().SetMousePointer(Pointer::Default);
        return false;
    }
    const ClientSettings& settings = state_.Settings;
    KnownUserList& users = state_.Users;
    CountListedUsersAtStart(state_);
    // Before the 4 it vouches for. A user signed on at another workstation keeps that client:
    // a second one would fetch the messages away from the screen the person is at.
    if (HoldUserLiveness(state_.OwnLiveness, settings.ServerDir, users.KnownUsers[0].recordNumber)
        == Liveness::SignedOnElsewhere) {
        // Keeps CloseMainWindow from resetting the user's status, which belongs to the client
        // running at the other workstation.
        StartFailed = true;
        users.UserListFile.Close();
        UserInterface().SetMousePointer(Pointer::Default);
        ShowErrorBox(Failure{.text = QStringLiteral("User ") + users.KnownUsers[0].trimmedName()
                                     + QStringLiteral(" is signed on at another workstation"),
                             .beep = FailureBeep::Yes});
        return false;
    }
    // From here on the status is this client's to reset, which CloseMainWindow does while
    // StartFailed is false.
    SetOwnStatus(users, settings.MaxRetries, UserInUse);
    // Needs the loaded table, and runs once per window: it appends rows without clearing the list.
    FillReceiverList();
    messtimer->start();
    ui->UserIdPanel->setCaption(settings.UserName);
    UserInterface().SetMousePointer(Pointer::Default);
    return true;
}

void posend::StartChecking()
{
    if (closed_)
        return;
    // The zero timer below fires only when the event loop gets control. The window may have closed
    // by then, hence the second test of closed_.
    quickcheck->Start();
    // Notes that waited while the client was off come at once, not at the first tick.
    QTimer::singleShot(0, this, [this] {
        if (!closed_)
            quickcheck->FetchNow();
    });
}

void posend::CloseMainWindow()
{
    if (closed_)
        return;
    // Set before the steps below, so that a call arriving while they run returns at once.
    closed_ = true;
    // The client ends with its main window: no History window stays open without it.
    if (history_)
        history_->close();
    // Both sources of fetches stop before the user list file is closed, so no later tick works on
    // a closed list.
    messtimer->stop();
    quickcheck->Stop();
    if (!StartFailed)
        SetOwnStatus(state_.Users, state_.Settings.MaxRetries, UserAssigned);
    // Released only after the status is written. The other way round, a client starting elsewhere
    // could take the user and mark it in use, and this client would then overwrite that mark.
    state_.OwnLiveness.Unlock();
    state_.Users.UserListFile.Close();
}

void posend::EndClient()
{
    // close() leads back here through closeEvent, where closed_ turns the second call into
    // nothing.
    CloseMainWindow();
    close();
    QCoreApplication::quit();
}

void posend::LoadTypePicture(const QString& file)
{
    const QString path = state_.Settings.ProgramDir + file;
    QPixmap picture;
    bool loaded = false;
    try {
        // The file's suffix is passed as the image format, "bmp" for a name ending in .bmp. A file
        // that cannot be read throws and one that cannot be decoded returns false; both leave
        // loaded false and end in the same box.
        loaded = picture.loadFromData(ReadWholeFile(path),
                                      QFileInfo(path).suffix().toLatin1().constData());
    } catch (const RunError&) {
    }
    if (loaded) {
        ui->PostHead->setPixmap(picture);
    } else {
        // The previous type's picture must not stay above a note of another type.
        ui->PostHead->clear();
        ShowErrorBox(Failure{QStringLiteral("Error loading header Bitmap file") + CR + path});
    }
}

void posend::SetMessageType(int index)
{
    const MessageType& type = MessageTypeByNumber(index);
    ui->HeaderLabel->setText(QString::fromLatin1(type.heading));
    // The colour is padded to six hex digits: the value 255 becomes "#0000ff", where a bare "#ff"
    // would not be a valid colour.
    ui->HeaderLabel->setStyleSheet(
        QStringLiteral("color: #%1;").arg(QBColorRgb(type.colour), 6, 16, QLatin1Char('0')));
    CurrentTypeCode = QString::fromLatin1(type.code);
    const bool telephone = type.number == TelephoneType;
    // Only type 1 shows the taken-by pair. Hiding does not empty the field, so a name typed there
    // is back when the telephone type is chosen again.
    ui->takenlabel->setVisible(telephone);
    ui->takenfield->setVisible(telephone);
    LoadTypePicture(QString::fromLatin1(type.picture));
}

void posend::NewMessage()
{
    SetMessageType(0);
    {
        // Selecting the option would run its Click (SetMessageType) a second time.
        QSignalBlocker quiet(MessHeader(0));
        MessHeader(0)->setValue(true);
    }
    // Comes after SetMessageType, which has just set the code from the table, so a new note starts
    // as "info" whatever entry 0 holds.
    CurrentTypeCode = QStringLiteral("info");
    // SelectedUser keeps its number, but SendComposedMessage refuses to send while the To field is
    // empty.
    ui->tofield->clear();
    ui->fromfield->clear();
    ui->intel->clear();
    ui->inext->clear();
    SetDateTimeFields();
    ui->takenfield->clear();
    ui->messbox->clear();
}

void posend::SetDateTimeFields()
{
    // One reading of the clock serves both fields. With two, a note begun at midnight could pair
    // the old date with the new day's time.
    const QDateTime now = Now();
    ui->datefield->setText(FormatDate(now.date()));
    ui->timefield->setText(FormatTime(now.time()));
}

MessageFields posend::ComposedFields() const
{
    MessageFields f;
    f.typeCode = CurrentTypeCode;
    f.to = ui->tofield->text();
    f.from = ui->fromfield->text();
    f.telephone = ui->intel->text();
    f.extension = ui->inext->text();
    f.date = ui->datefield->text();
    f.time = ui->timefield->text();
    f.takenBy = ui->takenfield->text();
    // The box separates lines with LF alone: "a", LF, "b" becomes "a", CR, LF, "b" in the record.
    f.text = WithRecordLineBreaks(ui->messbox->toPlainText());
    return f;
}

void posend::FillReceiverList()
{
    const KnownUserList& users = state_.Users;
    // The names as the table holds them: the list shares their texts.
    QStringList names;
    names.reserve(users.KnownUserCount + 1);
    // KnownUserCount is the last index, not the number of entries: a count of 3 gives four rows, 0
    // to 3, with the own user in row 0.
    for (int k = 0; k <= users.KnownUserCount; ++k)
        names << users.KnownUsers[k].name;
    ui->userlist->addItems(names);
}

void posend::ToggleReceiverList()
{
    ClearStatus();
    QWidget* list = ui->userlist;
    // isVisibleTo asks for the list's own state within this window, so the answer holds even while
    // the window itself is not on the screen.
    if (list->isVisibleTo(this)) {
        list->hide();
    } else {
        list->show();
        list->raise();
        // The list needs the focus for the keyboard, and because losing it is what closes the list
        // in eventFilter.
        list->setFocus();
    }
}

void posend::ChooseReceiver()
{
    const int row = ui->userlist->currentRow();
    if (row < 0)
        return;
    const QString line = ui->userlist->text(row);
    // A row marked as deleted only beeps: the list stays open and the earlier receiver stays
    // chosen.
    if (line.startsWith(DeletedMark)) {
        Beep();
        return;
    }
    ui->userlist->hide();
    // The row number is stored as the KnownUsers index, and the To field is set along with it so
    // that the name shown and the user addressed agree.
    SelectedUser = int16_t(row);
    ui->tofield->setText(line);
}

void posend::SendComposedMessage()
{
    ClearStatus();
    const QString receiver = ui->tofield->text();
    if (receiver.isEmpty()) {
        ShowErrorBox(Failure{QStringLiteral("No receiver name selected")});
        return;
    }
    const MessageFields composed = ComposedFields();
    // Tested before the join, so fields that fail never become a record; the form keeps what was
    // typed for correction.
    if (const Result<void> kept = FieldsKeepTheirPlaces(composed, ShownFieldNames()); !kept.ok()) {
        ShowErrorBox(kept.error());
        return;
    }
    const QString ComposedRecord = JoinMessageRecord(composed);
    // A note to the own user goes straight to a viewer on this machine. It is not sent, gets no
    // entry through RecordSent, and leaves the status panel empty.
    if (SelectedUser == 0) {
        // As every hand-off's failure, its box is opened without waiting for OK.
        if (const Result<void> shown = ShowMessageInViewer(state_, ComposedRecord); !shown.ok())
            OpenErrorBox(shown.error());
        return;
    }
    const Result<DeliveredTo, SendFailure> sent = SendToUser(state_, SelectedUser, ComposedRecord);
    if (!sent.ok())
        ShowErrorBoxes(sent.error().messages);
    ui->statusPanel->setCaption(
        (sent.ok() ? QStringLiteral("Message Sent - ") : QStringLiteral("Send Error - "))
        + receiver);
    // Only a successful send is recorded, with the very record that was sent and the delivery
    // result SendToUser returned.
    if (sent.ok())
        History::RecordSent(state_.Settings, ComposedRecord, sent.value());
    // The row is marked rather than removed, so the rows after it still match KnownUsers. "ANNA"
    // becomes "(DEL)ANNA", which ChooseReceiver refuses, and the emptied To field forces a new
    // choice.
    if (!sent.ok() && sent.error().receiverGone) {
        ui->userlist->setText(SelectedUser, DeletedMark + ui->userlist->text(SelectedUser));
        ui->tofield->clear();
    }
}

void posend::MessTimerTick()
{
    ui->clockpanel->setCaption(FormatTime(Now().time()));
    // Each tick counts as one minute, so PollIntervalMs cannot change without changing the meaning
    // of that count. The fetch is passed as a callback, for CountPollMinute to run when it is due.
    CountPollMinute(state_, [this] { quickcheck->Fetch(); });
}

void posend::FetchMessages() { FetchToJournal(state_, OpenErrorBox); }

// The :: reaches the free function, which this member's own name would otherwise hide.
void posend::GetMessagesNow() { ::GetMessagesNow(state_, OpenErrorBox); }

void posend::ShowOpenNoteCount(int count) { ui->ShowAllNotes->setText(ShowAllNotesText(count)); }

void posend::PollNewUsers()
{
    const Result<void> polled =
        PollNewUsersWith(state_, [this](const QString& line) { ui->userlist->addItem(line); });
    if (!polled.ok())
        ShowErrorBox(polled.error());
}

void posend::ShowHistory()
{
    // The QPointer turns null when the window is destroyed, so it never leads to a dead one.
    // showNormal comes first because raising alone would not restore a minimised window.
    if (history_) {
        history_->showNormal();
        history_->raise();
        history_->activateWindow();
        return;
    }
    history_ = OpenHistoryWindow(state_, this);
}

void posend::StartVanta()
{
    const QString program = state_.Settings.ProgramDir + state_.Settings.VantaProgram;
    try {
        // The user's name follows the program as its argument. When the start throws, the message
        // names the program's path alone.
        Shell(program + QLatin1Char(' ') + state_.Users.OwnUserTemplate.name, 1);
        QCoreApplication::processEvents();
    } catch (const RunError& e) {
        ShowStartErrorMessage(e.number(), program, MessageErrorTitle);
    }
}
