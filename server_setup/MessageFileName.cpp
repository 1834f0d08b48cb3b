/*
 * Builds 8.3 message file names from the start of a user's name, the record's digits and a fixed
 * extension. MessageFileNameChoices lists the candidates, longest name part first, and
 * MakeMessageFileName walks that list with the caller's test until one is free.
 */
#include "server_setup/MessageFileName.h"

#include "common/Constants.h"
#include "common/Utilities.h"
#include "platform/runtime/Text.h"

using namespace platform;

namespace {

const QLatin1String Extension(".LMI");
constexpr int NameDigits = 4;  // the fewest digits, with leading zeros
constexpr int LastFourDigitNumber = 9999;
constexpr int BaseWidth = 8;  // the name before the extension, as 8.3 names allow

// Legal name characters only; the dot too becomes "_", it would start a second extension.
QChar NameCharacter(QChar c)
{
    // Only a to z are folded, and only for the lookup; a permitted letter keeps its own case in
    // the result.
    const QChar upper = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? c.toUpper() : c;
    if (upper == QLatin1Char('.') || !QLatin1String(LegalNameCharacters).contains(upper))
        return QLatin1Char('_');
    return c;
}

}  // namespace

QStringList MessageFileNameChoices(const QString& name, int number)
{
    static_assert(BaseWidth + 4 == MessageFileNameWidth, "an 8.3 name fills the record's field");
    const QString digits = QStringLiteral("%1").arg(number, NameDigits, 10, QLatin1Char('0'));
    // Number 12 gives "0012" and room for four letters, 10001 leaves three, and eight digits leave
    // none.
    const qsizetype room = qMin<qsizetype>(NameDigits, BaseWidth - digits.size());
    if (number < 0 || room < 1)
        return {};
    QString s = Trim(name);
    const qsizetype space = s.indexOf(QLatin1Char(' '));
    if (space >= 0)
        s = s.mid(space + 1);
    s = s.left(room);
    for (QChar& c : s)
        c = NameCharacter(c);
    // A blank name still needs one character here; with an empty text the loop below would add no
    // choice.
    if (s.isEmpty())
        s = QStringLiteral("_");
    if (digits.size() == NameDigits)
        return {s + digits + Extension};
    QStringList choices;
    for (qsizetype width = s.size(); width >= 1; --width)
        choices << s.left(width) + digits + Extension;
    return choices;
}

QString MakeMessageFileName(const QString& name, int number,
                            const std::function<bool(const QString&)>& taken)
{
    const QStringList choices = MessageFileNameChoices(name, number);
    if (number <= LastFourDigitNumber || !taken)
        return choices.value(0);
    for (const QString& choice : choices) {
        if (!taken(choice))
            return choice;
    }
    return {};
}
