/*
 * Turns a note's number into a window position in twips, so that successive notes open staggered.
 */
#include "viewer/NotePlacement.h"

#include "platform/runtime/Ui.h"
#include "platform/gui/Windows.h"

#include <cstdint>

using namespace platform;

int NoteIndex(const QString& noteNumber)
{
    bool ok = false;
    const int n = noteNumber.toInt(&ok, 10);
    // "40000" parses but exceeds 16 bits, so it counts as note 1, like "abc".
    if (!ok || n < INT16_MIN || n > INT16_MAX)
        return 1;
    return n;
}

// Note 12 opens at (1000, 1050); note 0 has remainder -1 and opens at (0, -250).
QPoint NotePositionTwips(int n)
{
    // C++ division truncates, so the remainder follows the sign of the dividend.
    return QPoint(500 + 500 * ((n - 1) % 10), 400 + 650 * ((n - 1) % 5));
}

void PlaceNoteWindow(QWidget* note, const QString& noteNumber)
{
    const QPoint at = NotePositionTwips(NoteIndex(noteNumber));
    MoveWindowTwips(note, at.x(), at.y());
}
