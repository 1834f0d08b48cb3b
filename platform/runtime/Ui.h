#pragma once
// User interface services: message boxes, beep, the screen's mouse pointer, the screen in twips.
// One interface, three implementations: recording (tests) and console (command-line runs without
// windows) here, Qt (windows) in platform/gui/Windows.h.
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>

namespace platform {

// Message box flags and answers, as the run time numbers them.
namespace MB {
enum : int {
    OK = 0,
    OKCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5,
    IconStop = 16,
    IconQuestion = 32,
    IconExclamation = 48,
    IconInformation = 64,
    DefButton2 = 256,
    DefButton3 = 512,
};
}
namespace ID {
enum : int { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
}
namespace Pointer {
enum : int { Default = 0, Hourglass = 11 };
}

class UiServices {
public:
    virtual ~UiServices() = default;
    // A carriage return in the text is a line break. Returns one of ID::.
    virtual int MessageBox(const QString& text, int flags, const QString& title) = 0;
    // A box with OK alone that the caller does not wait for: it stays until the person answers
    // it while the program goes on. False when it is not shown, as while one with the same
    // title and text is still open. By default the box is one that waits.
    virtual bool OpenBox(const QString& text, int flags, const QString& title);
    virtual void Beep() = 0;
    virtual void SetMousePointer(int pointer) = 0;
    virtual int MousePointer() const = 0;
    virtual QRect ScreenTwips() const = 0;  // the screen, in twips
};

// The services in use: the seams' (platform/runtime/Seams.h), else the program's, else the
// console.
UiServices& UserInterface();
// The program's services, chosen once at its start: the Qt boxes by StartWindowServices, the
// console by a command line.
void SetUserInterface(std::shared_ptr<UiServices> ui);

// Shorthands over UserInterface().
int MsgBox(const QString& text, int flags = MB::OK, const QString& title = QString());
bool OpenMsgBox(const QString& text, int flags = MB::OK, const QString& title = QString());
void Beep();

// Keeps every box and beep; answers questions from a script (default: the box's first button).
class RecordingUi : public UiServices {
public:
    struct Box {
        QString text;
        int flags;
        QString title;
        int answer;
    };
    QList<Box> boxes;
    int beeps = 0;
    QList<int> answers;  // taken from the front, one per box
    QStringList events;  // "beep" and "box:<title>" in order
    QRect screen{0, 0, 640 * 15, 480 * 15};

    int MessageBox(const QString& text, int flags, const QString& title) override;
    void Beep() override;
    void SetMousePointer(int pointer) override;
    int MousePointer() const override;
    QRect ScreenTwips() const override;
    void clear();

private:
    int pointer_ = Pointer::Default;
};

// Prints each box to standard error as "title: text"; questions take `answerYes`
// (command-line --yes) or, when standard input is a terminal, ask there.
class ConsoleUi : public UiServices {
public:
    explicit ConsoleUi(bool answerYes = false);
    int MessageBox(const QString& text, int flags, const QString& title) override;
    void Beep() override;
    void SetMousePointer(int pointer) override;
    int MousePointer() const override;
    QRect ScreenTwips() const override;

private:
    bool yes_;
    int pointer_ = Pointer::Default;
};

// What every implementation shows of a box: its answers (first button first), a button's
// caption, the text with carriage returns as line breaks, the title (the program's name when
// empty), the default button's index.
QList<int> BoxAnswers(int flags);
QString BoxButtonText(int id);
QString BoxText(const QString& text);
QString BoxTitle(const QString& title);
int BoxDefaultIndex(int flags, int buttons);
// The answer that changes nothing (Cancel, No, Abort, else OK): a box nobody can answer gets it.
int BoxSafeAnswer(int flags);

// 15 twips = 1 pixel at 96 dots per inch.
int TwipsToPixels(int twips);
int PixelsToTwips(int pixels);

// The 16-colour palette (QBColor indices 0..15).
unsigned QBColorRgb(int index);  // 0xRRGGBB; RunError(5) outside 0..15

}  // namespace platform
