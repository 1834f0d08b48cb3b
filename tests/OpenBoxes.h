#pragma once
// The Qt message boxes showing now, as a person at the desk would see them.
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QWidget>

inline QList<QMessageBox*> OpenBoxes()
{
    QList<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            boxes << box;
    return boxes;
}
