#pragma once
// The progress window of CopyInstallFiles: two labels, the source and the destination line.
#include "platform/Ui.h"

#include <QDialog>

// The form compiler puts its classes into a namespace Ui, which would clash with the
// platform's Ui(); the generated header is read with that name changed.
#define Ui UiForm
#include "ui_StatusDlg.h"
#undef Ui

class StatusDlg : public QDialog {
    Q_OBJECT
public:
    explicit StatusDlg(QWidget* parent = nullptr);
    Ui_StatusDlg ui;
};
