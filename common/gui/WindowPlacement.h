#pragma once
// Placing windows: centred on the screen, centred over another window.
class QWidget;

void CentreOnScreen(QWidget* window);
void CentreOver(QWidget* parent, QWidget* child);
