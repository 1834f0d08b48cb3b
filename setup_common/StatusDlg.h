#pragma once
// The progress window of CopyInstallFiles: two labels, the source and the destination line.
#include <QDialog>
#include <memory>

namespace Ui { class StatusDlg; }

class StatusDlg : public QDialog {
    Q_OBJECT
public:
    explicit StatusDlg(QWidget* parent = nullptr);
    ~StatusDlg() override;
    Ui::StatusDlg* form() const { return ui.get(); }

private:
    std::unique_ptr<Ui::StatusDlg> ui;
};
