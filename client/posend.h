#pragma once
// The client's main window: the message types, the note form, toolbar, menu and status bar.
// It owns the composing state; sending, fetching and the hand-off are plain routines over the
// client's state (Sending.h, Receiving.h, ViewerHandoff.h) that it calls with what they need.
#include "common/MessageRecord.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace Ui {
class posend;
}
class HistoryWindow;
class QTimer;
class QuickCheck;
namespace platform {
class SSOption;
}
struct ClientState;

class posend : public QMainWindow {
    Q_OBJECT
public:
    explicit posend(ClientState& state, QWidget* parent = nullptr);
    ~posend() override;

    QTimer* messtimer;       // 60 000 ms, enabled at the end of the load
    QuickCheck* quickcheck;  // between the ticks, started with messtimer

    // The composing state.
    QString CurrentTypeCode = QStringLiteral("info");
    int16_t SelectedUser = 0;  // index in KnownUsers and in userlist; 0 = the own user
    bool StartFailed = false;  // the own user was not found at load, or is signed on elsewhere

    ClientState& state() const { return state_; }

    void MenuHelpSelectionClick(int index);  // the Help menu's item array; only 1 exists

    // Load: false when the client must end (the user list failed, or the own user is missing);
    // the user list file is then closed again.
    bool InitMainWindow();
    // The quick check and a fetch right away, once the journal's notes are open again: a fetch
    // inside the start's boxes and waits would number and offer notes beside them.
    void StartChecking();
    // Close: resets the own status (unless the start failed) and closes the user list; once only.
    void CloseMainWindow();
    // Menu Exit: closes the window as above and ends the program.
    void EndClient();
    void ClearStatus();

    void NewMessage();
    void SetMessageType(int index);  // Click of MessHeader(index)
    void SetDateTimeFields();
    // The composing fields as the record's fields (line breaks of the text as CR LF).
    MessageFields ComposedFields() const;
    void FillReceiverList();
    void ToggleReceiverList();
    void ChooseReceiver();
    void SendComposedMessage();
    void StartVanta();  // the sibling product for the own user

    void MessTimerTick();  // messtimer's Timer event
    void FetchMessages();
    void GetMessagesNow();  // menu Get Messages
    // The Message menu's Show All Notes names the open notes' count: desktops without a tray
    // show it nowhere else.
    void ShowOpenNoteCount(int count);
    void PollNewUsers();
    // Message menu History... and the tray's: the History window, or the one open raised.
    void ShowHistory();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    platform::SSOption* MessHeader(int index) const;  // the type options 0..4
    // The record's fields as the window names them, by their labels ("From"), in record order;
    // the type code, which has no label, by its name in the record.
    QStringList ShownFieldNames() const;
    void connectControls();
    void LoadTypePicture(const QString& file);
    ClientState& state_;
    bool closed_ = false;
    QPointer<HistoryWindow> history_;  // the one History window, while it is open
    std::unique_ptr<Ui::posend> ui;
};
