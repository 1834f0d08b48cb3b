#pragma once
// The history as `kivora --history` prints it: one line per entry, newest first.
#include "history/HistoryTypes.h"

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

}  // namespace History
