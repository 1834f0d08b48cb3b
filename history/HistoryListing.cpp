/*
 * Turns history entries into text for a person, a script or a spreadsheet: one line per entry in
 * three listing formats, and CSV rows under a header. An entry arrives already read, so nothing
 * here touches the database or keeps state between calls. Each format has its own way to
 * neutralise record text: JSON escaping, CSV quoting, or Printable for the text and tab-separated
 * lines. The time shown beside an entry's state depends on its direction: when it was taken if
 * sent, when it was closed if received.
 */
#include "history/HistoryListing.h"

#include "common/MessageTypes.h"
#include "platform/runtime/Text.h"

#include <QDateTime>
#include <QStringList>

namespace History {

namespace {

QString LocalTime(qint64 ms, bool iso)
{
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
    // Sorts as text and has a fixed width, but drops seconds and the offset; the hour repeated
    // when summer time ends reads the same twice.
    if (!iso)
        return t.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // With the offset from UTC, so that a script reads the same moment anywhere.
    return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate);
}

// A JSON string: what JSON must escape, and besides every character a terminal would take
// as a control.
QString JsonString(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.category() == QChar::Other_Control || c.unicode() == 0x2028
                || c.unicode() == 0x2029)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

// A time that was never set is NULL in the database and reads as 0, which becomes an unquoted null
// instead of a date in 1970.
QString JsonTime(qint64 ms)
{
    return ms > 0 ? JsonString(LocalTime(ms, true)) : QStringLiteral("null");
}

// A CSV field: always quoted, its quotes doubled; a formula's first character made text.
QString CsvField(const QString& value)
{
    QString v = value;
    // The empty test must come first, since front() needs a character. Ordinary values are marked
    // too: a telephone number +49 30 becomes '+49 30.
    if (!v.isEmpty() && QStringLiteral("=+-@\t\r").contains(v.front()))
        v.prepend(QLatin1Char('\''));
    v.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

}  // namespace

// Does not treat 0 as "no time": it would print a date around the start of 1970, so callers test
// for a value above 0 first.
QString ListedTime(qint64 ms) { return LocalTime(ms, false); }

QString TypeHeading(const QString& code)
{
    const MessageType* type = MessageTypeByCode(code);
    return type ? QString::fromLatin1(type->heading) : code;
}

QString FirstLine(const QString& text)
{
    // Cutting at the first CR and then at the first LF of what is left handles CR, LF and CR LF
    // alike. A text that begins with a line break gives an empty line.
    return text.section(QLatin1Char('\r'), 0, 0).section(QLatin1Char('\n'), 0, 0);
}

namespace {
QString CsvLine(const QStringList& fields)
{
    QStringList quoted;
    for (const QString& f : fields)
        quoted << CsvField(f);
    return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}
}  // namespace

QByteArray CsvHeader()
{
    // The mark tells a spreadsheet the file is UTF-8, not the desktop's own code page.
    return (QChar(0xfeff)
            + CsvLine({QStringLiteral("When"), QStringLiteral("In/Out"), QStringLiteral("Type"),
                       QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Telephone"),
                       QStringLiteral("Extension"), QStringLiteral("Date"), QStringLiteral("Time"),
                       QStringLiteral("Taken by"), QStringLiteral("State"),
                       QStringLiteral("Taken or closed"), QStringLiteral("Text")}))
        .toUtf8();
}

// Adds no header, so a list written in several parts needs CsvHeader only before the first. The
// thirteen values must stay in the order of its names.
QByteArray CsvLines(const QList<HistoryEntry>& entries)
{
    QString out;
    for (const HistoryEntry& e : entries) {
        const MessageFields& f = e.fields;
        const qint64 stateAt = e.outgoing ? e.takenAt : e.closedAt;
        out += CsvLine({ListedTime(e.at), e.outgoing ? QStringLiteral("out") : QStringLiteral("in"),
                        TypeHeading(f.typeCode), f.from, f.to.trimmed(), f.telephone, f.extension,
                        f.date, f.time, f.takenBy, StateText(e),
                        stateAt > 0 ? ListedTime(stateAt) : QString(), f.text});
    }
    return out.toUtf8();
}

QString StateText(const HistoryEntry& e)
{
    if (!e.outgoing)
        return e.closedAt > 0 ? QStringLiteral("Closed") : QStringLiteral("Open");
    return SentStateName(e.state);
}

QString ListingLine(const HistoryEntry& e, ListingFormat format)
{
    using platform::Printable;
    const MessageFields& f = e.fields;
    const QString direction = e.outgoing ? QStringLiteral("out") : QStringLiteral("in");
    const qint64 stateAt = e.outgoing ? e.takenAt : e.closedAt;
    switch (format) {
    case ListingFormat::Text: {
        QString state = StateText(e);
        // A waiting message or an open note has no such time, so its state stands alone.
        if (stateAt > 0)
            state += QLatin1Char(' ') + LocalTime(stateAt, false);
        if (e.alarmSet)
            state += QStringLiteral(", alarm");
        // FirstLine runs before Printable: once the line breaks were escaped, it would find none
        // to cut at. leftJustified pads but does not shorten, so a heading of more than 11
        // characters pushes the rest of its line to the right.
        return LocalTime(e.at, false) + QStringLiteral("  ") + direction.leftJustified(3)
               + QStringLiteral("  ") + TypeHeading(f.typeCode).leftJustified(11)
               + QStringLiteral("  ") + Printable(f.from.trimmed()) + QStringLiteral(" -> ")
               + Printable(f.to.trimmed()) + QStringLiteral("  ") + Printable(FirstLine(f.text))
               + QStringLiteral("  [") + state + QLatin1Char(']');
    }
    case ListingFormat::Tsv: {
        const QStringList columns = {LocalTime(e.at, true),
                                     direction,
                                     f.typeCode,
                                     f.from,
                                     f.to.trimmed(),
                                     f.telephone,
                                     f.extension,
                                     f.date,
                                     f.time,
                                     f.takenBy,
                                     StateText(e),
                                     stateAt > 0 ? LocalTime(stateAt, true) : QString(),
                                     f.text};
        QStringList printable;
        // Each column is escaped before the join, so the only tabs in the line are the separators.
        for (const QString& c : columns)
            printable << Printable(c);
        return printable.join(QLatin1Char('\t'));
    }
    case ListingFormat::Json: break;
    }
    // Gives both closed_at and taken_at whatever the direction, with null for the one not set, so
    // an object has the same keys for a note received and a message sent.
    return QStringLiteral("{\"id\":") + QString::number(e.id) + QStringLiteral(",\"at\":")
           + JsonTime(e.at) + QStringLiteral(",\"direction\":") + JsonString(direction)
           + QStringLiteral(",\"type\":") + JsonString(f.typeCode) + QStringLiteral(",\"from\":")
           + JsonString(f.from) + QStringLiteral(",\"to\":") + JsonString(f.to.trimmed())
           + QStringLiteral(",\"telephone\":") + JsonString(f.telephone)
           + QStringLiteral(",\"extension\":") + JsonString(f.extension)
           + QStringLiteral(",\"date\":") + JsonString(f.date) + QStringLiteral(",\"time\":")
           + JsonString(f.time) + QStringLiteral(",\"taken_by\":") + JsonString(f.takenBy)
           + QStringLiteral(",\"text\":") + JsonString(f.text) + QStringLiteral(",\"state\":")
           + JsonString(StateText(e)) + QStringLiteral(",\"closed_at\":") + JsonTime(e.closedAt)
           + QStringLiteral(",\"alarm\":")
           + (e.alarmSet ? QStringLiteral("true") : QStringLiteral("false"))
           + QStringLiteral(",\"taken_at\":") + JsonTime(e.takenAt) + QLatin1Char('}');
}

}  // namespace History
