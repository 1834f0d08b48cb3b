#pragma once
// The pictures of the installation's windows, drawn in code.
#include <QPixmap>

// The messaging programs' picture: a pinned yellow note pad headed MESSAGE with coloured lines.
QPixmap MessagePicture(int size);
// The sibling product's picture beside "Vanta ...".
QPixmap VantaPicture(int size);
