/*
 * Cuts the command line a note is started with at single blanks and turns the last two tokens into
 * flags by exact text comparison.
 */
#include "viewer/NoteTokens.h"

#include "common/ViewerContract.h"

NoteTokens ParseCommandLine(const QString& commandLine)
{
    QString rest = commandLine.trimmed();
    QString tokens[4];
    for (int i = 0; i < 3; ++i) {
        const qsizetype blank = rest.indexOf(u' ');
        if (blank < 0) {
            tokens[i] = rest;
            // Else the last word would count twice: in "P 7 0" the 0 would also become token 4 and
            // open the note normal.
            rest.clear();
            break;
        }
        tokens[i] = rest.left(blank);
        // Drops one blank only, so two in a row make an empty token: "P  1 0" gives "P", "", "1"
        // and "0".
        rest = rest.mid(blank + 1);
    }
    tokens[3] = rest;

    NoteTokens t;
    t.PictureDir = tokens[0];
    t.NoteNumber = tokens[1];
    t.BeepOnOpen = tokens[2] == QLatin1String(ViewerContract::BeepToken);
    t.OpenNormal = tokens[3] == QLatin1String(ViewerContract::NormalToken);
    return t;
}
