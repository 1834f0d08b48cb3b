#pragma once
// The note window. Its behaviour lives in plain routines (ShowRecord, PrintNote, the alarm);
// this class holds the controls of the form and the note's state.
#include "viewer/AlarmInfo.h"
#include "viewer/NoteTokens.h"

#include "common/NoteJournal.h"

#include <QFont>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <memory>

namespace platform {
class DdeServer;
}
class QTimer;
namespace Ui {
class vesk;
}

// The font of the form that its controls show unless they have their own (MS Sans Serif 8 pt,
// as its installed twin).
QFont NoteFormFont();

class vesk : public QWidget {
    Q_OBJECT
public:
    explicit vesk(QWidget* parent = nullptr);
    ~vesk() override;
    Ui::vesk* form() const { return ui.get(); }  // the controls, under their names

    QTimer* PostTimer;  // the alarm's minute tick, disabled until an alarm is armed

    NoteTokens Tokens;
    platform::DdeServer* Dde = nullptr;  // the DDE source, once the note has started
    platform::DdeServer* OwnDde =
        nullptr;  // its own topic "note" + process id, for the note's life

    // The note's entry in the workstation's journal; empty for a note no client named.
    QString JournalName;
    NoteHold Hold;
    bool NotTaken = false;        // refused its entry: it must show no record at all
    bool RecordShown = false;     // a record arrived; until then the note waits for one
    bool Notify = false;          // announce on the desktop (arrival and alarm)
    bool AnnounceOnShow = false;  // the next record shown is announced

    AlarmInfo NoteAlarm;
    int16_t FirstRingDone = 0;
    int16_t MinutesSinceRing = 0;
    int16_t RepeatsDone = 0;

    // Boxes to show once the events run again (ReportAfterPoke), one after the other.
    QStringList WaitingReports;
    bool ShowingReports = false;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::vesk> ui;
};
