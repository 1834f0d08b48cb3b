/*
 * Lays text lines out on pages with a QPainter and sends them to a PDF file or the default
 * printer. The exported function passes its arguments to printPages, which chooses the device
 * first, measures the font against it, and only then wraps and draws. That order is needed because
 * the columns and the rows per page follow from the device's resolution and page layout.
 */
#include "platform/gui/print/PrintPages.h"

#include "platform/runtime/RunError.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <type_traits>

namespace {

// The lines cut to the page width, so no text runs off the paper.
QStringList wrapped(const QStringList& lines, int columns)
{
    QStringList out;
    for (const QString& line : lines) {
        // Without the test for a width of 0 or less, the loop below would not advance. An empty
        // line passes here too and keeps its row.
        if (line.size() <= columns || columns <= 0) {
            out << line;
            continue;
        }
        for (qsizetype i = 0; i < line.size(); i += columns)
            out << line.mid(i, columns);
    }
    return out;
}

int printPages(const QStringList& lines, const QString& file, QString& detail)
{
    using namespace platform;
    QPrinter printer(QPrinter::HighResolution);
    const bool toFile = !file.isEmpty();
    detail = file;
    if (toFile) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    } else {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) {
            detail = QLatin1String(NoDefaultPrinterDetail);
            return RunErr::DeviceUnavailable;
        }
        printer.setPrinterName(info.printerName());
    }
    printer.setDocName(QStringLiteral("Message"));

    QPainter painter;
    if (!painter.begin(&printer))
        return toFile ? RunErr::PathFileAccess : RunErr::DeviceUnavailable;

    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(10);
    painter.setFont(font);
    // Measured for the printer, so text sizes and the page rectangle are both in its device
    // pixels.
    const QFontMetricsF metrics(font, &printer);
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const qreal lineHeight = metrics.lineSpacing();
    const int columns = static_cast<int>(page.width() / metrics.horizontalAdvance(u'M'));
    // With 0 rows, the test below would match before the first line and then not again, so no
    // later page would be started.
    const int perPage = qMax(1, static_cast<int>(page.height() / lineHeight));

    int row = 0;
    for (const QString& line : wrapped(lines, columns)) {
        // Turned only when another line waits: 60 lines at 60 rows fill one page, with no blank
        // one after it.
        if (row == perPage) {
            if (!printer.newPage()) {
                painter.end();
                return RunErr::DeviceIO;
            }
            row = 0;
        }
        painter.drawText(QPointF(0, row * lineHeight + metrics.ascent()), line);
        ++row;
    }
    if (!painter.end())
        return toFile ? RunErr::DeviceIO : RunErr::DeviceUnavailable;
    if (printer.printerState() == QPrinter::Error)
        return RunErr::DeviceIO;
    return 0;
}

}  // namespace

// The type is checked here, where the module is built, against what the programs call.
extern "C" Q_DECL_EXPORT int VantaMsgPrintPages(const QStringList& lines, const QString& file,
                                                QString& detail)
{
    static_assert(std::is_same_v<decltype(&VantaMsgPrintPages), platform::PrintPagesFunction>);
    return printPages(lines, file, detail);
}
