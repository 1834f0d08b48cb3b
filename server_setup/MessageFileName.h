#pragma once
#include <QString>
#include <QStringList>
#include <functional>

// The message file names a new user may get, best first. Each is the first characters of the
// surname (the text after the first space, else the whole name), the record number minus one
// as at least four digits, ".LMI". Characters a file name cannot hold become "_", so the name
// stays inside "Message". Up to 9999 there is one choice: up to four characters, four digits.
// Five digits leave room for three characters in an 8.3 name that fits the record's twelve,
// so from 10000 on the choices are three characters, then two, then one: a name of an
// earlier user can end in the same eight ("Smi1" + "0001" and "Smi" + "10001"). Empty when
// the digits leave no room at all.
QStringList MessageFileNameChoices(const QString& name, int number);

// The first choice that `taken` lets go, for a user added to files that may already hold
// others (without `taken`, simply the first). The name of four digits is given without
// asking: it is unique by its number, and its file may be there from an add that stopped
// halfway, whose second try takes it on. Empty when every choice is taken.
QString MakeMessageFileName(const QString& name, int number,
                            const std::function<bool(const QString&)>& taken = {});
