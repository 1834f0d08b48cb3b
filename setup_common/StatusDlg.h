#pragma once
// The progress window of CopyInstallFiles: two labels, the source and the destination line.
#include "setup_common/CopyInstallFiles.h"

#include <QDialog>
#include <memory>

namespace Ui {
class StatusDlg;
}

class StatusDlg : public QDialog {
    Q_OBJECT
public:
    explicit StatusDlg(QWidget* parent = nullptr);
    ~StatusDlg() override;
    // Shows the file being copied: the source line and the destination line.
    void ShowCopying(const QString& source, const QString& destination);

private:
    std::unique_ptr<Ui::StatusDlg> ui;
};

// A shown StatusDlg (centred over owner's window when given) as a copy's progress; nullptr
// without a QApplication.
std::unique_ptr<CopyProgress> StatusWindow(QWidget* owner);
