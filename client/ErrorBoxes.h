#pragma once
// How the client's fronts (its window and its command lines) show a routine's failure: as the
// old program's "Message Error" box, through the message-box service (a window's box, or the
// console's line on standard error). The routines themselves show nothing: a send returns its
// failures once its record lock is free, and a fetch hands them to the FailureReport its front
// gives, between two passes; the fetch's front opens them without waiting for OK
// (OpenErrorBox), so the next fetches run while a box waits for someone at the desk.
#include "common/Result.h"

#include <QVector>

// Its box under its title ("Message Error" where it names none), after a beep when the failure
// asks for one.
void ShowErrorBox(const Failure& failure);
void ShowErrorBoxes(const QVector<Failure>& failures);  // in the order they came
// A failure that ends the client's start: a beep (unless the failure says none), then its box
// under its title ("Message Error" where it names none).
void ShowClientFailure(const Failure& failure);
// As ShowErrorBox, without waiting for OK; a box still open from before is not shown (nor
// beeps) again.
void OpenErrorBox(const Failure& failure);
