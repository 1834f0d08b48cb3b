#pragma once
#include <QString>

// The message file name of a new user: the first four characters of the surname (the text
// after the first space, else the whole name), the record number minus one as four digits,
// ".LMI". Characters a file name cannot hold become "_", so the name stays inside "Message".
QString MakeMessageFileName(const QString& name, int number);
