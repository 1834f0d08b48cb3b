#pragma once
// The note window. Its behaviour lives in plain routines (ShowRecord, PrintNote, the alarm);
// this class holds the controls of the form and the note's state.
#include "viewer/AlarmInfo.h"
#include "viewer/NoteTokens.h"

#include "common/NoteJournal.h"

#include <QWidget>
#include <cstdint>
#include <memory>

class DdeServer;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class Ui_vesk;

class vesk : public QWidget {
    Q_OBJECT
public:
    explicit vesk(QWidget* parent = nullptr);
    ~vesk() override;

    // Controls of the form, under their names.
    QLabel* Posthead;
    QLabel* HeaderLabel;
    QLabel* Label2;
    QFrame* Line1;
    QLabel* tolab;
    QLabel* ToField;
    QLabel* fromlab;
    QLabel* FromField;
    QLabel* tellab;
    QLabel* InTel;
    QLabel* extlab;
    QLabel* inext;
    QLabel* datelab;
    QLabel* DateField;
    QLabel* timelab;
    QLabel* TimeField;
    QLabel* takenlab;
    QLabel* TakenField;
    QLabel* messlab;
    QPlainTextEdit* messbox;
    QPushButton* endbut;
    QPushButton* PrintBut;
    QPushButton* SetAlBut;
    QLineEdit* sendtext;         // hidden; the DDE item that receives the record
    QTimer* PostTimer;           // the alarm's minute tick, disabled until an alarm is armed

    NoteTokens Tokens;
    DdeServer* Dde = nullptr;    // the DDE source, once the note has started
    DdeServer* OwnDde = nullptr; // its own topic "note" + process id, for the note's life

    // The note's entry in the workstation's journal; empty for a note no client named.
    QString JournalName;
    NoteHold Hold;
    bool Notify = false;         // announce on the desktop (arrival and alarm)
    bool AnnounceOnShow = false; // the next record shown is announced

    AlarmInfo NoteAlarm;
    int16_t FirstRingDone = 0;
    int16_t MinutesSinceRing = 0;
    int16_t RepeatsDone = 0;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui_vesk> form_;
};
