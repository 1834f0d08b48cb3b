#pragma once
// Shared by the viewer tests: the application on a private bus, a test environment whose
// C:\PICS\ holds the kit's type pictures and icons, and a note started from a command line.
#include "WaitUntil.h"
#include "PrivateBus.h"
#include "TestEnv.h"

#include "viewer/ProgramExit.h"
#include "viewer/vesk.h"

#include "common/MessageRecord.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/ThreeD.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

inline QApplication& App()
{
    static int argc = 1;
    static char name[] = "viewer_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    StartPrivateBus();
    // Never destroyed: at exit Qt's own globals may already be gone.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

inline const char* const PictureNames[] = {
    "MESSINFO.BMP", "MESSTELE.BMP", "MESSWARN.BMP", "MESSREMI.BMP", "MESSURGE.BMP",
    "POSTinfo.ICO", "POSTtele.ICO", "POSTwarn.ICO", "POSTremi.ICO", "POSTurge.ICO",
};

// A window's control by its object name; a missing one fails the test.
template <class T> T* Control(const QWidget* window, const char* name)
{
    T* control = window->findChild<T*>(QLatin1String(name));
    if (!control) {
        ADD_FAILURE() << "no control " << name << " of the type asked for";
        throw std::runtime_error(name);
    }
    return control;
}

// The note's controls, under their names.
struct NoteControls {
    explicit NoteControls(const QWidget& note) : w(&note) {}
    const QWidget* w;
    QLabel* HeaderLabel = Control<QLabel>(w, "HeaderLabel");
    QLabel* Posthead = Control<QLabel>(w, "Posthead");
    QLabel* takenlab = Control<QLabel>(w, "takenlab");
    QLabel* ToField = Control<QLabel>(w, "ToField");
    QLabel* FromField = Control<QLabel>(w, "FromField");
    QLabel* InTel = Control<QLabel>(w, "InTel");
    QLabel* inext = Control<QLabel>(w, "inext");
    QLabel* DateField = Control<QLabel>(w, "DateField");
    QLabel* TimeField = Control<QLabel>(w, "TimeField");
    QLabel* TakenField = Control<QLabel>(w, "TakenField");
    QLineEdit* sendtext = Control<QLineEdit>(w, "sendtext");
    QPlainTextEdit* messbox = Control<QPlainTextEdit>(w, "messbox");
    QPushButton* endbut = Control<QPushButton>(w, "endbut");
    QPushButton* PrintBut = Control<QPushButton>(w, "PrintBut");
    QPushButton* SetAlBut = Control<QPushButton>(w, "SetAlBut");
    QTimer* PostTimer = Control<QTimer>(w, "PostTimer");
};
inline NoteControls Controls(const QWidget& note) { return NoteControls(note); }

// The alarm dialog's controls, under their names.
struct DialogControls {
    explicit DialogControls(const QWidget& dialog) : w(&dialog) {}
    const QWidget* w;
    platform::SSOption* NoAlarm = Control<platform::SSOption>(w, "NoAlarm");
    platform::SSOption* SetAlarm = Control<platform::SSOption>(w, "SetAlarm");
    platform::SSOption* FtSTime = Control<platform::SSOption>(w, "FtSTime");
    platform::SSOption* FTStUp = Control<platform::SSOption>(w, "FTStUp");
    platform::SSOption* IntInt = Control<platform::SSOption>(w, "IntInt");
    platform::SSOption* IntNone = Control<platform::SSOption>(w, "IntNone");
    QLineEdit* FtHour = Control<QLineEdit>(w, "FtHour");
    QLineEdit* FtMins = Control<QLineEdit>(w, "FtMins");
    QLineEdit* IntMins = Control<QLineEdit>(w, "IntMins");
    QLineEdit* IntNTimes = Control<QLineEdit>(w, "IntNTimes");
    QWidget* FTframe = Control<QWidget>(w, "FTframe");
    QWidget* IntFrame = Control<QWidget>(w, "IntFrame");
    QLabel* FtLab1 = Control<QLabel>(w, "FtLab1");
    QLabel* FtLab2 = Control<QLabel>(w, "FtLab2");
    QLabel* IntLab1 = Control<QLabel>(w, "IntLab1");
    QLabel* IntLab2 = Control<QLabel>(w, "IntLab2");
    QPushButton* AlSetBut = Control<QPushButton>(w, "AlSetBut");
    QPushButton* AlCanBut = Control<QPushButton>(w, "AlCanBut");
};

inline QString Record(const MessageFields& f) { return JoinMessageRecord(f); }

// A telephone message from Brown to Smith at 18:18, text on two lines.
inline MessageFields TeleFields()
{
    MessageFields f;
    f.typeCode = QStringLiteral("tele");
    f.to = QStringLiteral("Smith").leftJustified(25);
    f.from = QStringLiteral("Brown");
    f.telephone = QStringLiteral("0123 456789");
    f.extension = QStringLiteral("42");
    f.date = QStringLiteral("19-12-2026");
    f.time = QStringLiteral("18:18");
    f.takenBy = QStringLiteral("Jones");
    f.text = QStringLiteral("Please call back\r\nbefore six");
    return f;
}

inline MessageFields InfoFields()
{
    MessageFields f;
    f.typeCode = QStringLiteral("info");
    f.to = QStringLiteral("Smith").leftJustified(25);
    f.from = QStringLiteral("Brown");
    f.date = QStringLiteral("19-12-2026");
    f.time = QStringLiteral("9:05");
    f.text = QStringLiteral("Call me");
    return f;
}

class ViewerTest : public ::testing::Test {
protected:
    ViewerTest()
    {
        App();
        for (const char* name : PictureNames)
            env.writeFile(QStringLiteral("C:\\PICS\\") + QLatin1String(name), kitFile(name));
    }

    static QByteArray kitFile(const char* name)
    {
        QFile f(QDir(QStringLiteral(VANTAMSG_KIT_DIR)).filePath(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << "kit file missing: " << name;
        return f.readAll();
    }

    // A note started with the command line, as the program does it.
    vesk& startNote(const QString& commandLine = QStringLiteral("C:\\PICS\\ 3 1 0"))
    {
        note = std::make_unique<vesk>();
        EXPECT_TRUE(note->Load(commandLine));
        return *note;
    }
    // As a poke does it; then the events run, which show the boxes the record gave.
    void show(const QString& record)
    {
        Controls(*note).sendtext->setText(record);
        QCoreApplication::processEvents();
    }

    TestEnv env;
    std::unique_ptr<vesk> note;
    int exits = 0;
    QStringList saveDialogs;  // "caption: suggested path" of each save dialog asked
    QStringList saveAnswers;  // the files chosen, one per dialog; none left: cancelled
    // The program's end counted in exits; no save dialog waits for a person: each is kept and
    // answered from saveAnswers.
    platform::SeamChange seams{[this](platform::Seams& seams) {
        seams.exitProgram = [this] { ++exits; };
        seams.saveFileName = [this](const QString& caption, const QString& suggested,
                                    const QString&) {
            saveDialogs << caption + QStringLiteral(": ") + suggested;
            return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
        };
    }};
};
