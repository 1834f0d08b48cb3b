#pragma once
// The quick check between fetches: every few seconds the own user's record is read under a
// short shared lock (which also makes a network share's client revalidate what it caches), and
// the client fetches only when its write count moved and messages wait. It reads only, so it
// costs a file server a lock, a read and an unlock per check, and writes nothing to the share.
#include "platform/files/Files.h"

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>

struct ClientState;

class QuickCheck : public QObject {
    Q_OBJECT
public:
    // `fetch` is the client's fetch, as its timer tick runs it.
    QuickCheck(ClientState& state, std::function<void()> fetch, QObject* parent = nullptr);

    // Starts the checks when the settings have them on.
    void Start();
    void Stop();
    bool Active() const { return timer_.isActive(); }
    int IntervalMs() const { return timer_.interval(); }
    // One check, as the timer runs it.
    void Check();
    // The fetch right after the start: it takes whatever waits, and the checks count on from
    // the write count it met.
    void FetchNow();
    // The client's fetch, as the timer's tick runs it: a check while it offers notes again or
    // waits for a viewer (the events run meanwhile) starts no fetch inside it, which would
    // offer the journal's notes twice.
    void Fetch();
    int ChecksDone() const { return checks_; }  // tests wait on it

private:
    // Reads the own record into `bytes` under its shared lock; false after the log line.
    bool ReadOwnRecord(int n, QByteArray& bytes);
    int OwnRecordNumber() const;
    void CloseList() noexcept;
    void Report(const QString& problem);

    ClientState& state_;
    std::function<void()> fetch_;
    QTimer timer_;
    platform::RandomFile list_;    // the user list, opened for reading: its locks are shared
    std::optional<int16_t> seen_;  // the write count at the last check that acted on it
    QString reported_;             // the problem last logged, so each is logged once
    int readsOfOpen_ = 0;          // checks made through the open list_
    bool fetching_ = false;        // inside Fetch
    int checks_ = 0;
};
