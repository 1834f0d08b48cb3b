#pragma once
// An office for load runs: the server directory OFFICE in a shared host directory, with
// "LUMETA.LMF" and one empty message file per user, and workstation driver processes on it,
// each with an environment root of its own that maps the shared directory as H:.
//
// Everything here works on host paths, so the checks read the files the way a second machine
// would, through nothing of the programs' own code.
#include "common/UserRecord.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

struct LoadOptions {
    int senders = 20;   // workstations that send and fetch (users 1..senders)
    int listeners = 0;  // workstations that only fetch (the users after the senders)
    int messagesEach = 100;
    int fetchEvery = 3;     // a fetch after every this many sends
    int pendingLimit = 40;  // a sender waits while its receiver has this many unread
    int filler = 120;       // texts get 0..filler characters more
    QString onlyTo;         // every message to this user (empty: random other users)
    bool listenersFetch = true;
    int pauseMicros = 0;  // each sender pauses this long after each send (0: none)
    unsigned seed = 1;
};

struct LoadReport {
    int workstations = 0;
    int driversFailed = 0;  // ended with an exit code other than 0 or by a signal
    int sends = 0;
    int sentOk = 0;
    int delivered = 0;        // notes shown by the viewers
    int missing = 0;          // reported sent, never shown
    int duplicates = 0;       // shown more than once
    int unreported = 0;       // shown but not reported sent
    int outOfOrder = 0;       // shown before an earlier message of the same sender
    int damaged = 0;          // no whole message, or one for another receiver
    int mostPending = 0;      // the most unread messages any workstation saw
    QStringList missingKeys;  // "sender#seq" of each missing message, sorted
    QStringList problems;     // the first problems found, readable
    QStringList boxes;        // every message box of every workstation ("user: title: text")
    double seconds = 0;       // from the start signal until every workstation ended
    std::vector<int64_t> sendMicros;
    // Each send without the time its process stood runnable waiting for a processor: what it
    // takes on a workstation of its own, where the run's other workstations take no processor.
    std::vector<int64_t> sendOwnMicros;

    int64_t percentileMicros(double p) const;
    int64_t ownPercentileMicros(double p) const;
    double deliveriesPerSecond() const { return seconds > 0 ? delivered / seconds : 0; }
    // Every sent message once, in its sender's order, nothing else, no box, no failed driver.
    bool clean() const;
    QString summary() const;
};

class LoadOffice {
public:
    // `dir`: an empty host directory for the office, the workstations and the run's files.
    LoadOffice(const QString& dir, int users);

    static QString userName(int i);              // "Load User 01" for user 1
    QString shareDir() const { return share_; }  // the host directory mapped as H:
    QString userListPath() const;
    QString messageFilePath(int user) const;

    // Starts the drivers, waits for them and checks what they logged.
    LoadReport run(const LoadOptions& o, const QString& driverProgram);

    std::vector<UserRecord> records() const;
    // Records or message files another process still holds locked (host paths and records).
    QStringList heldLocks() const;
    // Message files with an index entry that is neither unwritten nor a readable position pair.
    QStringList damagedIndexes() const;

private:
    QString dir_;
    QString share_;
    int users_;
    int runs_ = 0;
};

int64_t Percentile(const std::vector<int64_t>& micros, double p);

// One index entry of a message file as the format allows it: 8 NULs (never written) or two
// four-digit positions from 401 with start <= end <= length + 1.
bool IndexEntryReadable(const QByteArray& entry, qint64 fileLength, bool& written);
