/*
 * Builds each text purely from sender, number and filler limit, so the parser can check one by
 * rebuilding it, provided both sides pass the same fillerMax.
 */
#include "LoadMessages.h"

namespace {

int FillerLength(const QString& sender, int seq, int fillerMax)
{
    if (fillerMax <= 0)
        return 0;
    unsigned h = 0;
    for (QChar c : sender)
        h = h * 31u + c.unicode();
    // Unsigned arithmetic wraps harmlessly, and the + 1 lets fillerMax itself occur: sender "A",
    // seq 1, limit 10 gives (65 + 7919) % 11 = 9.
    return int((h + unsigned(seq) * 7919u) % unsigned(fillerMax + 1));
}

QString Filler(const QString& sender, int seq, int fillerMax)
{
    const int length = FillerLength(sender, seq, fillerMax);
    QString f;
    f.reserve(length);
    for (int i = 0; i < length; ++i)
        f += QChar(u'a' + (seq + i) % 26);
    return f;
}

}  // namespace

QString LoadMessageText(const QString& sender, int seq, int fillerMax)
{
    return sender + QLatin1Char('#') + QStringLiteral("%1").arg(seq, 4, 10, QLatin1Char('0'))
           + QLatin1Char(' ') + Filler(sender, seq, fillerMax);
}

bool ParseLoadMessage(const QString& text, int fillerMax, LoadTag& tag)
{
    // The filler holds only letters, so searching from the end lets a sender contain '#'.
    const qsizetype hash = text.lastIndexOf(QLatin1Char('#'));
    const qsizetype blank = hash < 0 ? -1 : text.indexOf(QLatin1Char(' '), hash);
    if (hash <= 0 || blank < 0)
        return false;
    bool number = false;
    const int seq = text.mid(hash + 1, blank - hash - 1).toInt(&number);
    if (!number || seq < 1)
        return false;
    tag.sender = text.left(hash);
    tag.seq = seq;
    // The comparison also rejects unpadded numbers such as "#7 "; tag is already overwritten even
    // then.
    return text == LoadMessageText(tag.sender, seq, fillerMax);
}
