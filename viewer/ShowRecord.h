#pragma once
#include <QString>

class vesk;

// Shows the record that stands in the note's `sendtext` (runs on every change of it): the DDE
// topic becomes "message" + note number, the heading, pictures and fields follow the record,
// the caption becomes "Message n - hh:mm", then `sendtext` is cleared. An empty `sendtext`
// changes nothing.
void ShowRecord(vesk& note);

// Loads the type's picture into `Posthead` and its icon as the window's icon; each one that
// cannot be loaded is reported with the picture's path (once the events run again, so that a
// poke is answered first) and the old one stays.
void LoadTypePictures(vesk& note, const QString& code);

// Reports `text` once the events run again, so that the poke that caused it is answered first:
// a box waiting for its OK inside a poke would hold the client until its link times out. The
// boxes come one after the other.
void ReportAfterPoke(vesk& note, const QString& text);
