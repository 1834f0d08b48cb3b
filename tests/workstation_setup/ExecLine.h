#pragma once
// Reads a desktop entry's Exec value back into its arguments, as a desktop would.
#include <QString>
#include <QStringList>

inline QStringList ExecArguments(const QString& value)
{
    // The string type's escapes first.
    QString s;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar n = value[++i];
            s += n == QLatin1Char('s')   ? QChar(' ')
                 : n == QLatin1Char('n') ? QChar('\n')
                 : n == QLatin1Char('t') ? QChar('\t')
                 : n == QLatin1Char('r') ? QChar('\r')
                                         : n;
        } else {
            s += c;
        }
    }
    // Then the quoting of the Exec key.
    QStringList args;
    QString cur;
    bool started = false, quoted = false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < s.size()
                && QStringLiteral("\"`$\\").contains(s[i + 1]))
                cur += s[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                cur += c;
        } else if (c == QLatin1Char(' ')) {
            if (started)
                args << cur;
            cur.clear();
            started = false;
        } else if (c == QLatin1Char('"')) {
            quoted = started = true;
        } else {
            cur += c;
            started = true;
        }
    }
    if (started)
        args << cur;
    for (QString& a : args)
        a.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return args;
}

// The value of a key of the [Desktop Entry] group.
inline QString DesktopKey(const QString& entry, const QString& key)
{
    for (const QString& line : entry.split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    return QString();
}
