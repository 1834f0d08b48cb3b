#pragma once
// A workstation's environment root with its history: the client's settings pointing at
// C:\VANTAMSG\, the history's process state forgotten before and after, and helpers that
// make journal entries and history entries as the client would.
#include "TestEnv.h"

#include "common/Config.h"
#include "common/MessageRecord.h"
#include "common/NoteJournal.h"
#include "history/ClientHistory.h"
#include "history/HistoryStore.h"
#include "platform/runtime/Clock.h"
#include "platform/files/Profile.h"

#include <QDateTime>
#include <gtest/gtest.h>

inline QString Record(const QString& from, const QString& text, const QString& type = "info",
                      const QString& to = "SMITH")
{
    MessageFields f;
    f.typeCode = type;
    f.to = to.leftJustified(25);
    f.from = from;
    f.date = QStringLiteral("02-01-2027");
    f.time = QStringLiteral("9:05");
    f.text = text;
    return JoinMessageRecord(f);
}

class HistoryEnv {
public:
    HistoryEnv()
    {
        History::Close();
        env.makeDir(QStringLiteral("C:\\VANTAMSG"));
        settings.ProgramDir = QStringLiteral("C:\\VANTAMSG\\");
    }
    ~HistoryEnv() { History::Close(); }

    void setHistoryKey(const QString& key, const QString& value)
    {
        platform::WritePrivateProfileString(QStringLiteral("History"), key, value,
                                            settings.ProgramDir
                                                + QLatin1String(WorkstationConfigFile));
    }
    QString databaseHost() const { return env.hostPath(History::DatabaseDosPath()); }

    // A journal entry as a fetch writes it, of slot `slot` of SMITH's file.
    NoteEntry journal(const QString& record, int16_t slot)
    {
        NoteEntry e;
        e.noteNumber = slot;
        e.record = record;
        e.source = {1, QStringLiteral("SMIT0001.LMI"), slot, int16_t(slot - 1), false};
        Journal::Add(e);
        return e;
    }

    // Every entry, newest first, read through a store of its own.
    QList<HistoryEntry> entries(const HistoryFilter& filter = {}) const
    {
        HistoryStore store;
        if (!store.Open(databaseHost(), HistoryStore::Mode::Read).ok())
            return {};
        const Result<QList<HistoryEntry>, HistoryFailure> listed = store.List(filter);
        EXPECT_TRUE(listed.ok());
        return listed.value_or({});
    }

    TestEnv env;
    ClientSettings settings;
};
