// msgdrive: lists, maps and unmaps the drive letters of the environment root.
#include "platform/runtime/CommandLineOptions.h"
#include "platform/drives/DosPath.h"
#include "platform/runtime/RunError.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <cstdio>

using namespace platform;

namespace {

const char* const UsageText =
    "usage: msgdrive list                the drives and their host directories\n"
    "       msgdrive map L: DIRECTORY    drive L: is DIRECTORY from now on\n"
    "       msgdrive unmap L:            drive L: is gone\n";

// Messages go to standard error, so a script that reads the drive list from standard output never
// gets them mixed in.
void Fail(const QString& text)
{
    std::fprintf(stderr, "msgdrive: %s\n", text.toLocal8Bit().constData());
}

int NotADriveLetter(const QString& arg)
{
    return ReportMalformedCall(
        QStringLiteral("msgdrive"),
        QStringLiteral("'%1' is not a drive letter (use a letter a to z, for example h:)")
            .arg(arg));
}

// "h:", "H:" or "h" -> 'H'; a null QChar for anything else.
QChar DriveLetter(const QString& arg)
{
    // The order matters: blanks go first, then one colon, and only then must a single character be
    // left. " h: " becomes "h:", then "h", and gives 'H'; "hh:" has three characters, so its colon
    // stays and the size check refuses it.
    QString a = arg.trimmed();
    if (a.size() == 2 && a[1] == QLatin1Char(':'))
        a.chop(1);
    if (a.size() != 1)
        return QChar();
    QChar c = a[0].toUpper();
    // The range check also refuses a lone digit, a colon, or an accented letter such as é, which
    // toUpper turns into É, outside A to Z.
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ? c : QChar();
}

int List()
{
    const QStringList drives = ListDrives();
    for (const QString& d : drives) {
        const QString target = DriveTarget(d[0]);
        // A drive whose directory is gone, say an unmounted share, is still listed and marked, and
        // the exit status stays 0.
        const bool ready = QFileInfo(target).isDir();
        std::printf("%s  %s%s\n", d.toLocal8Bit().constData(), target.toLocal8Bit().constData(),
                    ready ? "" : "  (not ready: the directory is missing)");
    }
    return 0;
}

int Map(const QString& letterArg, const QString& dirArg)
{
    QChar letter = DriveLetter(letterArg);
    if (letter.isNull()) {
        return NotADriveLetter(letterArg);
    }
    // A relative name is taken from the directory the command runs in. QFileInfo follows symbolic
    // links, so a link to a directory passes both checks below.
    QFileInfo dir(dirArg);
    if (!dir.exists()) {
        Fail(QStringLiteral("directory %1 does not exist").arg(dirArg));
        return 1;
    }
    if (!dir.isDir()) {
        Fail(QStringLiteral("%1 is not a directory").arg(dirArg));
        return 1;
    }
    // The absolute path goes into the map, because a relative one would depend on the directory of
    // whoever uses the drive later.
    MapDrive(letter, dir.absoluteFilePath());
    std::printf("%c: -> %s\n", char(letter.toLower().unicode()),
                QDir::cleanPath(dir.absoluteFilePath()).toLocal8Bit().constData());
    return 0;
}

int Unmap(const QString& letterArg)
{
    QChar letter = DriveLetter(letterArg);
    if (letter.isNull()) {
        return NotADriveLetter(letterArg);
    }
    if (!DriveExists(letter)) {
        Fail(QStringLiteral("drive %1: is not mapped").arg(letter.toLower()));
        return 1;
    }
    UnmapDrive(letter);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // No window: Qt's window options are mistakes here like any other.
    ProgramCommandLine line(QStringLiteral("msgdrive"), QLatin1String(UsageText), {},
                            ProgramCommandLine::Windows::None);
    if (const std::optional<int> status = line.parse(ArgumentsAsGiven(argc, argv)))
        return *status;
    const QStringList args = line.words();
    try {
        // The number of words is part of each match: "map h:" without a directory matches none of
        // the three and ends in the malformed report with its words joined.
        if (args.size() == 1 && args[0] == QLatin1String("list"))
            return List();
        if (args.size() == 3 && args[0] == QLatin1String("map"))
            return Map(args[1], args[2]);
        if (args.size() == 2 && args[0] == QLatin1String("unmap"))
            return Unmap(args[1]);
        return line.malformed(args.isEmpty()
                                  ? QStringLiteral("a command is needed")
                                  : QStringLiteral("unknown command ") + args.join(u' '));
    } catch (const RunError& e) {
        if (e.number() == RunErr::PathFileAccess)
            Fail(QStringLiteral("%1 (the drive entry is a real directory, not a link: %2)")
                     .arg(e.text(), e.detail()));
        else
            Fail(e.detail().isEmpty() ? e.text() : e.text() + QStringLiteral(": ") + e.detail());
        return 1;
    }
}
