/*
 * Checks how a program talks to its user: message boxes, pointer, log lines, twip geometry and the
 * 3D controls. MsgBox and Beep hand their work to the current user interface; TestEnv supplies one
 * that records calls and takes its answers from a queue, while the console and Qt interfaces are
 * built and called directly. Output to standard error is caught by pointing descriptor 2 at a
 * temporary file. Tests that create widgets call App() first, because Qt needs its application
 * object before any widget.
 */
#include "TestApplication.h"
#include "TestEnv.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/RunError.h"
#include "platform/gui/ThreeD.h"
#include "platform/runtime/Ui.h"
#include "platform/gui/Windows.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryFile>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

// Counts a signal's emissions.
struct Spy {
    int n = 0;
    int count() const { return n; }
    template <class Obj, class Sig> Spy(Obj* o, Sig sig)
    {
        // The lambda holds this Spy's address and the connection lasts as long as the sender, so a
        // Spy must not be copied or moved, nor be gone while its sender can still emit.
        QObject::connect(o, sig, [this] { ++n; });
    }
};

TEST(RecordingUiTest, DefaultAnswerIsTheFirstButtonAndScriptedAnswersComeInOrder)
{
    TestEnv env;
    auto ui = env.ui();
    // DefButton2 does not change the unscripted answer: YesNoCancel with it still gives Yes, the
    // first button, not No.
    const struct {
        int flags;
        int answer;
    } defaults[] = {
        {MB::OK | MB::IconExclamation, ID::OK},  {MB::OKCancel, ID::OK},
        {MB::AbortRetryIgnore, ID::Abort},       {MB::YesNoCancel | MB::DefButton2, ID::Yes},
        {MB::YesNo | MB::IconQuestion, ID::Yes}, {MB::RetryCancel, ID::Retry},
    };
    for (const auto& d : defaults)
        EXPECT_EQ(MsgBox("text", d.flags, "Title"), d.answer);
    // Drops the six boxes recorded by the loop, so the counts and indexes below start from zero.
    ui->clear();
    // Two answers for three boxes: the first takes No, the second Cancel, and "Done" finds the
    // queue empty and falls back to its first button, OK.
    ui->answers << ID::No << ID::Cancel;
    Beep();
    EXPECT_EQ(MsgBox("Delete?", MB::YesNo, "Setup Users"), ID::No);
    EXPECT_EQ(MsgBox("Go on?"
                     "\r"
                     "Really",
                     MB::OKCancel, "Message Error"),
              ID::Cancel);
    EXPECT_EQ(MsgBox("Done"), ID::OK);
    ASSERT_EQ(ui->boxes.size(), 3);
    // The recorder keeps the carriage return as passed; the console and Qt interfaces turn it into
    // a line break.
    EXPECT_EQ(ui->boxes[1].text, "Go on?\rReally");
    EXPECT_EQ(ui->boxes[1].flags, MB::OKCancel);
    EXPECT_EQ(ui->boxes[1].answer, ID::Cancel);
    EXPECT_EQ(ui->beeps, 1);
    // Beeps and boxes share one list, which keeps their order relative to each other. The last
    // entry is bare "box:" because "Done" was given no title.
    EXPECT_EQ(ui->events, QStringList({"beep", "box:Setup Users", "box:Message Error", "box:"}));
    UserInterface().SetMousePointer(Pointer::Hourglass);
    EXPECT_EQ(ui->MousePointer(), Pointer::Hourglass);
    // At 15 twips a pixel this is a screen of 640 by 480 pixels.
    EXPECT_EQ(UserInterface().ScreenTwips(), QRect(0, 0, 9600, 7200));
}

TEST(ConsoleUiTest, AnswersYesWhenToldAndOkAlways)
{
    // With true, a box that offers Yes gets Yes; the boxes without it still get OK or Retry, so
    // the flag never yields a button the box lacks here.
    ConsoleUi yes(true);
    EXPECT_EQ(yes.MessageBox("Install?", MB::YesNo, "Setup"), ID::Yes);
    EXPECT_EQ(yes.MessageBox("Install?", MB::OKCancel, "Setup"), ID::OK);
    EXPECT_EQ(yes.MessageBox("Again?", MB::RetryCancel, "Setup"), ID::Retry);
    ConsoleUi plain;
    EXPECT_EQ(plain.MessageBox("Done", MB::OK, "Setup"), ID::OK);
}

// What `body` writes to standard error.
QByteArray StandardError(const std::function<void()>& body)
{
    QTemporaryFile file;
    if (!file.open())
        return "no temporary file";
    // Sends out what was buffered earlier while descriptor 2 is still the real one, so it cannot
    // end up in the file.
    std::fflush(stderr);
    // This duplicate is the only way back to the original standard error once dup2 has replaced
    // it.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file.handle(), STDERR_FILENO);
    body();
    // Flushed before the descriptor is restored, or text still in the buffer would miss the file.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // The duplicated descriptor shares its offset with the file, so the writes left it at the end
    // and a read without the seek would return nothing.
    file.seek(0);
    return file.readAll();
}

// A box on the terminal keeps its lines; a name in it shows its control characters escaped.
TEST(ConsoleUiTest, ControlCharactersOfABoxShowEscaped)
{
    ConsoleUi console;
    const QByteArray printed = StandardError([&] {
        console.MessageBox(QStringLiteral("User Eve\x1b[2J\x07 added\rPress OK"), MB::OK,
                           QStringLiteral("Setup"));
    });
    // The carriage return became a real newline, while escape and bell became the four visible
    // characters \x1b and \x07.
    EXPECT_EQ(printed, "Setup: User Eve\\x1b[2J\\x07 added\nPress OK\n");
}

// Every log line, once the program has named itself: one line, no control character as itself.
TEST(LogTest, ALineShowsItsControlCharactersEscaped)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    const pid_t pid = ::fork();
    if (pid == 0) {  // the program's own start, apart from this test program's log
        ::dup2(file.handle(), STDERR_FILENO);
        // Set in the child only, so the test program's own log identity stays as it was.
        SetProgramIdentity(QStringLiteral("kivora"));
        qCWarning(LogStore).noquote() << "user" << QStringLiteral("Eve\x1b[2J\nkivora: forged");
        // _exit does not flush stdio buffers, so without this a buffered line could be lost. _exit
        // itself keeps the child from running the test program's exit handlers.
        std::fflush(stderr);
        ::_exit(0);
    }
    int status = -1;
    // Waiting for the child to end makes sure its line is complete before the file is read.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(file.seek(0));
    const QByteArray line = file.readAll();
    // The pid in the prefix is the child's, as fork returned it. The newline inside the name shows
    // as \x0a, so the forged prefix stays within the one real line.
    EXPECT_EQ(line, "kivora[" + QByteArray::number(pid)
                        + "] vantamsg.store warning: user Eve\\x1b[2J\\x0akivora: forged\n");
}

TEST(Geometry, TwipsAndPalette)
{
    // 1440 twips make an inch and an inch is 96 pixels, hence 15 twips a pixel; the sign is kept,
    // so -30 gives -2.
    EXPECT_EQ(TwipsToPixels(1440), 96);
    EXPECT_EQ(TwipsToPixels(15), 1);
    EXPECT_EQ(TwipsToPixels(-30), -2);
    EXPECT_EQ(PixelsToTwips(96), 1440);
    const unsigned palette[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                  0x808000, 0xC0C0C0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                                  0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(QBColorRgb(i), palette[i]) << i;
    // Valid indexes run from 0 to 15; the first one past the end raises an error instead of
    // returning a colour.
    EXPECT_THROW(QBColorRgb(16), RunError);

    App();
    QWidget parent;
    QLabel child(&parent);
    // Each number is divided by 15: 150, 300, 1500, 450 become 10, 20, 100, 30. All are multiples
    // of 15, so reading them back loses nothing.
    SetWindowTwips(&child, QRect(150, 300, 1500, 450));
    EXPECT_EQ(child.geometry(), QRect(10, 20, 100, 30));
    EXPECT_EQ(WindowTwips(&child), QRect(150, 300, 1500, 450));
    MoveWindowTwips(&child, 0, 15);
    EXPECT_EQ(child.pos(), QPoint(0, 1));
}

TEST(QtUiTest, MessageBoxShowsIconButtonsTitleAndLineBreaks)
{
    App();
    QtUi ui;
    QString seenText, seenTitle;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    QStringList seenButtons;
    QString defaultButton;
    // MessageBox does not return until the box is answered, so the inspection is queued first and
    // runs from the box's own event loop once it is showing.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible())
                continue;
            seenText = box->text();
            seenTitle = box->windowTitle();
            seenIcon = box->icon();
            for (QAbstractButton* b : box->buttons())
                seenButtons << b->text();
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            // Clicking No is what ends the box; without it the call below would keep waiting.
            for (QAbstractButton* b : box->buttons())
                if (b->text() == "&No")
                    b->click();
        }
    });
    int answer = ui.MessageBox("First line\rSecond line",
                               MB::YesNoCancel | MB::IconQuestion | MB::DefButton2, "Setup Users");
    EXPECT_EQ(answer, ID::No);
    EXPECT_EQ(seenText, "First line\nSecond line");
    EXPECT_EQ(seenTitle, "Setup Users");
    EXPECT_EQ(seenIcon, QMessageBox::Question);
    // Button order follows the platform's style, so the texts are sorted before comparing; "&"
    // sorts ahead of the letters.
    seenButtons.sort();
    EXPECT_EQ(seenButtons, QStringList({"&No", "&Yes", "Cancel"}));
    // DefButton2 picks the second of Yes, No, Cancel.
    EXPECT_EQ(defaultButton, "&No");

    ui.SetMousePointer(Pointer::Hourglass);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ui.SetMousePointer(Pointer::Default);
    // Default removes the override cursor rather than setting an arrow, which leaves Qt with none
    // to return.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_GT(ui.ScreenTwips().width(), 0);
}

TEST(ThreeD, OptionValueAndClicksEmitClick)
{
    App();
    QWidget form;
    // Options under the same parent exclude each other, so selecting one clears the other.
    SSOption a(&form), b(&form);
    Spy clickA(&a, &SSOption::Click), clickB(&b, &SSOption::Click);
    a.setValue(true);  // the program selecting it
    EXPECT_TRUE(a.value());
    EXPECT_EQ(clickA.count(), 1);
    b.click();  // the user selecting the other
    EXPECT_TRUE(b.value());
    EXPECT_FALSE(a.value());
    EXPECT_EQ(clickB.count(), 1);
    // Clearing an option emits no Click, and it leaves the form with nothing selected.
    b.setValue(false);
    EXPECT_FALSE(b.value());
    EXPECT_EQ(clickB.count(), 1);
    EXPECT_TRUE(a.setProperty("value", true));
    // From 1 to 2 by this selection alone: losing the value to b's click earlier emitted nothing
    // on a.
    EXPECT_EQ(clickA.count(), 2);

    SSCheck c(&form);
    Spy clickC(&c, &SSCheck::Click);
    c.setValue(true);
    c.setValue(true);
    c.click();
    EXPECT_FALSE(c.value());
    // Two emissions from three calls: the repeated setValue(true) changes nothing and stays
    // silent, then the click turns the value off.
    EXPECT_EQ(clickC.count(), 2);
}

TEST(ThreeD, PanelPaintsItsBevelAndCaption)
{
    App();
    SSPanel panel;
    panel.resize(60, 30);
    panel.setBevelWidth(2);
    // Four clearly different colours let a single pixel tell which palette role painted it.
    QPalette pal = panel.palette();
    pal.setColor(QPalette::Light, Qt::white);
    pal.setColor(QPalette::Dark, Qt::black);
    pal.setColor(QPalette::Window, Qt::gray);
    pal.setColor(QPalette::WindowText, Qt::red);
    panel.setPalette(pal);
    panel.setAutoFillBackground(true);

    QImage raised = panel.grab().toImage();
    // A panel is raised by default: light at the top left, dark at the last pixel (59, 29) of 60
    // by 30. Inset swaps the two.
    EXPECT_EQ(raised.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(raised.pixelColor(59, 29), QColor(Qt::black));
    panel.setBevelOuter(SSPanel::Inset);
    QImage inset = panel.grab().toImage();
    EXPECT_EQ(inset.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(inset.pixelColor(59, 29), QColor(Qt::white));

    auto countRed = [](const QImage& img) {
        int n = 0;
        // The thresholds accept slightly blended letter edges, yet reject white, whose green is
        // 255, and grey, whose red is too low.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixelColor(x, y).red() > 200 && img.pixelColor(x, y).green() < 80;
        return n;
    };
    EXPECT_EQ(countRed(inset), 0);
    panel.setProperty("caption", "Telephone");
    EXPECT_EQ(panel.caption(), "Telephone");
    EXPECT_GT(countRed(panel.grab().toImage()), 0);

    SSCommand button("&Print");
    EXPECT_EQ(button.text(), "&Print");
    QPixmap pic(16, 16);
    pic.fill(Qt::blue);
    button.setPicture(pic);
    EXPECT_EQ(button.iconSize(), QSize(16, 16));
}

}  // namespace
