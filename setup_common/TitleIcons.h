#pragma once
// The two pictures of the setup programs' title windows, drawn here (48 x 48 pixels).
#include <QPixmap>

QPixmap VantaTitleIcon();    // beside "Vanta ..."
QPixmap MessageTitleIcon();  // beside "Message": the suite's program picture
