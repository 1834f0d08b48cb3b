/*
 * Shows an HTML help file in a non-modal window that later calls for the same owner use again, or
 * only logs the call when a log file is named. WinHelp logs first, answers Quit, reads the text,
 * and only then finds or makes the window, so a file that cannot be read leaves an open window as
 * it was. An owner's window is found by its object name, the ownerless one through a guarded
 * pointer. Closing a window deletes it, and the next call makes a new one.
 */
#include "platform/gui/Help.h"

#include "platform/drives/DosPath.h"
#include "platform/files/Files.h"
#include "platform/runtime/RunError.h"
#include "platform/runtime/Text.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QPointer>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

namespace platform {

namespace {

const char* const kHelpWindowName = "WinHelpWindow";

void logCall(int command, const QString& dosHelpFile)
{
    const QString logFile = qEnvironmentVariable("VANTAMSG_HELP_LOG");
    if (logFile.isEmpty())
        return;
    QFile log(logFile);
    // A log that cannot be opened is passed over; the help call goes on.
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write((QString::number(command) + u' ' + dosHelpFile + u'\n').toUtf8());
}

// The help text: UTF-8 when it is valid UTF-8, else the single-byte code page of stored text.
bool readHelpText(const QString& dosHelpFile, QString& html, QString& hostDir)
{
    try {
        const QString host = HostPath(dosHelpFile, true);
        const QByteArray bytes = ReadWholeFile(dosHelpFile);
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The decoder does its work when its result is turned into the string here, so hasError is
        // asked only afterwards.
        html = utf8.decode(bytes);
        if (utf8.hasError())
            html = FromStored(bytes);
        hostDir = QFileInfo(host).absolutePath();
        return true;
    } catch (const RunError&) {
        return false;
    }
}

// Calls without an owner share one help window of their own.
QPointer<QDialog> ownerlessWindow;

QDialog* helpWindow(QWidget* owner)
{
    if (!owner)
        return ownerlessWindow;
    // Direct children only: a help window that belongs to a dialog below this owner is not taken
    // for the owner's own.
    return owner->findChild<QDialog*>(QLatin1String(kHelpWindowName), Qt::FindDirectChildrenOnly);
}

QDialog* createHelpWindow(QWidget* owner)
{
    auto* window = new QDialog(owner, Qt::Window);
    window->setObjectName(QLatin1String(kHelpWindowName));
    window->setModal(false);
    // Deletion on close is what empties ownerlessWindow and takes the window out of its owner's
    // children, so helpWindow finds no closed window.
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* browser = new QTextBrowser(window);
    browser->setOpenExternalLinks(false);
    layout->addWidget(browser);
    window->resize(560, 420);
    if (!owner)
        ownerlessWindow = window;
    return window;
}

// Centred over its owner, the help window's frame whole on the owner's screen. The position
// asked for is the frame's, so that no window manager puts the title bar above the screen's top;
// the frame's size is guessed from the owner's, the window being not yet decorated.
void placeHelpWindow(QDialog* window, QWidget* owner)
{
    const QWidget* over = owner ? owner->window() : nullptr;
    QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    QMargins decoration;
    if (over && over->isVisible()) {
        const QRect frame = over->frameGeometry(), inside = over->geometry();
        decoration = QMargins(inside.left() - frame.left(), inside.top() - frame.top(),
                              frame.right() - inside.right(), frame.bottom() - inside.bottom());
    }
    // In a room of 800 by 600 with borders of 4 and a title bar of 24, at most 792 by 572 is left
    // for the inside, so 560 by 420 stays.
    window->resize(window->size().boundedTo(room.size().shrunkBy(decoration)));
    const QSize frame = window->size().grownBy(decoration);
    const QPoint centre =
        over && over->isVisible() ? over->frameGeometry().center() : room.center();
    // With a room from 0, 1920 wide, and a frame 560 wide, 1700 becomes 1360 and -40 becomes 0.
    // The max comes last, so the left or top edge wins if the frame is larger than the room.
    const auto onScreen = [](int at, int size, int first, int extent) {
        return std::max(first, std::min(at, first + extent - size));
    };
    window->move(
        onScreen(centre.x() - frame.width() / 2, frame.width(), room.left(), room.width()),
        onScreen(centre.y() - frame.height() / 2, frame.height(), room.top(), room.height()));
}

}  // namespace

bool WinHelp(QWidget* owner, const QString& dosHelpFile, int command, long data)
{
    logCall(command, dosHelpFile);
    const bool windows = qEnvironmentVariableIsEmpty("VANTAMSG_HELP_LOG");

    // Quit needs no readable file and succeeds even when no window is open.
    if (command == HelpCmd::Quit) {
        if (QDialog* window = helpWindow(owner); window && windows)
            window->close();
        return true;
    }

    QString html, hostDir;
    if (!readHelpText(dosHelpFile, html, hostDir))
        return false;
    if (!windows)
        return true;

    QDialog* window = helpWindow(owner);
    // Placed only when made, so a window the person has moved or resized stays as it is on later
    // calls.
    if (!window) {
        window = createHelpWindow(owner);
        placeHelpWindow(window, owner);
    }
    auto* browser = window->findChild<QTextBrowser*>();
    // Set before the text, so that relative images and links are looked up in the help file's
    // folder.
    browser->setSearchPaths({hostDir});
    browser->setHtml(html);
    // The title is the part after the last backslash: C:\HELP\NOTE.HTM gives NOTE.HTM.
    window->setWindowTitle(QFileInfo(dosHelpFile.section(u'\\', -1)).fileName());
    // Context with 12 scrolls to the anchor "12"; with 0 it starts at the top, as Contents does.
    if (command == HelpCmd::Context && data != 0)
        browser->scrollToAnchor(QString::number(data));
    else
        browser->moveCursor(QTextCursor::Start);
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

}  // namespace platform
