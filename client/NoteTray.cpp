/*
 * Keeps the tray icon, its tool tip and the main window's count in step with the journal of open
 * notes. A change in the journal leads to Refresh, which counts the entries anew and hands the one
 * number to all three. Menu choices go to the main window or to RaiseAllNotes.
 */
#include "client/NoteTray.h"

#include "client/Icons.h"
#include "client/NoteDelivery.h"
#include "client/Receiving.h"
#include "client/posend.h"
#include "client/JournalWatch.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

QString OpenNotesText(int count)
{
    return QStringLiteral("VantaMsg - ") + QString::number(count)
           + (count == 1 ? QStringLiteral(" open note") : QStringLiteral(" open notes"));
}

QString ShowAllNotesText(int count) { return QStringLiteral("Show &All Notes (%1)").arg(count); }

NoteTray::NoteTray(posend& w, JournalWatch& journal)
    : QObject(&w), window_(w), icon_(new QSystemTrayIcon(this)), menu_(new QMenu)
{
    menu_->setObjectName(QStringLiteral("TrayMenu"));
    menu_->addAction(QStringLiteral("&Show All Notes"), this, [] { RaiseAllNotes(); });
    menu_->addAction(QStringLiteral("&Get Messages"), this, [this] { window_.GetMessagesNow(); });
    menu_->addAction(QStringLiteral("&History..."), this, [this] { window_.ShowHistory(); });
    menu_->addAction(QStringLiteral("&Main Window"), this, [this] {
        window_.showNormal();
        window_.raise();
        window_.activateWindow();
    });
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("E&xit"), this, [this] { window_.EndClient(); });
    icon_->setContextMenu(menu_);
    // Only a plain click raises the notes; other reasons, such as the context menu's, are ignored
    // here.
    connect(icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason why) {
                if (why == QSystemTrayIcon::Trigger)
                    RaiseAllNotes();
            });

    connect(&journal, &JournalWatch::Changed, this, &NoteTray::Refresh);
    // Changed tells only of later changes, so the first count is taken here. It also reaches the
    // main window on a desktop without a tray.
    Refresh();
    if (QSystemTrayIcon::isSystemTrayAvailable())
        icon_->show();
}

// The menu has no parent and setContextMenu does not take ownership, so it is deleted here; the
// icon goes with this object as its child.
NoteTray::~NoteTray() { delete menu_; }

QString NoteTray::ToolTip() const { return icon_->toolTip(); }

QIcon NoteTray::Icon() const { return icon_->icon(); }

void NoteTray::Refresh()
{
    const int count = OpenNoteCount();
    icon_->setToolTip(OpenNotesText(count));
    icon_->setIcon(CountedProgramIcon(count));
    window_.ShowOpenNoteCount(count);
}
