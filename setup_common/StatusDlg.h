#pragma once
// The progress window of CopyInstallFiles: two labels, the source and the destination line.
#include "platform/Ui.h"

#include <QDialog>

#include "ui_StatusDlg.h"

class StatusDlg : public QDialog {
    Q_OBJECT
public:
    explicit StatusDlg(QWidget* parent = nullptr);
    Ui::StatusDlg ui;
};
