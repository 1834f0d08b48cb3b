#pragma once
// Options menu, Receive Message: the on-receipt options, modal.
#include <QDialog>
#include <memory>

class QWidget;
namespace Ui {
class OptRepMess;
}
struct ClientSettings;

void ShowReceiptOptions(QWidget* owner, ClientSettings& settings);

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
