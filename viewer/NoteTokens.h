#pragma once
// The four command-line tokens a note is started with.
#include <QString>

struct NoteTokens {
    QString PictureDir;       // directory of the type pictures, with its trailing backslash
    QString NoteNumber;       // as text: caption and DDE topic use it unchanged
    bool BeepOnOpen = false;  // token exactly "1"
    bool OpenNormal = false;  // token exactly "0"; anything else opens minimised
};

// Splits the trimmed command line: tokens 1 to 3 end at the first, second and third blank,
// token 4 is the rest. Missing tokens are empty.
NoteTokens ParseCommandLine(const QString& commandLine);
