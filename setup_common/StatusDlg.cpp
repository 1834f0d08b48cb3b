#include "setup_common/StatusDlg.h"
#include "ui_StatusDlg.h"

StatusDlg::StatusDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::StatusDlg>())
{
    ui->setupUi(this);
    setFixedSize(size());
}

StatusDlg::~StatusDlg() = default;
