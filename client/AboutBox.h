#pragma once
class QWidget;
void ShowAboutBox(QWidget* owner);          // MAboutBox, modal
