#pragma once
// The user administration behind AdminForm: the user table loaded from "LUMETA.LMF", the
// delete list with its record numbers, adding and deleting users in both data files.
#include "common/Result.h"
#include "common/UserRecord.h"
#include "platform/files/Files.h"

#include <QList>
#include <QString>
#include <QStringList>

// Its failures are the messages the fronts show under "Installation Error" (a delete's under
// "Delete Error"): the buttons' actions in server_setup/AdminButtons.h.
class UserAdministration {
public:
    // AdminForm loading on `serverDir` (with trailing backslash): opens "VANTA.VTF" and
    // "LUMETA.LMF" (read-write: a missing file is created empty), LoadUsers, FillUserLists.
    // Fails with the file error of the file that could not be opened or read. Opened for
    // reading only (the list), it makes neither the delete list nor the names' keys, which only
    // adds and deletes use.
    Result<void> Open(const QString& serverDir,
                      platform::Access access = platform::Access::ReadWrite);
    void Close();

    // Under the guard of all adds: the records added elsewhere meanwhile, the name test, then
    // the new user at the end of the file as it is now.
    // Fails with why the name was refused, or with the file error of the file that failed
    // (both files then as they were).
    Result<void> AddUser(const QString& typedName);
    bool UserNameFree(const QString& name) const;
    // Marks record r deleted in both files and removes its message file; refused (both files as
    // they were) while the user is in use, "Cannot Delete User" + CR + name + " Currently in use".
    Result<void> DeleteUserRecords(int r);
    // DeleteUserRecords for entry k of the delete list, then the entry leaves the lists.
    Result<void> DeleteListEntry(int k);
    // A running client holds record r's liveness lock.
    bool IsLive(int r) const;

    // Whether the suite's files can carry this name; the failure says why not.
    static Result<void> CheckName(const QString& typedName);

    QString serverDir;
    QList<UserRecord> UserTable;  // index = record number; entry 0 unused
    int TableCapacity = 10;
    int NextRecordNo = 1;
    QStringList DeleteUserName;  // the names of the delete list, as stored
    QStringList ArrayPointers;   // their record numbers, as Str() gives them

private:
    // Reads the records from NextRecordNo to the end of the file into the table and the delete
    // list: all of them after Open, those added elsewhere since then before an add.
    void LoadUsers();  // throws RunError on a read error; Open and AddUser make it a failure
    void FillUserLists(int first = 1);
    static QString NameKey(const QString& name);
    void GrowTable(int index);
    // The message file name of the user added as record NextRecordNo, or why the user cannot
    // be added.
    Result<QString> NewUserFileName(const QString& name) const;
    // The message file name for record n that no other record and no file has.
    QString FreeMessageFileName(const QString& name, int n) const;
    // Writes record NextRecordNo of both files and the message file; throws RunError after
    // taking back what it wrote, with `current` naming the file that failed.
    void WriteNewUser(const QString& name, const QString& fileName, QString& current);
    QString MessagePath(const QString& fileName) const;

    QList<QString> NameKeys;             // UserTable's names as UserNameFree compares them
    platform::RandomFile UserListFile;   // "LUMETA.LMF"
    platform::RandomFile VantaUserFile;  // "VANTA.VTF"
    bool readOnly_ = false;              // opened for the list only
};

// Status values in words, for the command line's list: a live client's user is "in use",
// a stored 4 without one "assigned".
QString StatusInWords(int status, bool live);
