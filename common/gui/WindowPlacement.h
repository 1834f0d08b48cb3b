#pragma once
// Placing windows: centred on the screen, centred over another window.
class QWidget;

void CentreOnScreen(QWidget* w);
void CentreOver(QWidget* parent, QWidget* child);
