#pragma once
// The note window: shows the record poked to its `sendtext`, answers the topics the client
// reaches it by, prints the note, sets and rings its alarm, and keeps its journal entry until
// the person closes it. What it holds without its controls is in its NoteModel.
#include "viewer/AlarmInfo.h"
#include "viewer/NoteModel.h"
#include "viewer/NoteTokens.h"

#include <QFont>
#include <QStringList>
#include <QWidget>
#include <memory>

namespace platform {
class DdeServer;
}
class QTimer;
struct MessageType;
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

    // The note's start-up from its command line: places the window by its note number, resets
    // the alarm, beeps when asked, shows the window normal or minimised and starts answering
    // the DDE topic "vesk" and its own topic. An empty command line: beep, "Cannot start
    // message by itself", ExitProgram, false.
    bool Load(const QString& commandLine);

    const NoteModel& Model() const { return model_; }
    // The DDE source ("vesk", then "message" + note number); nullptr until the note started.
    const platform::DdeServer* DdeSource() const { return dde_; }

public slots:
    // New alarm settings, as Set in the alarm dialog gives them: armed and kept in the entry.
    void SetAlarm(const AlarmInfo& settings);
    void ResetAlarm();  // the settings' start values, ring state 0, timer off
    void AlarmTick();   // a minute of `PostTimer`: the alarm checked, its state kept
    void RingAlarm();   // two sounds, the note brought back to normal and raised, announced
    void Raise();       // restored if minimised, raised, given the focus

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void StartDdeSource();
    void StartOwnTopic();
    bool TakeJournalEntry(const QString& name);
    void ShowRecord();
    void SetHeading(const MessageType& type);
    void LoadTypePictures(const QString& code);
    void ReportAfterPoke(const QString& text);
    void Announce(bool alarm);
    void PrintNote();
    void OpenAlarmDialog();
    void FollowAlarmClock();
    void CloseByPerson();

    std::unique_ptr<Ui::vesk> ui;
    QTimer* PostTimer;  // the alarm's minute tick, running while the alarm clock runs
    NoteModel model_;
    NoteTokens tokens_;
    platform::DdeServer* dde_ = nullptr;     // the DDE source, once the note has started
    platform::DdeServer* ownDde_ = nullptr;  // its own topic, for the note's life
    // Boxes to show once the events run again (ReportAfterPoke), one after the other.
    QStringList waitingReports_;
    bool showingReports_ = false;
};
