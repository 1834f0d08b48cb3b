#pragma once
// Options menu, Check Message: the check interval, modal.
#include <QDialog>
#include <memory>

class QWidget;
namespace Ui {
class OptChkMess;
}
struct ClientSettings;

void ShowCheckInterval(QWidget* owner, ClientSettings& settings);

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
