#pragma once
// The client's pictures, drawn by the program itself: the program icon and the toolbar icons.
#include <QIcon>
#include <QPixmap>

QIcon ProgramIcon();                 // a pinned yellow note pad headed MESSAGE
QPixmap ProgramIconPixmap(int size);
QPixmap NewNotePicture();            // a note pad with a page turning
QPixmap PostPicture();               // an envelope in front of a note
QPixmap VantaPicture();              // an IN / OUT board
QPixmap DateTimePicture();           // a calendar page and a clock
QPixmap DropDownPicture();           // the arrow of the receiver button
