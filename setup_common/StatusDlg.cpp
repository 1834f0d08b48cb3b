#include "setup_common/StatusDlg.h"
#include "ui_StatusDlg.h"

#include "common/gui/WindowPlacement.h"
#include "platform/runtime/Text.h"
#include "platform/gui/FormFonts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

using namespace platform;

namespace {

void ShowLine(QLabel* label, const QString& heading, const QString& path)
{
    // The line break of the old caption (line feed, carriage return) as a label shows it.
    label->setText(heading + QLatin1Char('\n') + UCase(path));
}

// The copy does not return to the event loop until it is done, so the window is drawn here:
// a window just shown must first be mapped by the window system (until then a repaint draws
// nothing), and each change is painted and handed to the screen at once. Input waits.
void PaintNow(QWidget* window)
{
    QElapsedTimer mapping;
    mapping.start();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    while (window->windowHandle() && !window->windowHandle()->isExposed()
           && mapping.elapsed() < 2000)
        QCoreApplication::processEvents(
            QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents, 20);
    window->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

class StatusProgress : public CopyProgress {
public:
    explicit StatusProgress(QWidget* owner) : dialog_(owner)
    {
        if (owner)
            CentreOver(owner->window(), &dialog_);
        dialog_.show();
        PaintNow(&dialog_);
    }
    void Copying(const QString& source, const QString& destination) override
    {
        dialog_.ShowCopying(source, destination);
        PaintNow(&dialog_);
    }

private:
    StatusDlg dialog_;
};

}  // namespace

StatusDlg::StatusDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::StatusDlg>())
{
    ui->setupUi(this);
    platform::UseInstalledFamilies(this);
    setFixedSize(size());
}

StatusDlg::~StatusDlg() = default;

void StatusDlg::ShowCopying(const QString& source, const QString& destination)
{
    ShowLine(ui->Label1, QStringLiteral("Source file: "), source);
    ShowLine(ui->Label2, QStringLiteral("Destination file: "), destination);
}

std::unique_ptr<CopyProgress> StatusWindow(QWidget* owner)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    return std::make_unique<StatusProgress>(owner);
}
