// The full-screen title window of the setup programs.
#include "setup_common/TitleScreen.h"

#include "platform/runtime/Ui.h"
#include "platform/gui/Windows.h"
#include "setup_common/HourglassPointer.h"

#include <QApplication>
#include <QWidget>

using namespace platform;

void ShowTitleScreen(QWidget* window, const QString& caption)
{
    if (!window)
        return;
    HourglassPointer hourglass;
    window->setWindowTitle(caption);
    const QRect screen = UserInterface().ScreenTwips();
    SetWindowTwips(window, QRect(0, 0, screen.width(), screen.height()));
    window->show();
    window->repaint();
}

void ShowTitleScreen(const QString& caption)
{
    QWidget* window = QApplication::activeWindow();
    if (!window) {
        // At program start the main window exists but is not shown yet.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->windowType() == Qt::Window) {
                window = w;
                break;
            }
        }
    }
    ShowTitleScreen(window, caption);
}
