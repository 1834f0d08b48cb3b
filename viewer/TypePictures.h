#pragma once
// The pictures of the message types, drawn by the suite itself: 50 x 50 pictures on the note's
// yellow for the heading, and icons for the window, each type its own sign in its heading
// colour. The installation kit holds them as files; the note's design-time picture and icon
// are the information type's.
#include <QImage>

struct MessageType;

constexpr int TypePictureSize = 50;
constexpr int TypeIconSize = 32;

QImage DrawTypePicture(const MessageType& type);  // TypePictureSize square, opaque
QImage DrawTypeIcon(const MessageType& type);     // TypeIconSize square, transparent ground
QImage DefaultNotePicture();
QImage DefaultNoteIcon();
