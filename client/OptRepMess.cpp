/*
 * Shows a modal dialog over the settings object the caller passes in. The constructor fills the
 * widgets from it and only OK writes them back, so Cancel or closing the window leaves the
 * settings as they were.
 */
#include "client/OptRepMess.h"

#include "client/OptionDialogs.h"
#include "common/Config.h"
#include "common/gui/WindowPlacement.h"
#include "platform/gui/FormFonts.h"

#include "ui_OptRepMess.h"

OptRepMess::OptRepMess(QWidget* owner, ClientSettings& settings)
    : QDialog(owner, OptionDialogFlags), ui(std::make_unique<Ui::OptRepMess>()), owner_(owner),
      settings_(settings)
{
    ui->setupUi(this);
    platform::UseInstalledFamilies(this);
    connect(ui->OkBut, &QPushButton::clicked, this, &OptRepMess::ApplyReceiptOptions);
    connect(ui->CanBut, &QPushButton::clicked, this, &QDialog::reject);
    LoadReceiptOptions();
}

OptRepMess::~OptRepMess() = default;

void OptRepMess::LoadReceiptOptions()
{
    if (owner_)
        CentreOver(owner_, this);
    ui->ChkBeep->setValue(settings_.BeepOnReceipt);
    if (settings_.DisplayOnReceipt)
        ui->RadDisp->setValue(true);
    else
        ui->RadIcon->setValue(true);
}

void OptRepMess::ApplyReceiptOptions()
{
    settings_.BeepOnReceipt = ui->ChkBeep->value();
    settings_.DisplayOnReceipt = ui->RadDisp->value();
    // The settings already hold the new choice here, so a failed save loses only the copy in the
    // file: SaveOptions shows its box and the dialog still closes.
    SaveOptions(settings_);
    accept();
}

void ShowReceiptOptions(QWidget* owner, ClientSettings& settings)
{
    OptRepMess dialog(owner, settings);
    dialog.exec();
}
