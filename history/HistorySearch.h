#pragma once
// A person's search words as a full-text query. Whatever is typed is text: quotes, "*", "-",
// "AND", "NEAR(" or a lone parenthesis neither change the query's meaning nor make it fail.
#include <QString>
#include <QStringList>

namespace History {
// The words of `typed` as the index splits text into words: runs of letters, digits and
// combining marks; everything else separates.
QStringList SearchWords(const QString& typed);
// Every word as a quoted prefix term, all of them required; "" when `typed` holds no word.
QString MatchExpression(const QString& typed);
}
