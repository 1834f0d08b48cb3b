#pragma once
// Options menu: the on-receipt options and the check interval, both modal.
#include <QDialog>
#include <memory>

class QWidget;
namespace Ui {
class OptRepMess;
class OptChkMess;
}

void ShowReceiptOptions(QWidget* owner);    // OptRepMess
void ShowCheckInterval(QWidget* owner);     // OptChkMess

// The on-receipt options: BeepOnReceipt and DisplayOnReceipt for the rest of the run.
class OptRepMess : public QDialog {
    Q_OBJECT
public:
    explicit OptRepMess(QWidget* owner);
    ~OptRepMess() override;
    void LoadReceiptOptions();
    void ApplyReceiptOptions();
private:
    std::unique_ptr<Ui::OptRepMess> ui;
    QWidget* owner_;
};

// The check interval: CheckInterval for the rest of the run.
class OptChkMess : public QDialog {
    Q_OBJECT
public:
    explicit OptChkMess(QWidget* owner);
    ~OptChkMess() override;
    void LoadCheckInterval();
    void ApplyCheckInterval();
private:
    std::unique_ptr<Ui::OptChkMess> ui;
    QWidget* owner_;
};
