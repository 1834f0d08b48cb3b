// The note and its alarm dialog as a person meets them with the keyboard and a screen reader,
// and the dialog whole on the screen wherever its note stands.
#include "FormChecks.h"
#include "ViewerFixture.h"

#include "viewer/AlarmInfo.h"
#include "viewer/SetAlarmDiag.h"

#include "platform/runtime/Ui.h"
#include "platform/gui/FormFonts.h"
#include "platform/gui/Windows.h"

#include <QFontDatabase>

using namespace platform;

namespace {

TEST_F(ViewerTest, TabOrderAndNamesOfTheNoteAndTheAlarmDialog)
{
    UseFormFonts();
    vesk& w = startNote();
    show(Record(TeleFields()));
    AlarmInfo firstOnly;
    firstOnly.AlarmOn = firstOnly.FirstRingOn = -1;
    AlarmInfo repeatOnly;
    repeatOnly.AlarmOn = repeatOnly.RepeatOn = -1;
    auto alarm = [&w](const AlarmInfo& settings) {
        return [&w, settings]() -> std::unique_ptr<QWidget> {
            return std::make_unique<SetAlarmDiag>(&w, settings);
        };
    };
    const QMap<QString, QString> boxes = {{"FtHour", "Hour"},
                                          {"FtMins", "Minute"},
                                          {"IntMins", "Minutes Between Rings"},
                                          {"IntNTimes", "No. of Times"}};
    ExpectKeyboardAndNames(
        &w, {
                {"vesk",
                 nullptr,
                 {"messbox", "endbut", "PrintBut", "SetAlBut"},
                 {{"messbox", "Message"}}},
                {"SetAlarmDiag, no alarm",
                 alarm(AlarmInfo{}),
                 {"NoAlarm", "AlSetBut", "AlCanBut"},
                 boxes},
                {"SetAlarmDiag, first ring",
                 alarm(firstOnly),
                 {"SetAlarm", "FtSTime", "FtHour", "FtMins", "IntNone", "AlSetBut", "AlCanBut"},
                 boxes},
                {"SetAlarmDiag, repeats",
                 alarm(repeatOnly),
                 {"SetAlarm", "FTStUp", "IntInt", "IntMins", "IntNTimes", "AlSetBut", "AlCanBut"},
                 boxes},
            });
}

// The note is made in its form's font and leaves the application's as it found it: message
// boxes keep theirs, the message box of the note shows the form's.
TEST_F(ViewerTest, NoteShowsItsFormsFontAndLeavesTheApplicationsAlone)
{
    const QFont before = QApplication::font();
    vesk& w = startNote();
    EXPECT_EQ(QApplication::font(), before);
    EXPECT_EQ(w.font().family(), NoteFormFont().family());
    EXPECT_EQ(w.font().pointSize(), NoteFormFont().pointSize());
    const QFont text = Controls(w).messbox->document()->defaultFont();
    EXPECT_EQ(text.family(), NoteFormFont().family());
    EXPECT_EQ(text.pointSize(), NoteFormFont().pointSize());
    // Every control names a family the system has: none costs a search for a fallback.
    for (const QWidget* control : w.findChildren<QWidget*>())
        EXPECT_FALSE(QFontDatabase::styles(control->font().family()).isEmpty())
            << control->objectName().toStdString() << " " << control->font().family().toStdString();
}

TEST_F(ViewerTest, AlarmDialogOfANoteAtTheScreensEdgeStaysOnTheScreen)
{
    vesk& w = startNote();
    const QRect screen = UserInterface().ScreenTwips();
    for (QPoint at :
         {QPoint(screen.right() - 1000, screen.bottom() - 1000), QPoint(-1500, -1500)}) {
        SetWindowTwips(&w, QRect(at, WindowTwips(&w).size()));
        SetAlarmDiag dialog(&w);
        const QRect d = WindowTwips(&dialog);
        EXPECT_TRUE(screen.contains(d))
            << d.x() << "," << d.y() << " " << d.width() << "x" << d.height();
    }
}

}  // namespace
