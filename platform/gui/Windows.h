#pragma once
// The windows' side of the user interface services: Qt message boxes and pointer, window
// geometry in twips, the forms' fonts, the window a second start brings to the front.
#include "platform/runtime/Ui.h"

#include <QRect>

class QWidget;

namespace platform {

class SingleInstance;

class QtUi : public UiServices {
public:
    // Once the session ends (SessionEnd) no box waits: each gives its safe answer unshown.
    int MessageBox(const QString& text, int flags, const QString& title) override;
    // Shown without waiting and application-modal; one still open is raised instead.
    bool OpenBox(const QString& text, int flags, const QString& title) override;
    void Beep() override;
    void SetMousePointer(int pointer) override;
    int MousePointer() const override;
    QRect ScreenTwips() const override;

private:
    int pointer_ = Pointer::Default;
};

// The window program `program` ("kivora", ...): its name in log lines, its desktop entry
// (org.vantamsg.<program>), Qt message boxes as the program's user interface, the forms'
// fonts, and the windows it shows in the debug log (vantamsg.window). Call once after the
// QApplication exists.
void StartWindowServices(const QString& program);

// Window geometry in twips. Top-level windows use their frame position.
QRect WindowTwips(const QWidget* w);  // left, top, width, height in twips
void MoveWindowTwips(QWidget* w, int left, int top);
void SetWindowTwips(QWidget* w, const QRect& twips);

// An activation request of a second start restores and raises `window`.
void RaiseOnActivation(SingleInstance& instance, QWidget* window);

}  // namespace platform
