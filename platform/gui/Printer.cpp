#include "platform/gui/Printer.h"

#include "platform/runtime/RunError.h"
#include "platform/runtime/Seams.h"
#include "platform/gui/print/PrintPages.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <dlfcn.h>

namespace platform {

namespace {

constexpr int kZoneWidth = 14;

// Adds blanks up to the length; a longer line is left as it is.
void padTo(QString& line, qsizetype length)
{
    if (line.size() < length)
        line += QString(length - line.size(), u' ');
}

// Pieces of a text between its line breaks (CR LF, LF or CR).
QStringList splitLines(const QString& text)
{
    QString unified = text;
    // The pair must go first, or CR LF would count as two breaks. An empty text still gives one
    // empty piece, which Print relies on.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(u'\r', u'\n');
    return unified.split(u'\n');
}

// Opened once, at the first print, and kept: Qt's print support stays loaded from then on. A
// seams' module is opened again when the seams name another.
PrintPagesFunction openedModule = nullptr;
QString openedSeamModule;

QString seamModule()
{
    const Seams* seams = InstalledSeams();
    return seams ? seams->printModule : QString();
}

// The seams' module, else beside the program first (the kit, a build, the installed window
// programs), then the installation's private folder.
QStringList moduleCandidates(const QString& seam)
{
    if (!seam.isEmpty())
        return {seam};
    const QString dir = QCoreApplication::applicationDirPath();
    const QString file = QLatin1String(PrintModuleFile);
    return {
        dir + u'/' + file,
        QDir::cleanPath(dir + QStringLiteral("/" VANTAMSG_PRINT_MODULE_FROM_PROGRAM "/") + file)};
}

PrintPagesFunction printModule()
{
    const QString seam = seamModule();
    if (openedModule && seam == openedSeamModule)
        return openedModule;
    openedModule = nullptr;
    openedSeamModule = seam;
    QString failures;
    for (const QString& path : moduleCandidates(seam)) {
        void* module = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            failures += QStringLiteral("\n") + QString::fromLocal8Bit(::dlerror());
            continue;
        }
        openedModule = reinterpret_cast<PrintPagesFunction>(::dlsym(module, PrintPagesSymbol));
        if (openedModule)
            return openedModule;
        failures +=
            QStringLiteral("\n") + path + QStringLiteral(": no ") + QLatin1String(PrintPagesSymbol);
        ::dlclose(module);
    }
    throw RunError(RunErr::DeviceUnavailable,
                   QStringLiteral("the printing module cannot be loaded:") + failures);
}

// Renders `lines` on the default printer, or into the PDF file `pdfFile` when it is not empty.
// `noPrinter` tells whether it failed only because no default printer is installed.
void render(const QStringList& lines, const QString& pdfFile, bool& noPrinter)
{
    noPrinter = false;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw RunError(RunErr::DeviceUnavailable,
                       QStringLiteral("printing needs the window system"));
    QString detail;
    const int failure = printModule()(lines, pdfFile, detail);
    if (!failure)
        return;
    noPrinter = pdfFile.isEmpty() && failure == RunErr::DeviceUnavailable
                && detail == QLatin1String(NoDefaultPrinterDetail);
    throw RunError(failure, detail);
}

}  // namespace

PrinterObject& PrinterObject::Print(const QString& item)
{
    const QStringList pieces = splitLines(item);
    // The first piece continues the line in progress: "ab" followed by an item "c", CR LF, "d"
    // gives the lines "abc" and "d".
    lines_.last() += pieces.first();
    for (qsizetype i = 1; i < pieces.size(); ++i)
        lines_.append(pieces.at(i));
    return *this;
}

PrinterObject& PrinterObject::Comma()
{
    QString& line = lines_.last();
    // Moves on by at least one column: a line of 5 characters grows to 14, and one of exactly 14
    // grows to 28.
    padTo(line, (line.size() / kZoneWidth + 1) * kZoneWidth);
    return *this;
}

PrinterObject& PrinterObject::Tab(int column)
{
    // The count of characters before the column. Tab(10) gives 9: a line of 9 stays as it is, one
    // of 10 starts a new line padded to 9. Columns below 1 count as 1.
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
    render(last_, qEnvironmentVariable("VANTAMSG_PRINT_FILE"), noPrinter_);
}

void PrinterObject::WriteLastDocumentAsPdf(const QString& file) const
{
    if (file.isEmpty())
        throw RunError(RunErr::PathFileAccess, QStringLiteral("no PDF file named"));
    bool noPrinter = false;
    render(last_, file, noPrinter);
}

void PrinterObject::KillDoc() { lines_ = QStringList{QString()}; }

QStringList PrinterObject::Lines() const
{
    // The line in progress counts once something is on it; a finished line always counts.
    QStringList lines = lines_;
    // After "a" and one NewLine the result is just "a"; a second NewLine adds one blank line. An
    // untouched page gives an empty list.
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
