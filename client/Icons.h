#pragma once
// The client's toolbar pictures, drawn by the program itself (the program icon is the suite's).
#include "common/gui/ProgramIcon.h"

#include <QIcon>
#include <QPixmap>

QPixmap NewNotePicture();   // a note pad with a page turning
QPixmap PostPicture();      // an envelope in front of a note
QPixmap VantaPicture();     // an IN / OUT board
QPixmap DateTimePicture();  // a calendar page and a clock
QPixmap DropDownPicture();  // the arrow of the receiver button
// The program icon with `count` in a filled circle at its lower right; the plain icon for 0.
QIcon CountedProgramIcon(int count);
