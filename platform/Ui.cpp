/*
 * Puts message boxes, beeps, the mouse pointer and the screen size behind one UiServices
 * interface, and converts between twips and pixels. MsgBox and Beep go through UserInterface,
 * which picks an object set by SetUserInterface, else Qt windows or the console. The three
 * implementations share Answers, so a button set offers the same answers in the same order
 * everywhere. Screen and window geometry is kept in pixels by Qt and leaves here in twips, at 15
 * to the pixel.
 */
#include "platform/Ui.h"

#include <QFont>
#include "platform/RunError.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <unistd.h>

namespace platform {

namespace {

std::mutex uiMutex;
std::shared_ptr<UiServices> chosenUi;

// The low three bits of the flags choose the button set; a value Answers does not list yields OK
// alone.
int ButtonSet(int flags) { return flags & 7; }

// The answers of a button set, first button first.
QList<int> Answers(int flags)
{
    switch (ButtonSet(flags)) {
    case MB::OKCancel: return {ID::OK, ID::Cancel};
    case MB::AbortRetryIgnore: return {ID::Abort, ID::Retry, ID::Ignore};
    case MB::YesNoCancel: return {ID::Yes, ID::No, ID::Cancel};
    case MB::YesNo: return {ID::Yes, ID::No};
    case MB::RetryCancel: return {ID::Retry, ID::Cancel};
    default: return {ID::OK};
    }
}

QString ButtonText(int id)
{
    switch (id) {
    case ID::OK: return QStringLiteral("OK");
    case ID::Cancel: return QStringLiteral("Cancel");
    case ID::Abort: return QStringLiteral("&Abort");
    case ID::Retry: return QStringLiteral("&Retry");
    case ID::Ignore: return QStringLiteral("&Ignore");
    case ID::Yes: return QStringLiteral("&Yes");
    case ID::No: return QStringLiteral("&No");
    }
    return QString();
}

// A carriage return (with or without its line feed) is a line break.
QString BoxText(const QString& text)
{
    QString t = text;
    // Pairs go first; the other way round "\r\n" would turn into two line breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

QString BoxTitle(const QString& title)
{
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

// Index into Answers of the button that Enter chooses. A default beyond the set falls back to the
// first button, not the last: DefButton3 on a Yes/No box gives 2, which is not below 2, so 0.
int DefaultIndex(int flags, int buttons)
{
    int i = (flags & MB::DefButton3) ? 2 : (flags & MB::DefButton2) ? 1 : 0;
    return i < buttons ? i : 0;
}

QRect ScreenPixels()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* s = QGuiApplication::primaryScreen())
            return s->geometry();
    // Without a GUI application or a screen, callers still get a usable size: 640 by 480 pixels,
    // which ToTwips makes 9600 by 7200.
    return QRect(0, 0, 640, 480);
}

QRect ToTwips(const QRect& px)
{
    return QRect(PixelsToTwips(px.x()), PixelsToTwips(px.y()), PixelsToTwips(px.width()),
                 PixelsToTwips(px.height()));
}

} // namespace

UiServices& UserInterface()
{
    std::lock_guard<std::mutex> lock(uiMutex);
    if (chosenUi)
        return *chosenUi;
    // The default follows the application: windows once a QApplication exists.
    static QtUi qtUi;
    static ConsoleUi consoleUi;
    // Tested on every call, so boxes move from the console to windows as soon as the QApplication
    // exists.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return qtUi;
    return consoleUi;
}

// A null pointer brings back the default choice. The previous object loses the share held here and
// is destroyed if nobody else holds one.
void SetUserInterface(std::shared_ptr<UiServices> ui)
{
    std::lock_guard<std::mutex> lock(uiMutex);
    chosenUi = std::move(ui);
}

int MsgBox(const QString& text, int flags, const QString& title)
{
    return UserInterface().MessageBox(text, flags, title);
}

void Beep()
{
    UserInterface().Beep();
}

// ---- QtUi

int QtUi::MessageBox(const QString& text, int flags, const QString& title)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(BoxTitle(title));
    box.setText(BoxText(text));
    // Keeps Qt from reading markup in the text, which is shown as written.
    box.setTextFormat(Qt::PlainText);
    switch (flags & 0x70) {
    case MB::IconStop: box.setIcon(QMessageBox::Critical); break;
    case MB::IconQuestion: box.setIcon(QMessageBox::Question); break;
    case MB::IconExclamation: box.setIcon(QMessageBox::Warning); break;
    case MB::IconInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    const QList<int> answers = Answers(flags);
    // Runs parallel to answers: buttons[i] stands for answers[i]. The result is looked up through
    // this list, since QMessageBox may arrange the buttons differently on screen according to
    // their roles.
    QList<QPushButton*> buttons;
    for (int id : answers) {
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
        // On a Yes/No box, No is thus the one reject button, which QMessageBox takes for Escape by
        // itself.
        if (id == ID::Cancel || id == ID::No || id == ID::Abort)
            role = QMessageBox::RejectRole;
        buttons << box.addButton(ButtonText(id), role);
    }
    box.setDefaultButton(buttons[DefaultIndex(flags, int(buttons.size()))]);
    // Escape answers Cancel where there is one, and OK on a box with OK alone.
    if (answers.contains(ID::Cancel))
        box.setEscapeButton(buttons[answers.indexOf(ID::Cancel)]);
    else if (answers.size() == 1)
        box.setEscapeButton(buttons[0]);
    box.exec();
    qsizetype chosen = buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    if (chosen < 0)   // closed without a button: as Escape, else the first button
        return answers.contains(ID::Cancel) ? int(ID::Cancel) : answers[0];
    return answers[chosen];
}

void QtUi::Beep()
{
    QApplication::beep();
}

// Keeps at most one cursor on Qt's override stack, and one exactly when pointer_ is not Default.
// The old override is popped before a new one is pushed, and Default returns without pushing;
// otherwise the stack would grow and a single restore would not uncover the normal cursor.
void QtUi::SetMousePointer(int pointer)
{
    if (pointer == pointer_)
        return;
    if (pointer_ != Pointer::Default)
        QGuiApplication::restoreOverrideCursor();
    pointer_ = pointer;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (pointer) {
    case Pointer::Default: return;
    case 1: shape = Qt::ArrowCursor; break;
    case 2: shape = Qt::CrossCursor; break;
    case 3: shape = Qt::IBeamCursor; break;
    case 7: shape = Qt::SizeVerCursor; break;
    case 9: shape = Qt::SizeHorCursor; break;
    case Pointer::Hourglass: shape = Qt::WaitCursor; break;
    case 12: shape = Qt::ForbiddenCursor; break;
    // An unlisted number shows an arrow, while MousePointer still reports the number that was set.
    default: shape = Qt::ArrowCursor; break;
    }
    QGuiApplication::setOverrideCursor(QCursor(shape));
}

int QtUi::MousePointer() const { return pointer_; }
QRect QtUi::ScreenTwips() const { return ToTwips(ScreenPixels()); }

// ---- RecordingUi

int RecordingUi::MessageBox(const QString& text, int flags, const QString& title)
{
    // Prepared answers are used up from the front and are not checked against the button set; once
    // they run out, the first button is the answer.
    int answer = answers.isEmpty() ? Answers(flags).first() : answers.takeFirst();
    boxes.append({text, flags, title, answer});
    events << QStringLiteral("box:") + title;
    return answer;
}

void RecordingUi::Beep()
{
    ++beeps;
    events << QStringLiteral("beep");
}

void RecordingUi::SetMousePointer(int pointer) { pointer_ = pointer; }
int RecordingUi::MousePointer() const { return pointer_; }
QRect RecordingUi::ScreenTwips() const { return screen; }

// Forgets the recordings, unused answers and pointer, but leaves screen as it was set.
void RecordingUi::clear()
{
    boxes.clear();
    beeps = 0;
    answers.clear();
    events.clear();
    pointer_ = Pointer::Default;
}

// ---- ConsoleUi

ConsoleUi::ConsoleUi(bool answerYes) : yes_(answerYes) {}

int ConsoleUi::MessageBox(const QString& text, int flags, const QString& title)
{
    const QString t = BoxTitle(title);
    const QString line = (t.isEmpty() ? QString() : t + QStringLiteral(": ")) + BoxText(text);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
    const QList<int> answers = Answers(flags);
    // With a single button there is nothing to choose, so the call returns without reading input.
    if (answers.size() == 1)
        return answers[0];
    // Prefers Yes, then Retry, then OK, so an Abort/Retry/Ignore box answers Retry.
    if (yes_)
        return answers.contains(ID::Yes) ? int(ID::Yes)
               : answers.contains(ID::Retry) ? int(ID::Retry) : int(ID::OK);
    // Without a terminal nobody can answer: the safe answer, which changes nothing.
    const int negative = answers.contains(ID::Cancel) ? int(ID::Cancel)
                         : answers.contains(ID::No)   ? int(ID::No) : int(ID::Abort);
    if (!::isatty(STDIN_FILENO))
        return negative;
    QStringList choices;
    // The ampersand marks a keyboard shortcut in Qt; left in, "y" would not match "&Yes" below.
    for (int id : answers)
        choices << ButtonText(id).remove(QLatin1Char('&'));
    for (;;) {
        std::fprintf(stderr, "[%s]? ", choices.join(QLatin1Char('/')).toLocal8Bit().constData());
        std::fflush(stderr);
        std::string reply;
        // End of input has to leave the loop, since asking again would never get a reply.
        if (!std::getline(std::cin, reply))
            return negative;
        const QString r = QString::fromLocal8Bit(reply.c_str()).trimmed();
        // Must come before the prefix test: every choice starts with an empty string, so the first
        // button would win over the default one.
        if (r.isEmpty())
            return answers[DefaultIndex(flags, int(answers.size()))];
        // Any leading part of a choice will do, in either case: "c" picks Cancel. A reply that
        // matches none asks again.
        for (qsizetype i = 0; i < choices.size(); ++i)
            if (choices[i].startsWith(r, Qt::CaseInsensitive))
                return answers[i];
    }
}

void ConsoleUi::Beep()
{
    // Only a terminal gets the bell character, so none lands in a redirected log.
    if (::isatty(STDERR_FILENO)) {
        std::fputc('\a', stderr);
        std::fflush(stderr);
    }
}

void ConsoleUi::SetMousePointer(int pointer) { pointer_ = pointer; }
int ConsoleUi::MousePointer() const { return pointer_; }
QRect ConsoleUi::ScreenTwips() const { return ToTwips(ScreenPixels()); }

// ---- geometry

int TwipsToPixels(int twips)
{
    // Rounds to the nearest pixel: 22 twips give 29 / 15 = 1, and 23 give 30 / 15 = 2. Negative
    // values are mirrored because integer division cuts toward zero, so -23 gives -2. Whole pixels
    // survive the trip through PixelsToTwips and back.
    return twips >= 0 ? (twips + 7) / 15 : -((-twips + 7) / 15);
}

int PixelsToTwips(int pixels) { return pixels * 15; }

QRect WindowTwips(const QWidget* w)
{
    // A top-level window is measured with its frame, a child widget without one and relative to
    // its parent.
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
    if (w->isWindow()) {
        // The twips size includes the frame but resize() sets the inner area, so the frame is
        // taken off: 3000 twips are 200 pixels, and a frame 8 wide leaves 192.
        const QSize frame = w->frameGeometry().size() - w->geometry().size();
        size -= frame;
    }
    w->move(TwipsToPixels(twips.x()), TwipsToPixels(twips.y()));
    // A size smaller than the frame would have gone negative, so it stops at zero.
    w->resize(size.expandedTo(QSize(0, 0)));
}

unsigned QBColorRgb(int index)
{
    static const unsigned palette[16] = {
        0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
        0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
    };
    // Accepts 0 to 15; -1 and 16 throw error 5 before the table is read.
    if (index < 0 || index > 15)
        throw RunError(5, QStringLiteral("QBColor %1").arg(index));
    return palette[index];
}

void UseFormFonts()
{
    const QStringList sans{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                           QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica")};
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), sans);
    QFont::insertSubstitutions(QStringLiteral("System"), sans);
    // Skips the first entry so that Arial is not listed as a substitute for itself.
    QFont::insertSubstitutions(QStringLiteral("Arial"), sans.mid(1));
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                               {QStringLiteral("Liberation Serif"), QStringLiteral("Nimbus Roman"),
                                QStringLiteral("Times")});
}

} // namespace platform
