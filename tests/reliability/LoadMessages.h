#pragma once
// The texts the workstation drivers send: "<sender>#<seq>" (four digits), a blank and a filler whose length
// and letters follow from sender and number, so a receiver can tell a whole text from a damaged
// one without knowing what was sent.
#include <QString>

QString LoadMessageText(const QString& sender, int seq, int fillerMax);

struct LoadTag {
    QString sender;
    int seq = 0;
};
// False when the text is no whole load message of the given filler rule.
bool ParseLoadMessage(const QString& text, int fillerMax, LoadTag& tag);
