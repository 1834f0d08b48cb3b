/*
 * Implements the user interface services with Qt: message boxes, pointer, screen size, and window
 * geometry converted between twips and pixels. Both kinds of box are built by SetUpBox; MessageBox
 * runs its own event loop until answered, while OpenBox returns at once and remembers the box in a
 * shared list, so that a repeated message raises the one still open. Both ask SessionEnd first and
 * show nothing once the session is ending. StartWindowServices installs a QtUi as the program's
 * interface and needs the QApplication to exist.
 */
#include "platform/gui/Windows.h"

#include "platform/gui/FormAccessibility.h"
#include "platform/gui/FormFonts.h"
#include "platform/gui/SessionEnd.h"

#include "platform/runtime/Log.h"
#include "platform/runtime/Program.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace platform {

namespace {

// The whole primary screen. Without a GUI application or a screen, 640 by 480 stands in, so
// callers still get a usable size.
QRect ScreenPixels()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* s = QGuiApplication::primaryScreen())
            return s->geometry();
    return QRect(0, 0, 640, 480);
}

// Converts width and height rather than the far corner: QRect's right() is left + width - 1, so
// converted corners would give a wrong size.
QRect ToTwips(const QRect& px)
{
    return QRect(PixelsToTwips(px.x()), PixelsToTwips(px.y()), PixelsToTwips(px.width()),
                 PixelsToTwips(px.height()));
}

// Names each window as it is shown, in the debug log (vantamsg.window.debug=true): what a
// program started from the menu or offscreen showed, where no one sees its screen.
class ShownWindowLog : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            const auto* w = static_cast<QWidget*>(watched);
            if (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog) {
                const QString name = w->objectName().isEmpty()
                                         ? QLatin1String(w->metaObject()->className())
                                         : w->objectName();
                qCDebug(LogWindow).noquote() << "shown" << name << w->windowTitle();
            }
        }
        // False lets the event go on to its window; true would swallow it.
        return false;
    }
};

// The box's title, text, icon and buttons (first button first, as BoxAnswers lists them).
QList<QPushButton*> SetUpBox(QMessageBox& box, const QString& text, int flags, const QString& title)
{
    box.setWindowTitle(BoxTitle(title));
    box.setText(BoxText(text));
    box.setTextFormat(Qt::PlainText);
    // The mask keeps only the icon bits, so the other flags cannot disturb the choice; a value not
    // listed shows no icon.
    switch (flags & 0x70) {
    case MB::IconStop: box.setIcon(QMessageBox::Critical); break;
    case MB::IconQuestion: box.setIcon(QMessageBox::Question); break;
    case MB::IconExclamation: box.setIcon(QMessageBox::Warning); break;
    case MB::IconInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    const QList<int> answers = BoxAnswers(flags);
    QList<QPushButton*> buttons;
    for (int id : answers) {
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
        if (id == ID::Cancel || id == ID::No || id == ID::Abort)
            role = QMessageBox::RejectRole;
        buttons << box.addButton(BoxButtonText(id), role);
    }
    // Buttons were added in the order of the answers, so one index serves both lists. MessageBox
    // relies on the same order to turn the clicked button back into its answer.
    box.setDefaultButton(buttons[BoxDefaultIndex(flags, int(buttons.size()))]);
    // Escape answers Cancel where there is one, and OK on a box with OK alone.
    if (answers.contains(ID::Cancel))
        box.setEscapeButton(buttons[answers.indexOf(ID::Cancel)]);
    else if (answers.size() == 1)
        box.setEscapeButton(buttons[0]);
    return buttons;
}

// The boxes shown by OpenBox that the person has not answered yet.
QList<QPointer<QMessageBox>>& OpenBoxes()
{
    static QList<QPointer<QMessageBox>> open;
    // Runs at each call, so callers never meet a null pointer or a closed box. A box just closed
    // is hidden but lives until its deleteLater runs, hence the test for both.
    open.removeIf([](const QPointer<QMessageBox>& box) { return !box || !box->isVisible(); });
    return open;
}

}  // namespace

int QtUi::MessageBox(const QString& text, int flags, const QString& title)
{
    // Once the session ends nobody answers: a box that waited would hold the end off.
    if (SessionEnd::Ending())
        return BoxSafeAnswer(flags);
    QMessageBox box(QApplication::activeWindow());
    const QList<QPushButton*> buttons = SetUpBox(box, text, flags, title);
    const QList<int> answers = BoxAnswers(flags);
    box.exec();
    if (SessionEnd::Ending())  // the box was ended with the session's event loops
        return BoxSafeAnswer(flags);
    // Without a clicked button the cast gives null, which is not in the list, so the index is -1.
    qsizetype chosen = buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    if (chosen < 0)  // closed without a button: as Escape, else the first button
        return answers.contains(ID::Cancel) ? int(ID::Cancel) : answers[0];
    return answers[chosen];
}

bool QtUi::OpenBox(const QString& text, int flags, const QString& title)
{
    if (SessionEnd::Ending())
        return false;
    QList<QPointer<QMessageBox>>& open = OpenBoxes();
    for (const QPointer<QMessageBox>& shown : std::as_const(open)) {
        // The box holds the texts as BoxTitle and BoxText returned them, so the new ones go
        // through the same functions before comparing.
        if (shown->windowTitle() == BoxTitle(title) && shown->text() == BoxText(text)) {
            shown->raise();
            return false;
        }
    }
    auto* box = new QMessageBox(QApplication::activeWindow());
    // Clears the low three bits and leaves the icon bits alone: 0x24 reaches SetUpBox as 0x20.
    SetUpBox(*box, text, flags & ~0x7, title);
    // Modal for the person, but nothing waits for the answer.
    box->setWindowModality(Qt::ApplicationModal);
    // No caller holds the box, so it deletes itself when it finishes; the QPointer in the list
    // then turns null.
    QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
    box->show();
    open.append(box);
    return true;
}

void QtUi::Beep() { QApplication::beep(); }

void QtUi::SetMousePointer(int pointer)
{
    if (pointer == pointer_)
        return;
    // Qt stacks override cursors. Taking the previous one off before setting the next keeps at
    // most one from here, so a single return to Default uncovers the widgets' own cursors.
    if (pointer_ != Pointer::Default)
        QGuiApplication::restoreOverrideCursor();
    pointer_ = pointer;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (pointer) {
    // The override is already off, so nothing is set. Pointer 1 differs: it forces an arrow over
    // every widget.
    case Pointer::Default: return;
    case 1: shape = Qt::ArrowCursor; break;
    case 2: shape = Qt::CrossCursor; break;
    case 3: shape = Qt::IBeamCursor; break;
    case 7: shape = Qt::SizeVerCursor; break;
    case 9: shape = Qt::SizeHorCursor; break;
    case Pointer::Hourglass: shape = Qt::WaitCursor; break;
    case 12: shape = Qt::ForbiddenCursor; break;
    // An unknown number shows the arrow, but MousePointer still returns the number that was set.
    default: shape = Qt::ArrowCursor; break;
    }
    QGuiApplication::setOverrideCursor(QCursor(shape));
}

int QtUi::MousePointer() const { return pointer_; }
QRect QtUi::ScreenTwips() const { return ToTwips(ScreenPixels()); }

// A top-level window is measured with its frame, in screen coordinates; a child widget without
// one, relative to its parent.
QRect WindowTwips(const QWidget* w)
{
    QRect r = w->isWindow() ? w->frameGeometry() : w->geometry();
    return ToTwips(r);
}

void MoveWindowTwips(QWidget* w, int left, int top)
{
    // For a top-level window move() places the frame, as the twips position means.
    w->move(TwipsToPixels(left), TwipsToPixels(top));
}

void SetWindowTwips(QWidget* w, const QRect& twips)
{
    QSize size(TwipsToPixels(twips.width()), TwipsToPixels(twips.height()));
    // The twips size includes the frame, but resize() takes the inside only. With a frame of 808
    // by 627 around 800 by 600, a request for 400 by 300 pixels resizes to 392 by 273.
    if (w->isWindow()) {
        const QSize frame = w->frameGeometry().size() - w->geometry().size();
        size -= frame;
    }
    w->move(TwipsToPixels(twips.x()), TwipsToPixels(twips.y()));
    // A request smaller than the frame would leave a negative size; it becomes 0.
    w->resize(size.expandedTo(QSize(0, 0)));
}

void StartWindowServices(const QString& program)
{
    SetProgramIdentity(program);
    QGuiApplication::setDesktopFileName(DesktopEntryId(program));
    SetUserInterface(std::make_shared<QtUi>());
    UseFormFonts();
    InstallFormAccessibility();
    // Looked at once: enabling the log category later installs no filter. The filter belongs to
    // the application and sees the events of all its widgets.
    if (LogWindow().isDebugEnabled())
        qApp->installEventFilter(new ShownWindowLog(qApp));
}

void RaiseOnActivation(SingleInstance& instance, QWidget* window)
{
    // With the window as context object, the connection ends when the window is destroyed.
    QObject::connect(&instance, &SingleInstance::Activated, window,
                     [window = QPointer<QWidget>(window)] {
                         if (!window)
                             return;
                         // Raising alone would leave a minimized window minimized, so it is
                         // restored first.
                         if (window->isMinimized())
                             window->showNormal();
                         window->raise();
                         window->activateWindow();
                     });
}

}  // namespace platform
