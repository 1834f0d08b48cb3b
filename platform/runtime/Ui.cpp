/*
 * Routes message boxes and beeps to the services in use and holds the rules for reading a box's
 * flags. MsgBox, OpenMsgBox and Beep ask UserInterface again on each call, so a seam or a
 * SetUserInterface takes effect from the next call. The recording services answer from a script
 * and log the events; the console ones print to standard error and read a question's reply from
 * standard input. Both take the buttons from BoxAnswers, whose order also gives the default index
 * its meaning.
 */
#include "platform/runtime/Ui.h"

#include "platform/runtime/RunError.h"
#include "platform/runtime/Seams.h"
#include "platform/runtime/Text.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <unistd.h>

namespace platform {

namespace {

std::mutex uiMutex;
std::shared_ptr<UiServices> programUi;

// The low three bits hold the button set; the icons start at 16 and the default-button bits at
// 256. YesNo with IconQuestion is 4 + 32 = 36, and 36 & 7 gives 4 back.
int ButtonSet(int flags) { return flags & 7; }

}  // namespace

QList<int> BoxAnswers(int flags)
{
    switch (ButtonSet(flags)) {
    case MB::OKCancel: return {ID::OK, ID::Cancel};
    case MB::AbortRetryIgnore: return {ID::Abort, ID::Retry, ID::Ignore};
    case MB::YesNoCancel: return {ID::Yes, ID::No, ID::Cancel};
    case MB::YesNo: return {ID::Yes, ID::No};
    case MB::RetryCancel: return {ID::Retry, ID::Cancel};
    // Takes OK (0) and the unnamed sets 6 and 7, so the list is never empty and callers may read
    // its first entry unchecked.
    default: return {ID::OK};
    }
}

QString BoxButtonText(int id)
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
    // The pair goes first: replacing the lone carriage returns before it would turn each "\r\n"
    // into two line breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

QString BoxTitle(const QString& title)
{
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

int BoxDefaultIndex(int flags, int buttons)
{
    // DefButton3 wins when both bits are set. An index past the last button falls back to the
    // first: YesNo with DefButton3 gives 2, which is not below 2 buttons, so 0.
    int i = (flags & MB::DefButton3) ? 2 : (flags & MB::DefButton2) ? 1 : 0;
    return i < buttons ? i : 0;
}

int BoxSafeAnswer(int flags)
{
    const QList<int> answers = BoxAnswers(flags);
    // The order matters for YesNoCancel, which has two of these and must give Cancel. Only a box
    // with OK alone falls through.
    for (int id : {ID::Cancel, ID::No, ID::Abort})
        if (answers.contains(id))
            return id;
    return answers[0];
}

bool UiServices::OpenBox(const QString& text, int flags, const QString& title)
{
    MessageBox(text, flags, title);
    return true;
}

UiServices& UserInterface()
{
    if (const Seams* seams = InstalledSeams(); seams && seams->ui)
        return *seams->ui;
    std::lock_guard<std::mutex> lock(uiMutex);
    // The reference outlives the lock, so the services must not be replaced while a caller is
    // still using them.
    if (programUi)
        return *programUi;
    static ConsoleUi consoleUi;
    return consoleUi;
}

void SetUserInterface(std::shared_ptr<UiServices> ui)
{
    std::lock_guard<std::mutex> lock(uiMutex);
    programUi = std::move(ui);
}

int MsgBox(const QString& text, int flags, const QString& title)
{
    return UserInterface().MessageBox(text, flags, title);
}

bool OpenMsgBox(const QString& text, int flags, const QString& title)
{
    return UserInterface().OpenBox(text, flags, title);
}

void Beep() { UserInterface().Beep(); }

// ---- RecordingUi

int RecordingUi::MessageBox(const QString& text, int flags, const QString& title)
{
    // A scripted answer is returned as it stands, even when the box has no such button.
    int answer = answers.isEmpty() ? BoxAnswers(flags).first() : answers.takeFirst();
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
    // A box's lines stay lines; any other control character (from a stored name) is escaped.
    QStringList lines = ((t.isEmpty() ? QString() : t + QStringLiteral(": ")) + BoxText(text))
                            .split(QLatin1Char('\n'));
    // Escaping comes after the split, since Printable would turn the line feeds themselves into
    // \x0A.
    for (QString& l : lines)
        l = Printable(l);
    const QString line = lines.join(QLatin1Char('\n'));
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
    const QList<int> answers = BoxAnswers(flags);
    // A box with one button is a notice: it returns at once and reads no input.
    if (answers.size() == 1)
        return answers[0];
    // YesNoCancel gives Yes, AbortRetryIgnore and RetryCancel give Retry, OKCancel gives OK.
    if (yes_)
        return answers.contains(ID::Yes)     ? int(ID::Yes)
               : answers.contains(ID::Retry) ? int(ID::Retry)
                                             : int(ID::OK);
    // Without a terminal nobody can answer: the safe answer, which changes nothing.
    const int negative = BoxSafeAnswer(flags);
    if (!::isatty(STDIN_FILENO))
        return negative;
    QStringList choices;
    for (int id : answers)
        choices << BoxButtonText(id).remove(QLatin1Char('&'));
    for (;;) {
        std::fprintf(stderr, "[%s]? ", choices.join(QLatin1Char('/')).toLocal8Bit().constData());
        std::fflush(stderr);
        std::string reply;
        // End of input counts as nobody answering; asking again would loop forever.
        if (!std::getline(std::cin, reply))
            return negative;
        const QString r = QString::fromLocal8Bit(reply.c_str()).trimmed();
        if (r.isEmpty())
            return answers[BoxDefaultIndex(flags, int(answers.size()))];
        // Any leading part of a caption will do, in either case: "y" or "YE" picks Yes. A reply
        // that matches nothing asks again.
        for (qsizetype i = 0; i < choices.size(); ++i)
            if (choices[i].startsWith(r, Qt::CaseInsensitive))
                return answers[i];
    }
}

void ConsoleUi::Beep()
{
    // Keeps the bell character out of a redirected log.
    if (::isatty(STDERR_FILENO)) {
        std::fputc('\a', stderr);
        std::fflush(stderr);
    }
}

void ConsoleUi::SetMousePointer(int pointer) { pointer_ = pointer; }
int ConsoleUi::MousePointer() const { return pointer_; }
QRect ConsoleUi::ScreenTwips() const { return QRect(0, 0, PixelsToTwips(640), PixelsToTwips(480)); }

// ---- geometry

int TwipsToPixels(int twips) { return twips >= 0 ? (twips + 7) / 15 : -((-twips + 7) / 15); }

// TwipsToPixels undoes this exactly: 3 pixels are 45 twips, and (45 + 7) / 15 is 3.
int PixelsToTwips(int pixels) { return pixels * 15; }

unsigned QBColorRgb(int index)
{
    static const unsigned palette[16] = {
        0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
        0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
    };
    if (index < 0 || index > 15)
        throw RunError(5, QStringLiteral("QBColor %1").arg(index));
    return palette[index];
}

}  // namespace platform
