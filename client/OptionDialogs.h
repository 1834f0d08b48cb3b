#pragma once
// Options menu: the on-receipt options and the check interval, both modal.
#include <QDialog>
#include <memory>

class QWidget;
namespace Ui {
class OptRepMess;
class OptChkMess;
}
struct ClientSettings;

void ShowReceiptOptions(QWidget* owner, ClientSettings& settings);  // OptRepMess
void ShowCheckInterval(QWidget* owner, ClientSettings& settings);   // OptChkMess

// The on-receipt options: BeepOnReceipt and DisplayOnReceipt for the rest of the run.
class OptRepMess : public QDialog {
    Q_OBJECT
public:
    OptRepMess(QWidget* owner, ClientSettings& settings);
    ~OptRepMess() override;
    void LoadReceiptOptions();
    void ApplyReceiptOptions();

private:
    std::unique_ptr<Ui::OptRepMess> ui;
    QWidget* owner_;
    ClientSettings& settings_;
};

// The check interval: CheckInterval for the rest of the run.
class OptChkMess : public QDialog {
    Q_OBJECT
public:
    OptChkMess(QWidget* owner, ClientSettings& settings);
    ~OptChkMess() override;
    void LoadCheckInterval();
    void ApplyCheckInterval();

private:
    std::unique_ptr<Ui::OptChkMess> ui;
    QWidget* owner_;
    ClientSettings& settings_;
};
