#include "ViewerFixture.h"

#include "platform/gui/Printer.h"
#include "platform/RunError.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace platform;

namespace {

QString At(int column, const QString& text) { return QString(column - 1, u' ') + text; }

// The first part, then a 14-column zone and column 30 for the second part.
QString TwoParts(const QString& first, const QString& second)
{
    return first.leftJustified(29) + second;
}

class PrintTest : public ViewerTest {
protected:
    PrintTest()
    {
        qputenv("VANTAMSG_PRINT_FILE", pdf().toLocal8Bit());
        SetPrintModuleForTests(QStringLiteral(VANTAMSG_KIT_DIR "/vantamsg-print.module"));
    }
    ~PrintTest() override { qunsetenv("VANTAMSG_PRINT_FILE"); }
    QString pdf() const { return QDir(dir.path()).filePath(QStringLiteral("note.pdf")); }

    QStringList printed(const MessageFields& f)
    {
        vesk& w = startNote();
        show(Record(f));
        Controls(w).PrintBut->click();
        EXPECT_TRUE(env.ui()->boxes.isEmpty());
        EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);  // back to the default pointer
        return Printer().LastDocument();
    }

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
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QProcess p;
    p.start(pdftotext, {QStringLiteral("-layout"), pdf(), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(20000));
    QStringList lines;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        lines << line.trimmed();
    EXPECT_TRUE(lines.contains(QStringLiteral("Telephone"))) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Taken By :Jones")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Please call back")));
    EXPECT_TRUE(lines.contains(QStringLiteral("before six")));
}

TEST_F(PrintTest, NoTakenByLineWhenItIsEmpty)
{
    MessageFields f = InfoFields();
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
    ASSERT_GT(lines.size(), 7);
    EXPECT_EQ(lines[7],
              TwoParts(QStringLiteral("Tel  : 012345678901234"), QStringLiteral("Ext  : 42")));
}

TEST_F(PrintTest, PrinterErrorIsReported)
{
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

}  // namespace
