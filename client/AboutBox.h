#pragma once
#include <QDialog>
#include <QString>
#include <memory>

class QWidget;
namespace Ui {
class MAboutBox;
}

void ShowAboutBox(QWidget* owner);  // MAboutBox, modal

// The two label texts of the system facts, one line each ("\n" between lines).
QString SystemInfoCaptions();
QString SystemInfoValues();

// Removes Switch To... and both separators from the window's system menu, as the box has it.
void TrimSystemMenu(QWidget* window);

class MAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit MAboutBox(QWidget* owner);
    ~MAboutBox() override;
    void ShowSystemInfo();

private:
    std::unique_ptr<Ui::MAboutBox> ui;
};
