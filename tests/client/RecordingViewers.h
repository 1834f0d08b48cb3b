#pragma once
// ProgramDir's lumeta.exe as the recording viewer (peer/RecordingViewer.cpp): the client starts
// and hands off to it exactly as to the real viewer, and the test reads what each one showed.
//
//   RecordingViewers viewers(office.env, office.state.Settings.ProgramDir);
//   FetchToJournal(office.state, OpenErrorBox);
//   viewers.shown()   // the records shown, in the order they were shown
//   RecordingViewers::CloseShownNotes();   // the person closes them
#include "TestApplication.h"
#include "TestEnv.h"
#include "WaitUntil.h"
#include "common/NoteJournal.h"
#include "platform/bus/Dde.h"
#include "platform/runtime/RunError.h"

#include "common/ViewerContract.h"
#include "platform/bus/Dde.h"
#include "platform/runtime/RunError.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdlib>

class RecordingViewers {
public:
    struct Shown {
        long pid = 0;
        QString entry;  // "-" when none was named
        QString record;
    };

    // `handOffHere`: this process's client hands off to them, which needs the application (the
    // hand-off waits for the viewer's bus name in its events); not so for a test whose clients
    // run in processes of their own.
    RecordingViewers(TestEnv& env, const QString& programDir, bool handOffHere = true)
        : log_(env.scratch() + QStringLiteral("/viewers.log"))
    {
        if (handOffHere)
            EnsureApplication();
        QDir().mkpath(env.hostPath(programDir));
        const QString exe = env.hostPath(programDir + QStringLiteral("lumeta.exe"));
        QFile::remove(exe);
        QFile::copy(QStringLiteral(RECORDING_VIEWER), exe);
        QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ::setenv("VANTAMSG_TEST_VIEWER_LOG", QFile::encodeName(log_).constData(), 1);
    }
    RecordingViewers(const RecordingViewers&) = delete;
    RecordingViewers& operator=(const RecordingViewers&) = delete;
    ~RecordingViewers()
    {
        if (!keep_)
            endAll();
        ::unsetenv("VANTAMSG_TEST_VIEWER_LOG");
        endAtStart(false);
    }

    QList<Shown> shownNotes() const
    {
        QList<Shown> out;
        for (const QList<QByteArray>& w : lines("shown"))
            out.append({w.value(1).toLong(), QString::fromUtf8(w.value(2)),
                        QString::fromUtf8(QByteArray::fromBase64(w.value(3)))});
        return out;
    }
    QStringList shown() const
    {
        QStringList records;
        for (const Shown& s : shownNotes())
            records << s.record;
        return records;
    }
    QList<long> started() const
    {
        QList<long> pids;
        for (const QList<QByteArray>& w : lines("start"))
            pids << w.value(1).toLong();
        return pids;
    }
    QList<long> closed() const
    {
        QList<long> pids;
        for (const QList<QByteArray>& w : lines("closed"))
            pids << w.value(1).toLong();
        return pids;
    }
    // The viewers asked to come to the front, once per ask.
    QList<long> raised() const
    {
        QList<long> pids;
        for (const QList<QByteArray>& w : lines("raised"))
            pids << w.value(1).toLong();
        return pids;
    }
    QStringList refused() const
    {
        QStringList entries;
        for (const QList<QByteArray>& w : lines("refused"))
            entries << QString::fromUtf8(w.value(2));
        return entries;
    }
    // The records shown by viewers that still run.
    QStringList shownByRunning() const
    {
        QStringList records;
        for (const Shown& s : shownNotes())
            if (Running(s.pid))
                records << s.record;
        records.sort();
        return records;
    }
    static bool Running(long pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0 && !Zombie(pid); }
    // Kills a viewer as a logout or a crash would: its hold goes, its entry stays.
    static void Kill(long pid)
    {
        if (pid > 0)
            ::kill(pid_t(pid), SIGKILL);
        WaitUntil([pid] { return !Running(pid); });
    }
    // Closes the note of the viewer `pid` as the person closes it (its entry, then its partner,
    // removed under its hold) and waits until that viewer has ended.
    static void Close(long pid)
    {
        AskToClose(pid);
        WaitUntil([pid] { return !Running(pid); });
    }
    // As Close, the person setting the note's alarm right before, too fast for anyone to see
    // the alarm in the journal before the note is closed.
    static void SetAlarmAndClose(long pid)
    {
        AskToClose(pid, QStringLiteral("alarm"));
        WaitUntil([pid] { return !Running(pid); });
    }
    // While set, the viewers started end at once, as viewers that cannot start.
    void endAtStart(bool end) const
    {
        if (end)
            ::setenv("VANTAMSG_TEST_VIEWER_END", "1", 1);
        else
            ::unsetenv("VANTAMSG_TEST_VIEWER_END");
    }
    // The person closes every note shown on this workstation: its viewer takes its entry out
    // and ends. A note whose delivery failed has no viewer; the next fetch offers it again.
    // False when a note stays open.
    static bool CloseShownNotes()
    {
        QStringList shown;
        for (const NoteEntry& e : Journal::Scan().entries) {
            if (!Journal::IsShown(e.name))
                continue;
            shown << e.name;
            AskToClose(e.viewer);
        }
        return WaitUntil([&shown] {
            for (const QString& name : shown)
                if (Journal::Exists(name))
                    return false;
            return true;
        });
    }
    // The viewers outlive this object (another one ends them).
    void keepRunning() { keep_ = true; }
    void endAll() const
    {
        for (long pid : started())
            if (Running(pid))
                Kill(pid);
    }

private:
    // Pokes "close" to the viewer, as the person's Close does.
    static void AskToClose(long pid, const QString& how = QStringLiteral("1"))
    {
        try {
            platform::DdeLink link;
            link.LinkTopic = QStringLiteral("Lumeta|") + ViewerContract::OwnTopic(pid);
            link.LinkItem = QStringLiteral("close");
            link.SetLinkMode(1);
            link.LinkPoke(how);
            link.SetLinkMode(0);
        } catch (const platform::RunError&) {
            // It may end before its answer is out; what it did shows in its log and entry.
        }
    }
    static bool Zombie(long pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray s = stat.readAll();
        const qsizetype close = s.lastIndexOf(')');
        return close < 0 || s.mid(close + 2, 1) == "Z";
    }
    QList<QList<QByteArray>> lines(const char* kind) const
    {
        QFile f(log_);
        QList<QList<QByteArray>> out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.value(0) == kind)
                out << words;
        }
        return out;
    }
    QString log_;
    bool keep_ = false;
};
