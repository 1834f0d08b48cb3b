#pragma once
// The client's main window: the message types, the note form, toolbar, menu and status bar.
// The window's routines are plain functions over it (Sending.h, Receiving.h), so tests drive
// them without a screen.
#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <memory>

namespace Ui { class posend; }
class QTimer;
namespace platform { class SSOption; }

// State of the composing window, shared with the receiving and hand-off routines.
extern QString CurrentTypeCode;      // "info" at start
extern QString ComposedRecord;       // the record last built from the fields
extern int16_t SelectedUser;         // index in KnownUsers and in userlist; 0 = the own user
extern bool StartFailed;             // the own user was not found at load

class posend : public QMainWindow {
    Q_OBJECT
public:
    explicit posend(QWidget* parent = nullptr);
    ~posend() override;

    Ui::posend* form() const { return ui.get(); }   // the controls, under their names
    QTimer* messtimer;               // 60 000 ms, enabled at the end of the load

    platform::SSOption* MessHeader(int index) const;  // the type options 0..4
    void MenuHelpSelectionClick(int index);  // the Help menu's item array; only 1 exists

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend void CloseMainWindow(posend& w);
    void connectControls();
    bool closed_ = false;
    std::unique_ptr<Ui::posend> ui;
};

// Load: false when the client must end (the user list failed, or the own user is missing);
// the user list file is then closed again.
bool InitMainWindow(posend& w);
// Close: resets the own status (unless the start failed) and closes the user list; once only.
void CloseMainWindow(posend& w);
// Menu Exit: closes the window as above and ends the program.
void EndClient(posend& w);
void ClearStatus(posend& w);
