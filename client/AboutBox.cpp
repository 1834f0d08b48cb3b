#include "client/AboutBox.h"

#include "client/Icons.h"
#include "platform/runtime/SysInfo.h"
#include "platform/runtime/Ui.h"
#include "platform/gui/Windows.h"
#include "platform/gui/FormFonts.h"
#include "platform/gui/SystemMenu.h"

#include "ui_MAboutBox.h"

using namespace platform;

namespace {
constexpr Qt::WindowFlags BoxFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint
                                     | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                     | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
constexpr int IconSize = 32;
}

QString SystemInfoCaptions()
{
    const bool enhanced = (GetWinFlags() & WF::ENHANCED) != 0;
    return (enhanced ? QStringLiteral("386 Enhanced Mode") : QStringLiteral("Standard Mode"))
           + QStringLiteral("\nFree Memory:\nMath Co-processor:");
}

// Starts with a line break because the first caption, the mode, has no value. With 2,097,152 from
// GetFreeSpace and a co-processor present the text is "\n2048 KB\nPresent".
QString SystemInfoValues()
{
    const bool coprocessor = (GetWinFlags() & WF::WF80x87) != 0;
    return QStringLiteral("\n") + QString::number(GetFreeSpace(0) / 1024) + QStringLiteral(" KB\n")
           + (coprocessor ? QStringLiteral("Present") : QStringLiteral("None"));
}

void TrimSystemMenu(QWidget* window)
{
    SystemMenu* menu = GetSystemMenu(window, false);
    for (int position : {8, 7, 5})
        RemoveMenu(menu, position, MF_BYPOSITION);
}

MAboutBox::MAboutBox(QWidget* owner)
    : QDialog(owner, BoxFlags), ui(std::make_unique<Ui::MAboutBox>())
{
    ui->setupUi(this);
    platform::UseInstalledFamilies(this);
    setWindowIcon(ProgramIcon());
    ui->Image1->setPixmap(ProgramIconPixmap(IconSize));
    connect(ui->Cmd_OK, &QPushButton::clicked, this, &QDialog::accept);
    ShowSystemInfo();
}

// Defaulted here, where the form class is complete: the header only forward-declares it, and
// unique_ptr cannot delete an incomplete type.
MAboutBox::~MAboutBox() = default;

void MAboutBox::ShowSystemInfo()
{
    TrimSystemMenu(this);
    const QRect screen = UserInterface().ScreenTwips();
    const QRect box = WindowTwips(this);
    // Half the spare room goes on each side: a screen 15,360 twips wide and a box of 6,000 put the
    // left edge at 4,680.
    MoveWindowTwips(this, (screen.width() - box.width()) / 2, (screen.height() - box.height()) / 2);
    ui->Lbl_Info->setText(SystemInfoCaptions());
    ui->Lbl_InfoValues->setText(SystemInfoValues());
}

void ShowAboutBox(QWidget* owner)
{
    MAboutBox box(owner);
    box.exec();
}
