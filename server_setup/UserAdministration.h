#pragma once
// The user administration behind AdminForm: the user table loaded from "LUMETA.LMF", the
// delete list with its record numbers, adding and deleting users in both data files.
#include "common/UserRecord.h"
#include "platform/Files.h"

#include <QList>
#include <QString>
#include <QStringList>

class UserAdministration {
public:
    // What a button did: whether the action was carried out, and the new text of the status
    // line (empty: the status line stays as it was).
    struct Outcome {
        bool done = false;
        QString statusLine;
    };

    // AdminForm loading on `serverDir` (with trailing backslash): opens "VANTA.VTF" and
    // "LUMETA.LMF" (read-write: a missing file is created empty), LoadUsers, FillUserLists.
    // A file that cannot be opened or read is reported; the result is then false. Opened for
    // reading only (the list), it makes neither the delete list nor the names' keys, which only
    // adds and deletes use.
    bool Open(const QString& serverDir, platform::Access access = platform::Access::ReadWrite);
    void Close();

    // Reads the records from NextRecordNo to the end of the file into the table and the delete
    // list: all of them after Open, those added elsewhere since then before an add.
    void LoadUsers();  // throws RunError on a read error
    void FillUserLists(int first = 1);
    // Under the guard of all adds: the records added elsewhere meanwhile, the name test, then
    // the new user at the end of the file as it is now.
    bool AddUser(const QString& typedName);
    bool UserNameFree(const QString& name) const;
    bool DeleteUserRecords(int r);
    // A running client holds record r's liveness lock.
    bool IsLive(int r) const;

    // "&Add" with the text of AddUserName.
    Outcome UserAddBut(const QString& typedName);
    // "&Delete" on entry k of DeleteUserName (-1: nothing chosen); asks for confirmation.
    Outcome UserDelBut(int k);

    // Why the suite's files cannot carry this name; empty when they can.
    static QString NameRefusal(const QString& typedName);

    QString serverDir;
    QList<UserRecord> UserTable;  // index = record number; entry 0 unused
    int TableCapacity = 10;
    int NextRecordNo = 1;
    QStringList DeleteUserName;  // the names of the delete list, as stored
    QStringList ArrayPointers;   // their record numbers, as Str() gives them

private:
    static QString NameKey(const QString& name);
    void GrowTable(int index);
    // Why the user cannot be added as record NextRecordNo; empty when it can, with the
    // message file name in `fileName`.
    QString AddRefusal(const QString& name, QString& fileName) const;
    // The message file name for record n that no other record and no file has.
    QString FreeMessageFileName(const QString& name, int n) const;
    // Writes record NextRecordNo of both files and the message file; throws RunError after
    // taking back what it wrote, with `current` naming the file that failed.
    bool WriteNewUser(const QString& name, const QString& fileName, QString& current);
    QString MessagePath(const QString& fileName) const;

    QList<QString> NameKeys;  // UserTable's names as UserNameFree compares them
    platform::RandomFile A;   // "LUMETA.LMF"
    platform::RandomFile B;   // "VANTA.VTF"
    bool readOnly_ = false;   // opened for the list only
};

// Status values in words, for the command line's list: a live client's user is "in use",
// a stored 4 without one "assigned".
QString StatusInWords(int status, bool live);
