#pragma once
// A drive list: the platform's drives as "c: [label]" ("c:" for a drive without a volume
// label), starting at the process's current drive. Change is emitted whenever the selected
// drive changes, by the user or by setDrive, as the old drive list did.
#include <QComboBox>

class DriveListBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QString drive READ drive WRITE setDrive)
public:
    explicit DriveListBox(QWidget* parent = nullptr);
    QString drive() const;
    // Selects the drive named by the first letter of `drive`; a drive not in the list is ignored.
    void setDrive(const QString& drive);
    // Reads the drives again, keeping the selection where that drive still exists.
    void refresh();
signals:
    void Change();
};
