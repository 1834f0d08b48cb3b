/*
 * Fills a combo box with one entry per drive and selects by the entry's first letter. The
 * constructor fills it before connecting Change, and later refreshes rebuild it with signals
 * blocked.
 */
#include "setup_common/DriveListBox.h"

#include "platform/drives/DosPath.h"
#include "setup_common/DirectoryRoutines.h"

#include <QSignalBlocker>
#include <exception>

using namespace platform;

DriveListBox::DriveListBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    refresh();
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit Change(); });
}

QString DriveListBox::drive() const { return currentText(); }

void DriveListBox::setDrive(const QString& drive)
{
    if (drive.isEmpty())
        return;
    const QChar letter = drive.at(0).toLower();
    for (int i = 0; i < count(); ++i) {
        if (itemText(i).at(0) == letter) {
            setCurrentIndex(i);
            return;
        }
    }
}

void DriveListBox::refresh()
{
    // Clearing and refilling move the index, so listeners get no Change from here, even if the
    // selection ends on another drive.
    const QSignalBlocker quiet(this);
    QString keep = currentText();
    if (keep.isEmpty()) {
        try {
            keep = QString(CurDrive());
        } catch (const std::exception&) {
            keep = QStringLiteral("c");
        }
    }
    clear();
    for (const QString& d : ListDrives()) {
        if (!d.isEmpty())
            addItem(DriveEntry(d.at(0)));
    }
    // The first entry is the fallback, which stays if setDrive finds no match.
    setCurrentIndex(count() > 0 ? 0 : -1);
    setDrive(keep);
}
