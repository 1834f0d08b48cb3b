#pragma once
// The history as `kivora --history` prints it: one line per entry, newest first.
#include "history/HistoryTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace History {

enum class ListingFormat { Text, Tsv, Json };

// The entry's state as the list shows it: "Open" or "Closed" for a note received, the sent
// message's "Waiting", "Taken" or "Unknown".
QString StateText(const HistoryEntry& e);
// One line, without its line end. Every text from a record is printable: control characters
// escaped (text, tsv) or written as JSON escapes, so no line holds a line break or a tab of
// its own and no byte reaches a terminal as a control.
//   text: date and time, in/out, type, from -> to, the text's first line, state
//   tsv:  date and time (ISO 8601), in/out, type code, from, to, telephone, extension, date,
//         time, taken by, state, when taken or closed (or empty), the text
//   json: one object with every field
QString ListingLine(const HistoryEntry& e, ListingFormat format);

// What the lines and the History window show of an entry: its time as "yyyy-MM-dd HH:mm" in
// local time, the type's heading ("Telephone"; an unknown code as it is), the text's first line.
QString ListedTime(qint64 ms);
QString TypeHeading(const QString& code);
QString FirstLine(const QString& text);

// Entries as a CSV file for a spreadsheet: CsvHeader, then CsvLines of the entries, one line
// each (time, in/out, type, from, to, telephone, extension, date, time field, taken by, state,
// when taken or closed, text). Every field is quoted, its quotes doubled, its line breaks kept
// inside it; lines end in CR LF; the file is UTF-8 and starts with its byte-order mark. A field
// a spreadsheet would take as a formula (starting with =, +, -, @, a tab or a CR) gets a
// leading apostrophe, so that a text sent from elsewhere never runs as one.
QByteArray CsvHeader();
QByteArray CsvLines(const QList<HistoryEntry>& entries);

}  // namespace History
