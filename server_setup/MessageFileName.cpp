/*
 * Builds a message file name from a user's name and a number, replacing unsuitable characters one
 * for one.
 */
#include "server_setup/MessageFileName.h"

#include "common/Utilities.h"
#include "platform/Text.h"

using namespace platform;

namespace {

// Legal name characters only; the dot too becomes "_", it would start a second extension.
QChar NameCharacter(QChar c)
{
    const QChar upper = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? c.toUpper() : c;
    if (upper == QLatin1Char('.') || !QLatin1String(LegalNameCharacters).contains(upper))
        return QLatin1Char('_');
    return c;
}

}  // namespace

// "John Smith" with 7 is cut to "Smith", then "Smit", and gives "Smit0007.LMI"; letters keep their
// case.
QString MakeMessageFileName(const QString& name, int number)
{
    QString s = Trim(name);
    const qsizetype space = s.indexOf(QLatin1Char(' '));
    if (space >= 0)
        s = s.mid(space + 1);
    s = s.left(4);
    for (QChar& c : s)
        c = NameCharacter(c);
    // A blank name still gets a stem, as in "_0007.LMI".
    if (s.isEmpty())
        s = QStringLiteral("_");
    return s + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0')) + QStringLiteral(".LMI");
}
