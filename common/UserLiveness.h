#pragma once
// Locks on bytes of "LUMETA.LMF" far beyond its records (32767 records of 45 bytes end below
// 1.5 MB), held through an open of their own. The system drops them when the process dies, and
// on NFS with the client's lease, so none outlives its holder.
//
// - Guard bytes: one exclusive holder at a time for a read-modify-write of the server
//   directory that all setup programs on all workstations share (adding a user, appending to
//   "VMShare.ini").
// - Liveness bytes, one per record number: a running client holds its user's byte alone, so
//   the server setup can tell a live user in status 4 from one whose client died, and a second
//   client of the same user, on any workstation, finds the user signed on.
#include "platform/files/Files.h"

#include <QString>

namespace FarLock {
constexpr qint64 Base = qint64(1) << 30;
constexpr qint64 AddGuard = Base;              // adds of users
constexpr qint64 SharedListGuard = Base + 1;   // "VMShare.ini"
constexpr qint64 LivenessBase = Base + 65536;  // + record number
}

// One far byte of serverDir's "LUMETA.LMF", locked until Unlock, destruction or the end of
// the process.
class FarByteLock {
public:
    // Shared: others may hold the byte shared too (the file is opened for reading only);
    // otherwise exclusive. Throws RunError (70 while another holds it).
    void Lock(const QString& serverDir, qint64 byte, bool shared);
    void Unlock() noexcept;
    bool Held() const { return file_.IsOpen(); }

private:
    platform::RandomFile file_;
};

enum class Liveness {
    Held,               // this client holds its user's byte
    SignedOnElsewhere,  // another running client holds it
    Unavailable,  // it could not be locked otherwise (no lock support): the client runs on, its
                  // user merely looks like one whose client died
};
// The client's proof of life for its user, taken into `liveness` before it sets status 4 and
// given back (liveness.Unlock()) after it has set 3 again. A client whose user is signed on
// elsewhere must not fetch: the messages would go to a screen the person is not at.
Liveness HoldUserLiveness(FarByteLock& liveness, const QString& serverDir, int recordNumber);
// True while a running client holds the user's liveness byte.
bool UserIsLive(const QString& serverDir, int recordNumber);
// UserIsLive for records 1 to lastRecord at once (index = record number), with a query for each
// running client instead of an open for each user.
QList<bool> LiveUsers(const QString& serverDir, int lastRecord);
