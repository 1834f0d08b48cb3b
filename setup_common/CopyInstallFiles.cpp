// Copying an installation directory, libraries into the system directory.
#include "setup_common/CopyInstallFiles.h"

#include "common/Utilities.h"
#include "platform/DosPath.h"
#include "platform/RunError.h"
#include "platform/Text.h"
#include "setup_common/HourglassPointer.h"
#include "setup_common/StatusDlg.h"
#include "ui_StatusDlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <exception>
#include <memory>

using namespace platform;

namespace {

QString WithBackslash(QString dir)
{
    if (!dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('\\');
    return dir;
}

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
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents
                                            | QEventLoop::WaitForMoreEvents,
                                        20);
    window->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Names starting with a dot are hidden files on this platform, as hidden files were never
// listed by the old one.
bool IsHiddenName(const QString& name) { return name.startsWith(QLatin1Char('.')); }

}  // namespace

bool IsSystemLibraryName(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".DLL"), Qt::CaseInsensitive)
        || fileName.endsWith(QLatin1String(".so"), Qt::CaseInsensitive);
}

QString GetSystemDir()
{
    constexpr int BufferSize = 145;
    QString dir = SystemDir().left(BufferSize - 1);
    return WithBackslash(dir);
}

bool CopyInstallFiles(const QString& source, const QString& destination, QWidget* owner)
{
    const QString systemDir = GetSystemDir();
    std::unique_ptr<StatusDlg> status;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        status = std::make_unique<StatusDlg>(owner);
        if (owner)
            CentreOver(owner->window(), status.get());
        status->show();
        PaintNow(status.get());
    }
    HourglassPointer hourglass;
    const QString from = WithBackslash(source);
    const QString to = WithBackslash(destination);
    try {
        const QStringList names = Dir(from + QStringLiteral("*.*"), DirKind::Files);
        for (const QString& name : names) {
            if (IsHiddenName(name))
                continue;
            if (status) {
                ShowLine(status->form()->Label1, QStringLiteral("Source file: "), from + name);
                ShowLine(status->form()->Label2, QStringLiteral("Destination file: "), to + name);
                PaintNow(status.get());
            }
            if (IsSystemLibraryName(name)) {
                // A library already in the system directory is never replaced.
                if (!FileExists(systemDir + name))
                    FileCopy(from + name, systemDir + name);
            } else {
                FileCopy(from + name, to + name);
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}
