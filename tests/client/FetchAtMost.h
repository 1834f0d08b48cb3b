#pragma once
// The client's own fetch, stopped after `take` notes (-1: all): the journal entry of the next
// message cannot be written (the journal's folder is a plain file meanwhile), so that message
// stays in the store and the fetch ends there, as the client's fetch does when its journal
// refuses. Gives the records the viewers showed; the person then closes the notes.
//
//   RecordingViewers viewers(env, state.Settings.ProgramDir);
//   FetchAtMost(state, env, viewers, 2)   // the two oldest waiting messages
#include "RecordingViewers.h"
#include "TestEnv.h"

#include "client/ClientState.h"
#include "client/ErrorBoxes.h"
#include "client/NoteDelivery.h"
#include "client/Receiving.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

class JournalBlock {
public:
    explicit JournalBlock(TestEnv& env)
        : notes_(env.hostPath(QStringLiteral("C:\\VANTAMSG\\NOTES"))),
          away_(notes_ + QStringLiteral(".away"))
    {
    }
    void block()
    {
        moved_ = QDir().rename(notes_, away_);
        QFile plain(notes_);
        EXPECT_TRUE(plain.open(QIODevice::WriteOnly)) << notes_.toStdString();
    }
    void unblock()
    {
        EXPECT_TRUE(QFile::remove(notes_));
        if (moved_) {
            EXPECT_TRUE(QDir().rename(away_, notes_));
        }
    }

private:
    QString notes_, away_;
    bool moved_ = false;
};

inline QStringList FetchAtMost(ClientState& state, TestEnv& env, const RecordingViewers& viewers,
                               int take)
{
    const qsizetype before = viewers.shown().size();
    JournalBlock journal(env);
    int journalled = 0;
    bool blocked = false;
    platform::SeamChange fetchSteps(&platform::Seams::step, [&](const char* step) {
        if (take >= 0 && !blocked && QLatin1String(step) == QLatin1String("journal-before")
            && journalled++ == take) {
            blocked = true;
            journal.block();
        }
    });
    FetchToJournal(state, OpenErrorBox);
    if (blocked)
        journal.unblock();
    const QStringList shown = viewers.shown().mid(before);
    EXPECT_TRUE(RecordingViewers::CloseShownNotes());
    return shown;
}
