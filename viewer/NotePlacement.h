#pragma once
// Where a note opens: a cascade by note number.
#include <QPoint>
#include <QString>

class QWidget;

// The note number as a 16-bit integer; a text that is no such number counts as note 1.
int NoteIndex(const QString& noteNumber);
// Left and top of note n in twips: 500 + 500 x ((n - 1) mod 10), 400 + 650 x ((n - 1) mod 5),
// the remainder taking the sign of n - 1.
QPoint NotePositionTwips(int n);
void PlaceNoteWindow(QWidget* note, const QString& noteNumber);
