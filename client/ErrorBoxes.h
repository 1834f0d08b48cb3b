#pragma once
// The client's "Message Error" boxes. A routine that holds a record lock keeps its boxes here
// and they are shown once the lock is released: a box waiting for OK must not hold off the
// other workstations. A fetch does not even wait for them (OpenErrorBoxes): the next fetches
// run while a box waits for someone at the desk.
#include "common/Result.h"

#include <QString>
#include <QVector>

struct ErrorBox {
    QString text;
    bool beep = false;
};
using ErrorBoxes = QVector<ErrorBox>;

void ShowErrorBox(const ErrorBox& box);
// A failure that ends the client's start: a beep, then its box under its title ("Message Error"
// where it names none).
void ShowClientFailure(const Failure& failure);
void ShowErrorBoxes(const ErrorBoxes& boxes);  // in the order they were kept
// Without waiting for OK; a box still open from before is not shown (nor beeps) again.
void OpenErrorBox(const ErrorBox& box);
void OpenErrorBoxes(const ErrorBoxes& boxes);
