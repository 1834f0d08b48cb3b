#include "client/posend.h"
#include "ui_posend.h"

#include "client/AboutBox.h"
#include "client/Icons.h"
#include "client/OptionDialogs.h"
#include "client/Receiving.h"
#include "client/Sending.h"
#include "client/StartClient.h"
#include "client/StorableInput.h"
#include "client/ViewerHandoff.h"
#include "common/Config.h"
#include "common/Constants.h"
#include "common/MessageTypes.h"
#include "common/MessageStore.h"
#include "common/UserLiveness.h"
#include "common/Utilities.h"
#include "common/gui/WindowPlacement.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/Ui.h"

#include <QCloseEvent>
#include <QApplication>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

using namespace platform;

QString CurrentTypeCode = QStringLiteral("info");
QString ComposedRecord;
int16_t SelectedUser = 0;
bool StartFailed = false;

namespace {
constexpr int PollIntervalMs = 60000;
const QString MessageErrorTitle = QStringLiteral("Message Error");

// "19 December 2026": English month names whatever the desktop's language.
QString LongDate(const QDate& d)
{
    return QLocale::c().toString(d, QStringLiteral("dd MMMM yyyy"));
}
}

posend::posend(QWidget* parent)
    : QMainWindow(parent), messtimer(new QTimer(this)), ui(std::make_unique<Ui::posend>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setWindowIcon(ProgramIcon());
    ui->NewNote->setPicture(NewNotePicture());
    ui->PostBut->setPicture(PostPicture());
    ui->vantastbut->setPicture(VantaPicture());
    ui->NewDateTimeBut->setPicture(DateTimePicture());
    ui->tocombo->setPicture(DropDownPicture());
    AcceptOnlyStorable(ui->Frame1);
    // Pop-up menus are windows of their own and take no font from the form.
    for (QMenu* menu : ui->menubar->findChildren<QMenu*>())
        menu->setFont(ui->menubar->font());
    // Fixed border: the note area's size plus whatever the menu bar takes.
    adjustSize();
    setFixedSize(size());

    messtimer->setInterval(PollIntervalMs);
    messtimer->stop();
    connectControls();
}

posend::~posend() = default;

SSOption* posend::MessHeader(int index) const
{
    SSOption* const options[MessageTypeCount] = {ui->MessHeader_0, ui->MessHeader_1,
                                                 ui->MessHeader_2, ui->MessHeader_3,
                                                 ui->MessHeader_4};
    return index >= 0 && index < MessageTypeCount ? options[index] : nullptr;
}

void posend::MenuHelpSelectionClick(int index)
{
    if (index == 1)
        ShowAboutBox(this);
}

void posend::connectControls()
{
    for (int i = 0; i < MessageTypeCount; ++i)
        connect(MessHeader(i), &SSOption::Click, this, [this, i] { SetMessageType(*this, i); });

    auto newMessage = [this] { ClearStatus(*this); NewMessage(*this); };
    auto send = [this] { SendComposedMessage(*this); };
    auto dateTime = [this] { SetDateTimeFields(*this); };
    connect(ui->NewMess, &QAction::triggered, this, newMessage);
    connect(ui->NewNote, &QPushButton::clicked, this, newMessage);
    connect(ui->SendMess, &QAction::triggered, this, send);
    connect(ui->PostBut, &QPushButton::clicked, this, send);
    connect(ui->CurrDateTime, &QAction::triggered, this, dateTime);
    connect(ui->NewDateTimeBut, &QPushButton::clicked, this, dateTime);
    connect(ui->ActVanta, &QAction::triggered, this, [] { StartVanta(); });
    connect(ui->vantastbut, &QPushButton::clicked, this, [] { StartVanta(); });
    connect(ui->GetMessages, &QAction::triggered, this, [this] { GetMessagesNow(*this); });
    connect(ui->MessExit, &QAction::triggered, this, [this] { EndClient(*this); });

    connect(ui->RecMess, &QAction::triggered, this, [this] { ShowReceiptOptions(this); });
    connect(ui->ChkMess, &QAction::triggered, this, [this] { ShowCheckInterval(this); });
    connect(ui->PollNewUser, &QAction::triggered, this, [this] { PollNewUsers(*this); });
    connect(ui->HelpContents, &QAction::triggered, this,
            [this] { ShowHelpContents(this, ProgramDir + QStringLiteral("Message.hlp")); });
    connect(ui->Menu_HelpSelection_1, &QAction::triggered, this,
            [this] { MenuHelpSelectionClick(1); });

    connect(ui->tocombo, &QPushButton::clicked, this, [this] { ToggleReceiverList(*this); });
    // After a choice the person goes on with the From field; the focus left where the hidden
    // list was would fall on a toolbar button, and a typed Space would send.
    auto choose = [this] {
        ChooseReceiver(*this);
        if (ui->userlist->isHidden())
            ui->fromfield->setFocus(Qt::OtherFocusReason);
    };
    connect(ui->userlist, &QListWidget::itemClicked, this, choose);
    connect(ui->userlist, &QListWidget::itemActivated, this, choose);
    ui->tofield->installEventFilter(this);
    ui->tocombo->installEventFilter(this);
    ui->userlist->installEventFilter(this);

    connect(messtimer, &QTimer::timeout, this, [this] { MessTimerTick(*this); });
}

bool posend::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ui->tofield && e->type() == QEvent::MouseButtonRelease) {
        ToggleReceiverList(*this);
        return true;
    }
    if ((watched == ui->tocombo || watched == ui->userlist) && e->type() == QEvent::FocusOut) {
        // Focus passing between the button and its list is no leaving: the button's own
        // click decides then.
        QWidget* next = QApplication::focusWidget();
        if (next != ui->tocombo && next != ui->userlist)
            ui->userlist->hide();
    }
    return QMainWindow::eventFilter(watched, e);
}

void posend::closeEvent(QCloseEvent* e)
{
    CloseMainWindow(*this);
    e->accept();
}

void ClearStatus(posend& w)
{
    w.form()->statusPanel->setCaption(QString());
}

bool InitMainWindow(posend& w)
{
    UserInterface().SetMousePointer(Pointer::Hourglass);
    const QDateTime now = Now();
    w.form()->datepanel->setCaption(LongDate(now.date()));
    w.form()->clockpanel->setCaption(FormatTime(now.time()));
    CentreOnScreen(&w);
    UserInterface().SetMousePointer(Pointer::Hourglass);

    ViewerCounter = 0;
    MinutesSincePoll = 0;
    StartFailed = false;
    SelectedUser = 0;
    NewMessage(w);
    w.form()->userlist->hide();

    KnownUserCount = LoadKnownUsers();
    if (KnownUserCount < 0) {
        UserListFile.Close();
        UserInterface().SetMousePointer(Pointer::Default);
        return false;
    }
    ListedUserKeys = CountListedUsers();

    if (KnownUsers[0].recordNumber == -1) {
        ShowUnknownOwnUser();
        UserInterface().SetMousePointer(Pointer::Default);
        StartFailed = true;
        UserListFile.Close();
        return false;
    }
    HoldUserLiveness(ServerDir, KnownUsers[0].recordNumber);   // before the 4 it vouches for
    SetOwnStatus(UserInUse);
    FillReceiverList(w);
    w.messtimer->start();
    w.form()->UserIdPanel->setCaption(UserName);
    UserInterface().SetMousePointer(Pointer::Default);
    return true;
}

void CloseMainWindow(posend& w)
{
    if (w.closed_)
        return;
    w.closed_ = true;
    w.messtimer->stop();
    if (!StartFailed)
        SetOwnStatus(UserAssigned);
    ReleaseUserLiveness();
    UserListFile.Close();
}

void EndClient(posend& w)
{
    CloseMainWindow(w);
    w.close();
    QCoreApplication::quit();
}
