#include "history/HistorySearch.h"

namespace History {

namespace {
bool IsWordCharacter(QChar c)
{
    // The index's tokenizer (unicode61) keeps letters, digits, private-use characters and
    // combining marks in a word.
    return c.isLetterOrNumber() || c.isMark() || c.category() == QChar::Other_PrivateUse
           || c.isSurrogate();
}
}

QStringList SearchWords(const QString& typed)
{
    QStringList words;
    QString word;
    for (const QChar c : typed) {
        if (IsWordCharacter(c)) {
            word += c;
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
        }
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

QString MatchExpression(const QString& typed)
{
    QStringList terms;
    // A word holds no quote (quotes separate words), so quoting it makes it a plain string:
    // AND, OR, NOT and NEAR are words then, not operators.
    for (const QString& w : SearchWords(typed))
        terms << QLatin1Char('"') + w + QStringLiteral("\"*");
    return terms.join(QLatin1Char(' '));
}

}  // namespace History
