/*
 * Checks the printer object from page text to finished PDF. The line tests replay short print
 * sequences on fresh objects and compare the collected lines. The output tests end a page with
 * VANTAMSG_PRINT_FILE naming the PDF, or with that variable, the printer or the printing module
 * missing, and check both the error and what is left of the page. The variable belongs to the
 * whole process, so the fixture puts it back after each test. The module test runs a separate
 * program, so that each print loads the module anew.
 */
#include "ErrorOf.h"
#include "IpcFixture.h"

#include "platform/gui/Printer.h"
#include "platform/runtime/RunError.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace platform;

namespace {

// One row of the table: print drives a fresh object, and lines is the whole page expected from it,
// including a last line that no NewLine has ended.
struct LinesCase {
    const char* what;
    std::function<void(PrinterObject&)> print;
    QStringList lines;
};

TEST(PrinterLines, ZonesTabsAndLineBreaks)
{
    // A print zone is 14 columns wide. A comma at column 1 still moves a full zone, so x follows
    // 14 blanks; after 14 characters the position is again a zone start, and y follows 28.
    const QString pad14(14, u' ');
    const LinesCase cases[] = {
        {"; joins",
         [](PrinterObject& p) { p.Print("To   : ").Print("B").NewLine(); },
         {"To   : B"}},
        {", to the next zone",
         [](PrinterObject& p) { p.Print("ab").Comma().Print("c"); },
         {"ab" + QString(12, u' ') + "c"}},
        {", at a zone start",
         [&](PrinterObject& p) { p.Comma().Print("x").NewLine().Print(pad14).Comma().Print("y"); },
         {pad14 + "x", pad14 + pad14 + "y"}},
        {"tab to a column",
         [](PrinterObject& p) { p.Tab(20).Print("Telephone"); },
         {QString(19, u' ') + "Telephone"}},
        {"tab to the current column",
         [](PrinterObject& p) { p.Print("ab").Tab(3).Print("x"); },
         {"abx"}},
        {"tab behind the position",
         [](PrinterObject& p) { p.Print("abcdef").Tab(3).Print("x"); },
         {"abcdef", "  x"}},
        {"zone then tab (note line 8)",
         [](PrinterObject& p) {
             // The text fills 10 columns, the comma moves to column 15 and the tab to column 30.
             // That leaves 29 columns before the extension, 10 of text and 19 blank.
             p.Print("Tel  : ").Print("123").Comma().Tab(30).Print("Ext  : ").Print("45");
         },
         {"Tel  : 123" + QString(19, u' ') + "Ext  : 45"}},
        {"line breaks in an item",
         [](PrinterObject& p) { p.Print("one\r\ntwo\nthree\rfour").NewLine(); },
         {"one", "two", "three", "four"}},
        {"empty lines",
         [](PrinterObject& p) { p.NewLine().NewLine().Print("x").NewLine(); },
         {"", "", "x"}},
    };
    for (const LinesCase& c : cases) {
        // A new object for each case, so no position or unfinished line carries over from the case
        // before.
        PrinterObject p;
        c.print(p);
        EXPECT_EQ(p.Lines(), c.lines) << c.what;
    }
}

class PrinterOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        oldFile_ = qgetenv("VANTAMSG_PRINT_FILE");
        // qgetenv gives an empty array both for an unset and for an empty variable; this flag lets
        // TearDown tell them apart.
        hadFile_ = qEnvironmentVariableIsSet("VANTAMSG_PRINT_FILE");
    }
    void TearDown() override
    {
        if (hadFile_)
            qputenv("VANTAMSG_PRINT_FILE", oldFile_);
        else
            qunsetenv("VANTAMSG_PRINT_FILE");
    }
    QTemporaryDir dir_;
    QByteArray oldFile_;
    bool hadFile_ = false;
};

TEST_F(PrinterOutput, EndDocWritesThePageAsPdf)
{
    const QString pdf = dir_.filePath("note.pdf");
    qputenv("VANTAMSG_PRINT_FILE", QFile::encodeName(pdf));
    PrinterObject& p = Printer();
    p.NewLine().NewLine().Tab(20).Print("Telephone").NewLine();
    p.Print("Tel  : ").Print("0171 555").Comma().Tab(30).Print("Ext  : ").Print("42").NewLine();
    p.Print("first line\r\nsecond line").NewLine();
    // Taken before EndDoc, which empties the page; the same lines must then come back from
    // LastDocument.
    const QStringList lines = p.Lines();
    p.EndDoc();
    EXPECT_EQ(p.LastDocument(), lines);
    EXPECT_TRUE(p.Lines().isEmpty());

    // A missing file has size 0 too, so this covers both no file and an empty one.
    ASSERT_TRUE(QFileInfo(pdf).size() > 0);
    QFile head(pdf);
    ASSERT_TRUE(head.open(QIODevice::ReadOnly));
    EXPECT_TRUE(head.read(5) == "%PDF-");
    // Reading the text back needs this tool. Without it the test ends here, with only the file's
    // header checked.
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        return;
    QProcess extract;
    extract.start(pdftotext, {"-layout", pdf, "-"});
    ASSERT_TRUE(extract.waitForFinished(20000));
    const QString text = QString::fromUtf8(extract.readAllStandardOutput());
    EXPECT_TRUE(text.contains("Telephone")) << text.toStdString();
    // The extraction folds runs of blanks; words and line order still show.
    EXPECT_TRUE(text.simplified().contains("Tel : 0171 555 Ext : 42")) << text.toStdString();
    EXPECT_TRUE(text.contains("first line\nsecond line")) << text.toStdString();
    // Fixed pitch: the extension stands at column 30 as in the page's lines.
    const QStringList out = text.split(u'\n');
    for (const QString& line : out) {
        if (line.contains("Ext  :")) {
            // Column 30 less column 1 gives 29. Measuring from the start of the Tel label cancels
            // any left margin in the extracted text.
            EXPECT_EQ(line.indexOf("Ext  :") - line.indexOf("Tel  :"), 29) << line.toStdString();
        }
    }
}

TEST_F(PrinterOutput, FailuresAreErrorsNotSilentSuccess)
{
    // The parent directories do not exist, so the file cannot be created.
    qputenv("VANTAMSG_PRINT_FILE", QFile::encodeName(dir_.filePath("no/such/dir/note.pdf")));
    PrinterObject p;
    p.Print("x").NewLine();
    EXPECT_EQ(ErrorOf([&] { p.EndDoc(); }), RunErr::PathFileAccess) << "an unwritable print file";
    EXPECT_TRUE(p.Lines().isEmpty());
    EXPECT_FALSE(p.LastFoundNoPrinter()) << "a failing file is no missing printer";

    qunsetenv("VANTAMSG_PRINT_FILE");
    // With the variable unset, EndDoc turns to the default printer. Skipping here keeps the test
    // from printing on a real one.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a default printer";
    // The failed EndDoc has emptied the page, so it needs a new line to print.
    p.Print("x").NewLine();
    EXPECT_EQ(ErrorOf([&] { p.EndDoc(); }), RunErr::DeviceUnavailable) << "without a printer";
    EXPECT_TRUE(p.LastFoundNoPrinter());
    // The page that found no printer can still be written as PDF.
    const QString pdf = dir_.filePath("instead.pdf");
    EXPECT_EQ(ErrorOf([&] { p.WriteLastDocumentAsPdf(pdf); }), 0);
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
}

TEST_F(PrinterOutput, WithoutThePrintingModuleNothingIsPrinted)
{
    const QString pdf = dir_.filePath("note.pdf");
    qputenv("VANTAMSG_PRINT_FILE", QFile::encodeName(pdf));
    // Points the module's path at a file that was never put in the directory. The print file
    // itself could be written, so the error comes from the module alone.
    SeamChange missing(&Seams::printModule, dir_.filePath("vantamsg-print.module"));
    PrinterObject p;
    p.Print("x").NewLine();
    try {
        p.EndDoc();
        ADD_FAILURE() << "no error without the printing module";
    } catch (const RunError& e) {
        // The error is caught here by hand because its detail, which must name the path tried, is
        // checked as well as its number.
        EXPECT_EQ(e.number(), RunErr::DeviceUnavailable);
        EXPECT_TRUE(e.detail().contains(dir_.filePath("vantamsg-print.module")))
            << e.detail().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(p.Lines().isEmpty());
}

// A program finds the module beside itself, as the kit's programs do; without it, printing
// fails with an error, not in silence.
TEST(PrintModule, OpenedBesideTheProgramAtTheFirstPrint)
{
    QTemporaryDir dir;
    const QString peer = dir.filePath("platform_ipc_peer");
    const QString module = dir.filePath("vantamsg-print.module");
    // Program and module are copied into one directory so that the module can be removed later
    // without touching the kit's own.
    ASSERT_TRUE(QFile::copy(IPC_PEER, peer));
    ASSERT_TRUE(QFile::copy(VANTAMSG_KIT_DIR "/vantamsg-print.module", module));
    // Runs the copied program once and gives the line it printed, without its line break. The
    // offscreen platform lets it run without a display.
    const auto print = [&](const QString& pdf) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VANTAMSG_PRINT_FILE", pdf);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(peer, {"print", "Telephone"});
        EXPECT_TRUE(p.waitForFinished(60000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    const QString pdf = dir.filePath("note.pdf");
    EXPECT_EQ(print(pdf), "printed");
    QFile page(pdf);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(page.read(5) == "%PDF-");

    ASSERT_TRUE(QFile::remove(module));
    const QString missing = dir.filePath("missing.pdf");
    // The program prints the error's number, a blank and its detail; only the beginning is
    // compared, as more detail may follow.
    EXPECT_TRUE(print(missing).startsWith("error 68 the printing module cannot be loaded"));
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST(PrinterLines, KillDocDropsThePage)
{
    PrinterObject p;
    p.Print("gone").NewLine();
    p.KillDoc();
    EXPECT_TRUE(p.Lines().isEmpty());
    // A dropped page does not count as the last document either.
    EXPECT_TRUE(p.LastDocument().isEmpty());
}

}  // namespace
