/*
 * Checks a note window from its command line to its closing: what the person sees, what a DDE
 * client can read, and which boxes and beeps come. The command line parser and the placement are
 * tested on their own, without a window. The window tests open a note with startNote(), give it a
 * record built from MessageFields through show(), and read the outcome from Controls(),
 * DdeSource(), the recording ui and the exits counter. Picture and icon errors are reported later
 * from the event loop, so a test that counts boxes must let events run first.
 */
#include "ViewerFixture.h"

#include "viewer/NotePlacement.h"
#include "viewer/NoteTokens.h"

#include "platform/bus/Dde.h"
#include "platform/runtime/Ui.h"

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace platform;

namespace {

// Expected positions pass through the same twips conversion, axis by axis, so the tests hold no
// pixel figures that depend on the screen's resolution.
QPoint Pixels(int leftTwips, int topTwips)
{
    return QPoint(TwipsToPixels(leftTwips), TwipsToPixels(topTwips));
}

// One command line and what must come of it. The picture directory and the note number are kept as
// text, so a missing number is an empty string and not zero.
struct TokenCase {
    const char* line;
    const char* pictureDir;
    const char* noteNumber;
    bool beep;
    bool normal;
};

// The flags are compared as whole text and not as numbers: "-1" does not beep and "00" does not
// open normal. Blanks around the line are dropped, but two blanks inside it make an empty token.
// In the last case the note number is therefore empty, "3" lands in the beep's place, and "1 0" is
// left for the window state, so both flags are false.
TEST(NoteTokens, OnlyOneBeepsAndOnlyZeroOpensNormal)
{
    const TokenCase cases[] = {
        {"C:\\MSG\\ 3 1 0", "C:\\MSG\\", "3", true, true},
        {"  C:\\MSG\\ 3 1 0  ", "C:\\MSG\\", "3", true, true},
        {"C:\\MSG\\ 3 0 1", "C:\\MSG\\", "3", false, false},
        {"C:\\MSG\\ 3 -1 00", "C:\\MSG\\", "3", false, false},
        {"C:\\MSG\\ 3 1 0 extra", "C:\\MSG\\", "3", true, false},  // token 4 is the rest
        {"C:\\MSG\\ 12", "C:\\MSG\\", "12", false, false},
        {"C:\\MSG\\", "C:\\MSG\\", "", false, false},
        {"C:\\MSG\\  3 1 0", "C:\\MSG\\", "", false, false},  // split at single blanks
    };
    for (const TokenCase& c : cases) {
        const NoteTokens t = ParseCommandLine(QLatin1String(c.line));
        EXPECT_EQ(t.PictureDir, QLatin1String(c.pictureDir)) << c.line;
        EXPECT_EQ(t.NoteNumber, QLatin1String(c.noteNumber)) << c.line;
        EXPECT_EQ(t.BeepOnOpen, c.beep) << c.line;
        EXPECT_EQ(t.OpenNormal, c.normal) << c.line;
    }
}

// The left edge moves 500 twips a note and starts over after ten, the top edge moves 650 twips and
// starts over after five. Note 3 gives 3 * 500 = 1500 and 400 + 2 * 650 = 1700; note 6 is back at
// the top with 400, and note 11 falls on note 1's place.
TEST(NotePlacement, CascadeByNoteNumber)
{
    const struct {
        int n, left, top;
    } cases[] = {
        {1, 500, 400},  {3, 1500, 1700}, {5, 2500, 3000},
        {6, 3000, 400}, {11, 500, 400},  {10, 5000, 3000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NotePositionTwips(c.n), QPoint(c.left, c.top)) << c.n;
    // Text that gives no usable number counts as note 1, so a note with an odd number still gets a
    // place on the screen.
    EXPECT_EQ(NoteIndex(QStringLiteral("7")), 7);
    EXPECT_EQ(NoteIndex(QStringLiteral("abc")), 1);
    EXPECT_EQ(NoteIndex(QString()), 1);
    EXPECT_EQ(NoteIndex(QStringLiteral("99999")), 1);  // no 16-bit number
}

// The state before a record arrives: design-time title and heading, no "taken" caption, and the
// topic "vesk", which changes once a record is shown.
TEST_F(ViewerTest, StartPlacesBeepsAndOpensNormal)
{
    vesk& w = startNote(QStringLiteral("C:\\PICS\\ 3 1 0"));
    EXPECT_EQ(w.frameGeometry().topLeft(), Pixels(1500, 1700));
    EXPECT_EQ(env.ui()->beeps, 1);
    EXPECT_TRUE(env.ui()->boxes.isEmpty());
    EXPECT_FALSE(w.isMinimized());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("vesk"));
    EXPECT_EQ(Controls(w).HeaderLabel->text(), QStringLiteral("Information"));
    EXPECT_FALSE(Controls(w).takenlab->isVisibleTo(&w));
    EXPECT_FALSE(Controls(w).sendtext->isVisibleTo(&w));
    EXPECT_FALSE(Controls(w).PostTimer->isActive());
    // The interval is in milliseconds, so one tick is a minute; the timer has its interval from
    // the start but stays stopped.
    EXPECT_EQ(Controls(w).PostTimer->interval(), 60000);
    ASSERT_NE(w.DdeSource(), nullptr);
    EXPECT_EQ(w.DdeSource()->Topic(), QStringLiteral("vesk"));
    EXPECT_EQ(exits, 0);
}

// The other side of both flags: "0" is silent and "1" opens minimised. The frame's position is
// still note 6's, so the placing must not depend on the window being open.
TEST_F(ViewerTest, StartWithoutBeepMinimised)
{
    vesk& w = startNote(QStringLiteral("C:\\PICS\\ 6 0 1"));
    EXPECT_EQ(w.frameGeometry().topLeft(), Pixels(3000, 400));
    EXPECT_EQ(env.ui()->beeps, 0);
    EXPECT_TRUE(w.isMinimized());
}

// A line of blanks counts as empty. The window is built here directly, because startNote() returns
// the window and not the result of Load().
TEST_F(ViewerTest, EmptyCommandLineEndsTheProgram)
{
    vesk w;
    EXPECT_FALSE(w.Load(QStringLiteral("   ")));
    ASSERT_EQ(env.ui()->boxes.size(), 1);
    EXPECT_EQ(env.ui()->boxes[0].text, QStringLiteral("Cannot start message by itself"));
    EXPECT_EQ(env.ui()->boxes[0].title, QStringLiteral("Message Error"));
    EXPECT_EQ(env.ui()->boxes[0].flags, MB::OK | MB::IconExclamation);
    // The order matters as well as the count: the beep comes before the box.
    EXPECT_EQ(env.ui()->events, QStringList({"beep", "box:Message Error"}));
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(w.DdeSource(), nullptr);  // never answered "vesk"
}

TEST_F(ViewerTest, TelephoneRecordShowsEveryField)
{
    vesk& w = startNote();
    const MessageFields f = TeleFields();
    show(Record(f));

    EXPECT_EQ(w.windowTitle(), QStringLiteral("Message 3 - 18:18"));
    // The topic now carries the note number, so from here on a client reaches this note under
    // "message3" and no longer under "vesk".
    EXPECT_EQ(w.DdeSource()->Topic(), QStringLiteral("message3"));
    EXPECT_EQ(Controls(w).HeaderLabel->text(), QStringLiteral("Telephone"));
    EXPECT_EQ(Controls(w).HeaderLabel->palette().color(QPalette::WindowText),
              QColor(128, 128, 128));
    EXPECT_TRUE(Controls(w).takenlab->isVisibleTo(&w));
    EXPECT_EQ(Controls(w).ToField->text(), f.to);
    EXPECT_EQ(Controls(w).FromField->text(), f.from);
    EXPECT_EQ(Controls(w).InTel->text(), f.telephone);
    EXPECT_EQ(Controls(w).inext->text(), f.extension);
    EXPECT_EQ(Controls(w).DateField->text(), f.date);
    EXPECT_EQ(Controls(w).TimeField->text(), f.time);
    EXPECT_EQ(Controls(w).TakenField->text(), f.takenBy);
    // The editor gives its line breaks back as a single line feed, so the shown text is compared
    // with a literal and not with f.text, which the DDE item below must match unchanged.
    EXPECT_EQ(Controls(w).messbox->toPlainText(), QStringLiteral("Please call back\nbefore six"));
    EXPECT_EQ(Controls(w).messbox->document()->blockCount(), 2);
    // The poked record is cleared from its control once it has been taken apart.
    EXPECT_TRUE(Controls(w).sendtext->text().isEmpty());
    EXPECT_TRUE(env.ui()->boxes.isEmpty());
    // The type's picture replaced the design-time one.
    EXPECT_EQ(Controls(w).Posthead->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
              QImage::fromData(kitFile("MESSTELE.BMP")).convertToFormat(QImage::Format_RGB32));

    // What a client reads over DDE: the fields, and the text as it arrived.
    EXPECT_EQ(w.DdeSource()->Item(QStringLiteral("ToField")), f.to);
    EXPECT_EQ(w.DdeSource()->Item(QStringLiteral("TakenField")), f.takenBy);
    EXPECT_EQ(w.DdeSource()->Item(QStringLiteral("messbox")), f.text);
}

// A type code with the heading and text colour it must give; the picture is not listed, since the
// test compares the pictures with one another.
struct HeadingCase {
    const char* code;
    const char* heading;
    QColor colour;
};

// One window takes all five types in turn, so each record must also replace the heading, colour
// and picture left by the one before.
TEST_F(ViewerTest, EachTypeItsHeadingColourAndPicture)
{
    vesk& w = startNote();
    const HeadingCase cases[] = {
        {"info", "Information", QColor(0, 0, 255)}, {"tele", "Telephone", QColor(128, 128, 128)},
        {"warn", "Warning", QColor(0, 255, 0)},     {"remi", "Reminder", QColor(255, 0, 255)},
        {"urge", "Urgent", QColor(255, 0, 0)},
    };
    QList<QImage> pictures;
    for (const HeadingCase& c : cases) {
        MessageFields f = InfoFields();
        f.typeCode = QLatin1String(c.code);
        show(Record(f));
        EXPECT_EQ(Controls(w).HeaderLabel->text(), QLatin1String(c.heading));
        EXPECT_EQ(Controls(w).HeaderLabel->palette().color(QPalette::WindowText), c.colour)
            << c.code;
        pictures << Controls(w).Posthead->pixmap().toImage();
        EXPECT_EQ(pictures.last().size(), QSize(50, 50));
    }
    EXPECT_TRUE(env.ui()->boxes.isEmpty());
    // Each pair is compared once, ten pairs for five types. A picture that failed to change would
    // equal its predecessor and show up here.
    for (int i = 0; i < pictures.size(); ++i)
        for (int j = i + 1; j < pictures.size(); ++j)
            EXPECT_NE(pictures[i], pictures[j]) << cases[i].code << " " << cases[j].code;
    // "tele" was shown once: its caption stays.
    EXPECT_TRUE(Controls(w).takenlab->isVisibleTo(&w));
}

// The caption is hidden at the start and an information record leaves it so; it takes a telephone
// record to bring it out.
TEST_F(ViewerTest, InformationKeepsTakenByHidden)
{
    vesk& w = startNote();
    show(Record(InfoFields()));
    EXPECT_FALSE(Controls(w).takenlab->isVisibleTo(&w));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Message 3 - 9:05"));
}

// A code that matches no type leaves the heading and its colour from the last known type, while
// the fields are still overwritten. That is why a telephone record goes first: "Telephone" is then
// clearly a leftover and not the design-time "Information".
TEST_F(ViewerTest, UnknownCodeKeepsTheHeadingAndReportsThePicture)
{
    vesk& w = startNote();
    show(Record(TeleFields()));
    MessageFields f = InfoFields();
    f.typeCode = QStringLiteral("INFO");  // codes compare exactly
    f.to = QStringLiteral("Green");
    show(Record(f));
    EXPECT_EQ(Controls(w).HeaderLabel->text(), QStringLiteral("Telephone"));
    EXPECT_EQ(Controls(w).HeaderLabel->palette().color(QPalette::WindowText),
              QColor(128, 128, 128));
    EXPECT_EQ(Controls(w).ToField->text(), QStringLiteral("Green"));
    // MESSINFO.BMP is found without regard to case, so only the code's own names count here:
    // they exist, and the pictures load.
    EXPECT_TRUE(env.ui()->boxes.isEmpty());

    f.typeCode = QStringLiteral("note");
    show(Record(f));
    ASSERT_EQ(env.ui()->boxes.size(), 2);  // picture and icon
    // Both boxes carry the bitmap's path, the one for the icon too. The path is the picture
    // directory, "Mess", the code as sent and ".BMP".
    for (const auto& box : env.ui()->boxes)
        EXPECT_EQ(box.text,
                  QStringLiteral("Error loading Icon or Bitmap file\rC:\\PICS\\Messnote.BMP"));
}

// Answers each box only after running the events, as a person's OK comes later; counts how
// many boxes were open at once.
class PatientUi : public RecordingUi {
public:
    // Boxes open at this moment, and the highest count reached since the last reset.
    int open = 0, mostOpen = 0;
    int MessageBox(const QString& text, int flags, const QString& title) override
    {
        // The count goes up before the events run. If a second box were opened from those events,
        // this call would be entered again and mostOpen would reach 2.
        mostOpen = std::max(mostOpen, ++open);
        QCoreApplication::processEvents();
        --open;
        // The box is recorded only when it is answered, so boxes.size() counts finished boxes.
        return RecordingUi::MessageBox(text, flags, title);
    }
};

TEST_F(ViewerTest, PictureAndIconErrorsComeOneAfterTheOther)
{
    auto ui = std::make_shared<PatientUi>();
    // The patient ui has to be in place before the note starts, so that the note's boxes come to
    // it.
    SeamChange uiSeam(&Seams::ui, ui);
    startNote();
    MessageFields f = InfoFields();
    f.typeCode = QStringLiteral("note");
    show(Record(f));
    // The result of the wait is not looked at; the comparison after it fails with the actual count
    // if the time runs out.
    WaitUntil([&] { return ui->boxes.size() == 2; });
    EXPECT_EQ(ui->boxes.size(), 2);
    EXPECT_EQ(ui->mostOpen, 1);
    // A second record while the first one's box is open waits its turn too.
    ui->clear();
    // clear() belongs to the base class and knows nothing of this counter, so it is set back by
    // hand.
    ui->mostOpen = 0;
    show(Record(f));
    show(Record(f));
    // Two records with two boxes each make four.
    WaitUntil([&] { return ui->boxes.size() == 4; });
    EXPECT_EQ(ui->boxes.size(), 4);
    EXPECT_EQ(ui->mostOpen, 1);
}

// Either file missing, or a bitmap without a picture in it, gives exactly one box, since the other
// file still loads. The heading, fields and title are filled in all the same.
TEST_F(ViewerTest, MissingPictureOrIconNamesTheBitmap)
{
    const QString expected =
        QStringLiteral("Error loading Icon or Bitmap file\rC:\\PICS\\Messwarn.BMP");
    struct Case {
        const char* remove;
        const char* replaceWithText;
    };
    const Case cases[] = {
        {"C:\\PICS\\MESSWARN.BMP", nullptr},
        {"C:\\PICS\\POSTwarn.ICO", nullptr},
        {nullptr, "C:\\PICS\\MESSWARN.BMP"},  // no picture inside
    };
    for (const Case& c : cases) {
        env.ui()->clear();
        // Each case gets a new note, so the picture compared below is the one from before any
        // record.
        vesk& w = startNote();
        if (c.remove)
            Kill(QLatin1String(c.remove));
        if (c.replaceWithText)
            env.writeFile(QLatin1String(c.replaceWithText), "not a picture");
        const QImage before = Controls(w).Posthead->pixmap().toImage();
        MessageFields f = InfoFields();
        f.typeCode = QStringLiteral("warn");
        show(Record(f));
        ASSERT_EQ(env.ui()->boxes.size(), 1) << (c.remove ? c.remove : c.replaceWithText);
        EXPECT_EQ(env.ui()->boxes[0].text, expected);
        EXPECT_EQ(env.ui()->boxes[0].title, QStringLiteral("Message Error"));
        EXPECT_EQ(env.ui()->boxes[0].flags, MB::OK | MB::IconExclamation);
        EXPECT_EQ(Controls(w).HeaderLabel->text(), QStringLiteral("Warning"));
        EXPECT_EQ(Controls(w).ToField->text(), f.to);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Message 3 - 9:05"));
        if (c.remove && QString::fromLatin1(c.remove).endsWith(QLatin1String("BMP"))) {
            EXPECT_EQ(Controls(w).Posthead->pixmap().toImage(), before);  // the old picture stays
        }
        // The files outlive the note, so both are put back; otherwise the next case would meet two
        // faults and get two boxes.
        env.writeFile(QStringLiteral("C:\\PICS\\MESSWARN.BMP"), kitFile("MESSWARN.BMP"));
        env.writeFile(QStringLiteral("C:\\PICS\\POSTwarn.ICO"), kitFile("POSTwarn.ICO"));
    }
}

// A picture is read by the format its name gives first; one that is not what its name says
// is still read by its contents.
TEST_F(ViewerTest, AMisnamedPictureIsReadByItsContents)
{
    vesk& w = startNote();
    const QImage picture = QImage::fromData(kitFile("MESSWARN.BMP"));
    QByteArray png;
    QBuffer buffer(&png);
    // The open has to succeed before the save, and && keeps that order.
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
    env.writeFile(QStringLiteral("C:\\PICS\\MESSWARN.BMP"), png);
    MessageFields f = InfoFields();
    f.typeCode = QStringLiteral("warn");
    show(Record(f));
    EXPECT_TRUE(env.ui()->boxes.isEmpty());
    // Both images are brought to one pixel format, because images of different formats do not
    // compare equal even when they look the same.
    EXPECT_EQ(Controls(w).Posthead->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
              picture.convertToFormat(QImage::Format_RGB32));
}

// The text is set directly instead of through show(), so that the test can look before any event
// runs. By then the topic and the fields are already new, and only the box is still to come.
TEST_F(ViewerTest, PictureErrorComesAfterThePokeIsAnswered)
{
    vesk& w = startNote();
    Kill(QStringLiteral("C:\\PICS\\MESSINFO.BMP"));
    Controls(w).sendtext->setText(Record(InfoFields()));  // what a poke does before it is answered
    EXPECT_TRUE(env.ui()->boxes.isEmpty());
    EXPECT_EQ(w.DdeSource()->Topic(), QStringLiteral("message3"));
    EXPECT_EQ(Controls(w).ToField->text(), InfoFields().to);
    QCoreApplication::processEvents();
    EXPECT_EQ(env.ui()->boxes.size(), 1);
}

// Joined as plain text, the code would give C:\PICS\Mess\..\..\X.BMP, which leads to C:\X.BMP.
// Good files are put there on purpose: two error boxes and an unchanged picture then show that the
// code was refused, and not merely that nothing was found.
TEST_F(ViewerTest, CodeWithPathCharactersIsNoFileName)
{
    vesk& w = startNote();
    env.writeFile(QStringLiteral("C:\\X.BMP"), kitFile("MESSURGE.BMP"));
    env.writeFile(QStringLiteral("C:\\X.ICO"), kitFile("POSTurge.ICO"));
    const QImage before = Controls(w).Posthead->pixmap().toImage();
    MessageFields f = InfoFields();
    f.typeCode = QStringLiteral("\\..\\..\\X");
    show(Record(f));
    ASSERT_EQ(env.ui()->boxes.size(), 2);
    EXPECT_EQ(Controls(w).Posthead->pixmap().toImage(), before);
}

// Without a separator the whole record is taken as the type code. The box keeps the start of the
// path and ends in "...", which holds the message under 400 characters.
TEST_F(ViewerTest, HugeCodeIsReportedWithItsPathCut)
{
    startNote();
    show(QString(100000, u'y'));
    ASSERT_EQ(env.ui()->boxes.size(), 2);
    const QString text = env.ui()->boxes[0].text;
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("Error loading Icon or Bitmap file\rC:\\PICS\\Messyyy")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("yyy...")));
    EXPECT_LT(text.size(), 400);
}

// A note number that is no number counts as 1 for the placing only; the title and the topic keep
// "abc" as it was given.
TEST_F(ViewerTest, ShortRecordsAndOddNoteNumbers)
{
    vesk& w = startNote(QStringLiteral("C:\\PICS\\ abc 0 0"));
    EXPECT_EQ(w.frameGeometry().topLeft(), Pixels(500, 400));  // placed as note 1
    // A record cut short: its fields where they stand, and all of it in the message box, so
    // that the person can read whatever did arrive.
    show(QStringLiteral("info@@Smith@@"));
    EXPECT_EQ(Controls(w).ToField->text(), QStringLiteral("Smith"));
    EXPECT_TRUE(Controls(w).FromField->text().isEmpty());
    EXPECT_TRUE(Controls(w).TimeField->text().isEmpty());
    EXPECT_EQ(Controls(w).messbox->toPlainText(), QStringLiteral("info@@Smith@@"));
    EXPECT_EQ(w.DdeSource()->Item(QStringLiteral("messbox")), QStringLiteral("info@@Smith@@"));
    // The time never arrived, so the title ends after its dash.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Message abc - "));
    EXPECT_EQ(w.DdeSource()->Topic(), QStringLiteral("messageabc"));
    EXPECT_TRUE(env.ui()->boxes.isEmpty());

    show(QStringLiteral("no separator at all"));
    EXPECT_EQ(Controls(w).HeaderLabel->text(), QStringLiteral("Information"));
    EXPECT_TRUE(Controls(w).ToField->text().isEmpty());
    EXPECT_EQ(Controls(w).messbox->toPlainText(), QStringLiteral("no separator at all"));

    // Eight fields with their separators and the text without its own: still cut short.
    const QString unended = Record(InfoFields()).chopped(2);
    // Only the last separator is gone, yet the box shows the whole record and not just the message
    // text; the complete record after it brings back the text alone.
    show(unended);
    EXPECT_EQ(Controls(w).messbox->toPlainText(), unended);
    show(Record(InfoFields()));
    EXPECT_EQ(Controls(w).messbox->toPlainText(), QStringLiteral("Call me"));
}

// An empty poke must not count as a record, or the title and topic would change. Afterwards a
// telephone record fills every field, so that the empty ones in the next record are seen to blank
// the old values.
TEST_F(ViewerTest, EmptyPokeChangesNothingAndALaterRecordOverwrites)
{
    vesk& w = startNote();
    show(QString());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("vesk"));
    EXPECT_EQ(w.DdeSource()->Topic(), QStringLiteral("vesk"));

    show(Record(TeleFields()));
    MessageFields f = InfoFields();
    f.typeCode = QStringLiteral("urge");
    f.takenBy.clear();
    show(Record(f));
    EXPECT_EQ(Controls(w).HeaderLabel->text(), QStringLiteral("Urgent"));
    EXPECT_EQ(Controls(w).FromField->text(), f.from);
    EXPECT_TRUE(Controls(w).InTel->text().isEmpty());
    EXPECT_TRUE(Controls(w).TakenField->text().isEmpty());
    EXPECT_EQ(Controls(w).messbox->toPlainText(), f.text);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Message 3 - 9:05"));
    EXPECT_EQ(w.DdeSource()->Topic(), QStringLiteral("message3"));
}

// A label returns its text as it was set even when it draws it as rich text, so it is the format
// check that proves the tags are shown.
TEST_F(ViewerTest, RichTextInAFieldIsShownAsTyped)
{
    vesk& w = startNote();
    MessageFields f = InfoFields();
    f.from = QStringLiteral("<b>Brown</b>");
    show(Record(f));
    EXPECT_EQ(Controls(w).FromField->textFormat(), Qt::PlainText);
    EXPECT_EQ(Controls(w).FromField->text(), f.from);
}

// In the tests ending the program is only counted, so the window is still there to be closed a
// second time, and that close counts again.
TEST_F(ViewerTest, CloseButtonAndWindowCloseEndTheProgram)
{
    vesk& w = startNote();
    Controls(w).endbut->click();
    EXPECT_EQ(exits, 1);
    w.close();
    EXPECT_EQ(exits, 2);
}

}  // namespace
