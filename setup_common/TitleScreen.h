#pragma once
// The title window both setup programs show at start.
#include <QString>

class QWidget;

// The full-screen dark blue title window both setup programs show at start: gives `window` the
// caption, moves it to the top-left corner, sizes it to the whole screen, shows and repaints it,
// with the hourglass meanwhile.
void ShowTitleScreen(QWidget* window, const QString& caption);

// The same for the application's active window, else its only visible-to-be top-level window.
void ShowTitleScreen(const QString& caption);
