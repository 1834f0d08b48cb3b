/*
 * Clicks the Print button of a note and compares what came out: the lines the printer object kept,
 * the message boxes, and the text read back from the PDF. A fixture points the print file at a
 * temporary folder, and its derived fixture takes the printer away so that the error box and the
 * offer to save a PDF can be driven with prepared answers. Box and dialog answers are queued
 * before the click, because the click itself runs through them.
 */
#include "NoPrinter.h"
#include "ViewerFixture.h"

#include "viewer/NotePdf.h"

#include "platform/gui/Printer.h"
#include "platform/runtime/RunError.h"

#include <QTemporaryDir>

#include <optional>

using namespace platform;

namespace {

// Columns count from 1, so At(20, "Telephone") puts 19 blanks before the word.
QString At(int column, const QString& text) { return QString(column - 1, u' ') + text; }

// The first part, then a 14-column zone and column 30 for the second part.
QString TwoParts(const QString& first, const QString& second)
{
    // Padding to 29 makes the second part start at column 30: "Tel  : 0123 456789" has 18
    // characters and gets 11 blanks. leftJustified does not cut, so a first part longer than 29
    // would push the second one right.
    return first.leftJustified(29) + second;
}

class PrintTest : public ViewerTest {
protected:
    PrintTest() { qputenv("VANTAMSG_PRINT_FILE", pdf().toLocal8Bit()); }
    // The environment belongs to the whole process; left set, the variable would send a later
    // test's print to a folder that is gone with this fixture.
    ~PrintTest() override { qunsetenv("VANTAMSG_PRINT_FILE"); }
    QString pdf() const { return QDir(dir.path()).filePath(QStringLiteral("note.pdf")); }

    // Only for prints that should succeed, since any box counts as a failure here; the error tests
    // click the button themselves.
    QStringList printed(const MessageFields& f)
    {
        vesk& w = startNote();
        show(Record(f));
        Controls(w).PrintBut->click();
        EXPECT_TRUE(env.ui()->boxes.isEmpty());
        EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);  // back to the default pointer
        return Printer().LastDocument();
    }

    // Nine lines, so the body starts at index 9 and the telephone line is index 7. The To line
    // keeps the blanks that pad the name to 25 characters.
    static QStringList Head(const MessageFields& f, const QString& heading)
    {
        return {QString(),
                QString(),
                At(20, heading),
                At(22, QStringLiteral("Message")),
                QString(),
                QStringLiteral("To   : ") + f.to,
                QStringLiteral("From: ") + f.from,
                TwoParts(QStringLiteral("Tel  : ") + f.telephone,
                         QStringLiteral("Ext  : ") + f.extension),
                TwoParts(QStringLiteral("Date:") + f.date, QStringLiteral("Time:") + f.time)};
    }

    QTemporaryDir dir;
};

TEST_F(PrintTest, TelephoneNoteWithTakenByAndTwoLines)
{
    const MessageFields f = TeleFields();
    const QStringList expected =
        Head(f, QStringLiteral("Telephone"))
        + QStringList{QStringLiteral("Taken By :Jones"), QStringLiteral("Message :"), QString(),
                      QStringLiteral("Please call back"), QStringLiteral("before six")};
    EXPECT_EQ(printed(f), expected);

    // The page itself, as the printer got it.
    const std::optional<QStringList> text = PdfText(pdf());
    // The printed lines are already compared by now, so without pdftotext only the look into the
    // PDF is dropped.
    if (!text)
        GTEST_SKIP() << "pdftotext is not installed";
    const QStringList& lines = *text;
    // The list is searched for whole entries, and the heading was printed behind 19 blanks, so
    // this counts on the extracted lines coming without them.
    EXPECT_TRUE(lines.contains(QStringLiteral("Telephone"))) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Taken By :Jones")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Please call back")));
    EXPECT_TRUE(lines.contains(QStringLiteral("before six")));
}

TEST_F(PrintTest, NoTakenByLineWhenItIsEmpty)
{
    MessageFields f = InfoFields();
    // Two line breaks in a row must keep their empty line: three entries, the middle one empty.
    f.text = QStringLiteral("one\r\n\r\nthree");
    const QStringList expected =
        Head(f, QStringLiteral("Information"))
        + QStringList{QStringLiteral("Message :"), QString(), QStringLiteral("one"), QString(),
                      QStringLiteral("three")};
    EXPECT_EQ(printed(f), expected);
}

TEST_F(PrintTest, LongTelephoneStillReachesColumnThirty)
{
    MessageFields f = TeleFields();
    f.telephone = QStringLiteral("012345678901234");  // 15 characters: past the second zone
    const QStringList lines = printed(f);
    // Stops the test before index 7 is read from a list that is too short.
    ASSERT_GT(lines.size(), 7);
    // With its label the number takes 22 characters, which leaves seven blanks before column 30.
    EXPECT_EQ(lines[7],
              TwoParts(QStringLiteral("Tel  : 012345678901234"), QStringLiteral("Ext  : 42")));
}

TEST_F(PrintTest, PrinterErrorIsReported)
{
    // Replaces the path set by the constructor with one whose folders do not exist, so the file
    // cannot be created.
    qputenv("VANTAMSG_PRINT_FILE",
            QDir(dir.path()).filePath(QStringLiteral("no/such/dir/note.pdf")).toLocal8Bit());
    vesk& w = startNote();
    show(Record(TeleFields()));
    Controls(w).PrintBut->click();
    ASSERT_EQ(env.ui()->boxes.size(), 1);
    EXPECT_EQ(env.ui()->boxes[0].text, Error(RunErr::PathFileAccess));
    EXPECT_EQ(env.ui()->boxes[0].title, QStringLiteral("Message Error"));
    EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(Printer().Lines().isEmpty());  // nothing left over for the next print
}

// A machine without a printer: CUPS pointed at a server that is not there, no print file set.
class PrintWithoutPrinter : public PrintTest {
protected:
    // Runs after the constructors, so noPrinter_ is already in effect when it is asked; a skip
    // here keeps the test body from running.
    void SetUp() override
    {
        if (!NoPrinter::Holds())
            GTEST_SKIP() << "this machine still has a default printer";
    }
    QString home() const { return noPrinter_.home(); }

    // Print clicked on a telephone note, the box answered, then the offer `offerAnswer`.
    void clickPrint(int offerAnswer)
    {
        vesk& w = startNote();
        show(Record(TeleFields()));
        // Taken in order: OK for the error box, then the answer to the question about the PDF.
        env.ui()->answers << ID::OK << offerAnswer;
        Controls(w).PrintBut->click();
        EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
        EXPECT_TRUE(Printer().Lines().isEmpty());
    }
    // Asks for at least two boxes, so that callers can go on to check for a third one. A failed
    // ASSERT leaves only this helper, not the calling test.
    void expectBoxThenOffer()
    {
        const QList<RecordingUi::Box>& boxes = env.ui()->boxes;
        ASSERT_GE(boxes.size(), 2);
        EXPECT_EQ(boxes[0].text, Error(RunErr::DeviceUnavailable));
        EXPECT_EQ(boxes[0].title, QStringLiteral("Message Error"));
        EXPECT_EQ(boxes[1].text, QLatin1String(SaveAsPdfQuestion));
        EXPECT_EQ(boxes[1].flags, MB::YesNo | MB::IconQuestion);
    }

private:
    // Made after the base class, whose dir it needs, and destroyed before that folder is removed.
    NoPrinter noPrinter_{dir.path()};
};

TEST_F(PrintWithoutPrinter, BoxThenOfferSavesThePrintersPage)
{
    const QString chosen = dir.filePath(QStringLiteral("chosen.pdf"));
    saveAnswers << chosen;
    clickPrint(ID::Yes);
    expectBoxThenOffer();
    EXPECT_EQ(env.ui()->boxes.size(), 2) << "no error after the PDF was written";
    // The 3 is the note number from startNote's default command line, and the folder is the home
    // itself as long as it has no Documents folder.
    EXPECT_EQ(saveDialogs, QStringList{QStringLiteral("Save Note as PDF: ") + home()
                                       + QStringLiteral("/Note 3.pdf")});

    const std::optional<QStringList> text = PdfText(chosen);
    if (!text)
        GTEST_SKIP() << "pdftotext is not installed";
    // Every line the printer got, in its order (the extraction folds runs of blanks).
    const MessageFields f = TeleFields();
    // Blank lines are dropped and runs of blanks folded on both sides, so the words and their
    // order are compared, not the columns: "Ext  : 42" becomes "Ext : 42".
    QStringList got;
    for (const QString& line : *text)
        if (!line.simplified().isEmpty())
            got << line.simplified();
    QStringList expected;
    for (const QString& line : Printer().LastDocument())
        if (!line.simplified().isEmpty())
            expected << line.simplified();
    EXPECT_EQ(got, expected) << got.join(u'|').toStdString();
    // Fixed texts as well, since two empty lists would also be equal.
    EXPECT_TRUE(expected.contains(QStringLiteral("Taken By :Jones")));
    EXPECT_TRUE(expected.contains(QStringLiteral("before six")));
}

TEST_F(PrintWithoutPrinter, DeclinedOrCancelledWritesNothing)
{
    const QString chosen = dir.filePath(QStringLiteral("chosen.pdf"));
    clickPrint(ID::No);
    expectBoxThenOffer();
    EXPECT_TRUE(saveDialogs.isEmpty()) << "no dialog after No";

    // Empties the box list, so that the checks below see the second print's boxes from index 0.
    env.ui()->clear();
    clickPrint(ID::Yes);  // and the dialog cancelled: saveAnswers is empty
    expectBoxThenOffer();
    EXPECT_EQ(saveDialogs.size(), 1);
    EXPECT_EQ(env.ui()->boxes.size(), 2);
    // Looks in both places a file could have landed: the test's folder and the one the dialog
    // suggested.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.pdf")}).isEmpty());
    EXPECT_TRUE(QDir(home()).entryList(QDir::Files).isEmpty());
}

TEST_F(PrintWithoutPrinter, TheDialogStartsInTheDocumentsFolder)
{
    // Made before the click, which is when the suggested path is worked out. No save answer is
    // queued, so the dialog counts as cancelled and only its suggestion matters.
    QDir().mkpath(home() + QStringLiteral("/Documents"));
    clickPrint(ID::Yes);
    EXPECT_EQ(saveDialogs, QStringList{QStringLiteral("Save Note as PDF: ") + home()
                                       + QStringLiteral("/Documents/Note 3.pdf")});
}

TEST_F(PrintWithoutPrinter, AnUnwritableFileIsReported)
{
    // The dialog's choice is accepted and the writing then fails, which adds a third box after the
    // usual two.
    saveAnswers << dir.filePath(QStringLiteral("no/such/dir/note.pdf"));
    clickPrint(ID::Yes);
    expectBoxThenOffer();
    ASSERT_EQ(env.ui()->boxes.size(), 3);
    EXPECT_EQ(env.ui()->boxes[2].text, Error(RunErr::PathFileAccess));
    EXPECT_EQ(env.ui()->boxes[2].title, QStringLiteral("Message Error"));
}

// Without the printing module no PDF can be written either: the box alone, no offer.
TEST_F(PrintWithoutPrinter, NoOfferWhenThePrintingModuleIsMissing)
{
    // Points the module's path at a file that does not exist; the object has to live until the
    // click is over.
    SeamChange missing(&Seams::printModule, dir.filePath(QStringLiteral("vantamsg-print.module")));
    // Yes is queued on purpose: if an offer did come, it would open a save dialog and the last
    // check would fail.
    clickPrint(ID::Yes);
    ASSERT_EQ(env.ui()->boxes.size(), 1);
    EXPECT_EQ(env.ui()->boxes[0].text, Error(RunErr::DeviceUnavailable));
    EXPECT_TRUE(saveDialogs.isEmpty());
}

}  // namespace
