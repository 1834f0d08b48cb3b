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

class MAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit MAboutBox(QWidget* owner);
    ~MAboutBox() override;
    void ShowSystemInfo();

private:
    std::unique_ptr<Ui::MAboutBox> ui;
};
