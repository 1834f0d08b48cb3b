#include "setup_common/StatusDlg.h"

StatusDlg::StatusDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    ui->setupUi(this);
    setFixedSize(size());
}
