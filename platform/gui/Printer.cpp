#include "platform/gui/Printer.h"

#include "platform/RunError.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace platform {

namespace {

constexpr int kZoneWidth = 14;

void padTo(QString& line, qsizetype length)
{
    if (line.size() < length)
        line += QString(length - line.size(), u' ');
}

// Pieces of a text between its line breaks (CR LF, LF or CR).
QStringList splitLines(const QString& text)
{
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(u'\r', u'\n');
    return unified.split(u'\n');
}

// The lines cut to the page width, so no text runs off the paper.
QStringList wrapped(const QStringList& lines, int columns)
{
    QStringList out;
    for (const QString& line : lines) {
        if (line.size() <= columns || columns <= 0) {
            out << line;
            continue;
        }
        for (qsizetype i = 0; i < line.size(); i += columns)
            out << line.mid(i, columns);
    }
    return out;
}

void render(const QStringList& lines)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw RunError(RunErr::DeviceUnavailable,
                       QStringLiteral("printing needs the window system"));

    QPrinter printer(QPrinter::HighResolution);
    const QString file = qEnvironmentVariable("VANTAMSG_PRINT_FILE");
    const bool toFile = !file.isEmpty();
    if (toFile) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    } else {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            throw RunError(RunErr::DeviceUnavailable, QStringLiteral("no default printer"));
        printer.setPrinterName(info.printerName());
    }
    printer.setDocName(QStringLiteral("Message"));

    QPainter painter;
    if (!painter.begin(&printer))
        throw RunError(toFile ? RunErr::PathFileAccess : RunErr::DeviceUnavailable, file);

    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(10);
    painter.setFont(font);
    const QFontMetricsF metrics(font, &printer);
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const qreal lineHeight = metrics.lineSpacing();
    const int columns = static_cast<int>(page.width() / metrics.horizontalAdvance(u'M'));
    const int perPage = qMax(1, static_cast<int>(page.height() / lineHeight));

    const QStringList printed = wrapped(lines, columns);
    int row = 0;
    for (const QString& line : printed) {
        if (row == perPage) {
            if (!printer.newPage()) {
                painter.end();
                throw RunError(RunErr::DeviceIO, file);
            }
            row = 0;
        }
        painter.drawText(QPointF(0, row * lineHeight + metrics.ascent()), line);
        ++row;
    }
    if (!painter.end())
        throw RunError(toFile ? RunErr::DeviceIO : RunErr::DeviceUnavailable, file);
    if (printer.printerState() == QPrinter::Error)
        throw RunError(RunErr::DeviceIO, file);
}

}  // namespace

PrinterObject& PrinterObject::Print(const QString& item)
{
    const QStringList pieces = splitLines(item);
    lines_.last() += pieces.first();
    for (qsizetype i = 1; i < pieces.size(); ++i)
        lines_.append(pieces.at(i));
    return *this;
}

PrinterObject& PrinterObject::Comma()
{
    QString& line = lines_.last();
    padTo(line, (line.size() / kZoneWidth + 1) * kZoneWidth);
    return *this;
}

PrinterObject& PrinterObject::Tab(int column)
{
    const qsizetype target = qMax(1, column) - 1;
    if (lines_.last().size() > target)
        lines_.append(QString());
    padTo(lines_.last(), target);
    return *this;
}

PrinterObject& PrinterObject::NewLine()
{
    lines_.append(QString());
    return *this;
}

void PrinterObject::EndDoc()
{
    last_ = Lines();
    lines_ = QStringList{QString()};
    render(last_);
}

void PrinterObject::KillDoc() { lines_ = QStringList{QString()}; }

QStringList PrinterObject::Lines() const
{
    // The line in progress counts once something is on it; a finished line always counts.
    QStringList lines = lines_;
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList PrinterObject::LastDocument() const { return last_; }

PrinterObject& Printer()
{
    static PrinterObject printer;
    return printer;
}

}  // namespace platform
