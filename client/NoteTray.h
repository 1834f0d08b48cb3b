#pragma once
// The client's tray icon while it runs: the number of open notes in its tool tip and as a badge
// on its picture, and a menu with the notes, Get Messages, the History window, the main window
// and Exit. The count follows the journal of open notes, so it moves as notes open and as the
// person closes them; the main window's Show All Notes names the same count, for desktops
// without a tray.
#include <QIcon>
#include <QObject>
#include <QString>

class JournalWatch;
class QMenu;
class QSystemTrayIcon;
class posend;

class NoteTray : public QObject {
    Q_OBJECT
public:
    // The count follows `journal` (the client's one watch on it).
    NoteTray(posend& w, JournalWatch& journal);
    ~NoteTray() override;

    QString ToolTip() const;
    QIcon Icon() const;
    QMenu* Menu() const { return menu_; }
    void Refresh();

private:
    posend& window_;
    QSystemTrayIcon* icon_;
    QMenu* menu_;
};

// "VantaMsg - 1 open note", "VantaMsg - 3 open notes".
QString OpenNotesText(int count);
// "Show &All Notes (3)": the Message menu's item; its mnemonic is free in that menu.
QString ShowAllNotesText(int count);
