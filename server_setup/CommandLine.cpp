/*
 * Runs the server setup's work without windows: one call installs a server directory or lists,
 * adds or deletes users. RunCommandLine parses the options into a Call, refuses contradictory
 * ones, installs the console message boxes and hands over to Install or Administer. Administer
 * checks drive, directory and data files in that order before it opens the user data, then lists,
 * or goes through the same button routines as the window. Results go to standard output, refusals
 * to standard error, and the return value is the exit status.
 */
#include "server_setup/CommandLine.h"

#include "common/Config.h"
#include "common/UserLiveness.h"
#include "common/Utilities.h"
#include "platform/drives/DosPath.h"

#include "platform/runtime/CommandLineOptions.h"
#include "platform/files/FileAccess.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/Ui.h"
#include "server_setup/AdminButtons.h"
#include "server_setup/ServerInstall.h"
#include "server_setup/ServerSetupMessages.h"
#include "server_setup/SetupState.h"
#include "server_setup/UserAdministration.h"
#include "setup_common/DirectoryRoutines.h"
#include "setup_common/SetupMessages.h"

#include <QTextStream>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace platform;

namespace {

enum Exit { Success = ExitDone, Failed = ExitFailed };

const char* const UsageText = "usage: obrina                       the windows\n"
                              "       obrina --install DIR [--group GROUP] [--readable-by-all]\n"
                              "       obrina --server DIR --add NAME\n"
                              "       obrina --server DIR --delete NAME [--yes]\n"
                              "       obrina --server DIR --list\n";

QTextStream& Out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream& Err()
{
    static QTextStream s(stderr);
    return s;
}

int Malformed(const QString& why) { return ReportMalformedCall(QStringLiteral("obrina"), why); }

// The options of one call. A null text means the option was not given; the choice of action rests
// on that.
struct Call {
    QString install, server, add, remove, group;
    bool list = false, yes = false, readableByAll = false;
    int actions = 0;
};

// The drive as the drive list reports it, with the letter as typed (the answers repeat the
// directory as the person wrote it), and the directory without drive.
bool SplitDosDirectory(const QString& dir, QString& driveValue, QString& toDir)
{
    // The limit of 0x7f is needed because isLetter also accepts letters outside ASCII, so "É:" is
    // refused.
    if (dir.size() < 2 || dir.at(1) != QLatin1Char(':') || !dir.at(0).isLetter()
        || dir.at(0).unicode() > 0x7f)
        return false;
    // For "h:\VANTAMSG" the drive value starts with the typed "h", followed by DriveEntry's text
    // from its second character on, and toDir is "\VANTAMSG".
    driveValue = dir.at(0) + DriveEntry(dir.at(0)).mid(1);
    toDir = dir.mid(2);
    // A bare "H:" means the root of the drive.
    if (toDir.isEmpty())
        toDir = QStringLiteral("\\");
    return true;
}

// Turns a button routine's outcome into output and exit status. An empty failure text, which the
// window shows as an unchanged status line, is replaced by whenUnchanged so that the person still
// reads something.
int Report(const Result<QString>& outcome, const QString& whenUnchanged)
{
    if (outcome.ok()) {
        Out() << Printable(outcome.value()) << "\n";
        Out().flush();
        return Success;
    }
    const QString& line = outcome.error().text;
    Err() << Printable(line.isEmpty() ? whenUnchanged : line) << "\n";
    Err().flush();
    return Failed;
}

// Refused before anything is created: a group that is not there, or that this account may not
// give a folder to.
bool RefuseGroup(const QString& group)
{
    // Looked at only after GroupExists has returned true.
    bool member = false;
    if (group.isEmpty())
        return false;
    if (!GroupExists(group, &member))
        Err() << "obrina: there is no group " << group << " on this system; create it first"
              << " (groupadd " << group << ") and add the office's accounts to it\n";
    else if (!member)
        Err() << "obrina: this account (" << AccountName() << ") is not a member of group " << group
              << "; run obrina as root or as a member of the group\n";
    else
        return false;
    Err().flush();
    return true;
}

int Install(SetupState& state, const Call& call)
{
    const QString& dir = call.install;
    QString driveValue, toDir;
    if (!SplitDosDirectory(dir, driveValue, toDir))
        return Malformed(QStringLiteral("DIR must start with a drive letter and a colon"));
    // Both the form of DIR and the group are checked before InstallServerDirectory, so neither
    // mistake leaves a half-made share.
    if (RefuseGroup(call.group))
        return Failed;
    // The choices travel in the state, so they must be set before InstallServerDirectory receives
    // it.
    state.ShareGroup = call.group;
    state.ShareReadableByAll = call.readableByAll;
    if (const Result<void> drive =
            CheckServerDrive(driveValue, QLatin1String(FloppyInstallMessage));
        !drive.ok()) {
        ShowDriveRefusal(drive.error());
        return Failed;
    }
    if (const Result<void> made = InstallServerDirectory(state, toDir, driveValue); !made.ok()) {
        ShowInstallFailure(made.error());
        return Failed;
    }
    Out() << "Server directory " << state.ServerPath << " created ("
          << OwnerGroupMode(state.ServerPath) << ")\n";
    Out().flush();
    return Success;
}

// One line of the list, appended to `out`: each field blank-padded to its width (the number
// and the counts right-aligned, the others left-aligned), written in place, since a list of
// 10,000 users notices a pattern scanned or a text made for each field.
void AppendListLine(QString& out, QStringView number, QStringView name, QStringView status,
                    QStringView written, QStringView read, QStringView file)
{
    struct Field {
        QStringView text;
        int width;  // negative: padded on the right
        int gap;    // blanks after it
    };
    // The first five columns take 51 characters and their gaps 9, so the file name starts after
    // 60. Its width of 0 means no padding at the end of the line.
    const Field fields[] = {{number, 4, 2},  {name, -25, 2}, {status, -8, 2},
                            {written, 7, 1}, {read, 7, 2},   {file, 0, 0}};
    qsizetype length = 1;  // the line end
    // The exact length is worked out first, so the text grows once per line. A field longer than
    // its width is not cut but widens the line: the heading takes 60 + 12 + 1 = 73 characters, and
    // a name of 30 instead of 25 would add 5. The copying loop below must follow the same sums, or
    // it would write past the end.
    for (const Field& f : fields)
        length += std::max<qsizetype>(f.text.size(), std::abs(f.width)) + f.gap;
    qsizetype at = out.size();
    out.resize(at + length);
    // Taken after the resize, which may move the text. The text must not grow again while p is in
    // use.
    QChar* p = out.data();
    auto blanks = [&](qsizetype n) {
        for (; n > 0; --n)
            p[at++] = QLatin1Char(' ');
    };
    for (const Field& f : fields) {
        // Zero for a field that fills or exceeds its column.
        const qsizetype pad = std::max<qsizetype>(0, std::abs(f.width) - f.text.size());
        if (f.width > 0)
            blanks(pad);
        std::copy(f.text.begin(), f.text.end(), p + at);
        at += f.text.size();
        if (f.width < 0)
            blanks(pad);
        blanks(f.gap);
    }
    p[at] = QLatin1Char('\n');
}

// Writes the number into the caller's buffer and returns a view of it, so the view is good only
// until the buffer is used again. The value must fit in 8 characters, the sign included: -9999999
// to 99999999.
QStringView Number(char16_t (&buffer)[8], int value)
{
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    // The digits and the sign are ASCII, so each char widens directly to its UTF-16 unit.
    std::copy(digits, end, buffer);
    return QStringView(buffer, end - digits);
}

// A view into the field without its trailing blanks, with no copy made; the field must outlive it.
QStringView Trimmed(const QString& field) { return QStringView(field).left(RTrimLength(field)); }

// A stored field as a terminal may show it: itself, or its control characters escaped into
// `escaped`.
QStringView Shown(QStringView field, QString& escaped)
{
    if (IsPrintable(field))
        return field;
    // The returned view then points into escaped, so two fields shown at once need two such texts,
    // as List has for the name and the file.
    escaped = Printable(field.toString());
    return escaped;
}

// Converts what `lines` holds and writes it, leaving it empty.
void WriteLines(QString& lines)
{
    const QByteArray bytes = lines.toLocal8Bit();
    // Bypasses the buffer of Out(), which List therefore flushes first to keep the output in
    // order.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    // Unlike clear(), this keeps the reserved memory for the next chunk.
    lines.resize(0);
}

void List(const UserAdministration& admin)
{
    // The two counts are those of the user's message file: messages written to it and read.
    // Written a few hundred lines at a time: one write for each line, or the whole list in
    // memory at once, would cost a large office's list more than the rest of it.
    Out().flush();
    // Counted in characters: at about 73 a line, a chunk is some 450 lines. The extra 128 reserved
    // leave room for the line that crosses the limit.
    constexpr qsizetype Chunk = 32768;
    QString lines;
    lines.reserve(Chunk + 128);
    AppendListLine(lines, u"No.", u"Name", u"Status", u"Written", u"Read", u"Message file");
    // Fetched once for the whole list, and indexed below by the same i as UserTable.
    const QList<bool> live = LiveUsers(admin.serverDir, admin.NextRecordNo - 1);
    // One buffer for each number, because the three views are in use together in one
    // AppendListLine call.
    char16_t number[8], written[8], read[8];
    QString nameShown, fileShown;
    // Users occupy entries 1 to NextRecordNo - 1: with NextRecordNo at 4 they are 1, 2 and 3, and
    // at 1 only the heading is printed.
    for (int i = 1; i < admin.NextRecordNo; ++i) {
        const UserRecord& u = admin.UserTable[i];
        AppendListLine(lines, Number(number, u.recordNumber), Shown(Trimmed(u.name), nameShown),
                       StatusInWords(u.status, live[i]), Number(written, u.writeCount),
                       Number(read, u.readCount), Shown(Trimmed(u.messageFile), fileShown));
        if (lines.size() >= Chunk)
            WriteLines(lines);
    }
    // Writes the rest below a full chunk, and the heading when there are no users.
    WriteLines(lines);
    std::fflush(stdout);
}

// The command line administers only a directory that the server setup created: the window
// creates missing data files, but a mistyped --server would leave empty files behind.
bool IsServerDirectory(const QString& dir)
{
    // All three must be there; a directory with only some of them is refused.
    return FileExists(dir + QLatin1String(UserListFileName))
           && FileExists(dir + QLatin1String(SharedConfigFile))
           && IsDirectory(dir + QLatin1String(MessageDirName));
}

int Administer(SetupState& state, const Call& call)
{
    QString driveValue, toDir;
    if (!SplitDosDirectory(call.server, driveValue, toDir))
        return Malformed(QStringLiteral("DIR must start with a drive letter and a colon"));
    if (const Result<void> drive = CheckServerDrive(driveValue, QLatin1String(FloppyAdminMessage));
        !drive.ok()) {
        ShowDriveRefusal(drive.error());
        return Failed;
    }
    // The two routines take the same arguments, so the condition picks which one to call: the
    // reading one for --list, the other for --add and --delete.
    if (const Result<void> accepted = (call.list ? AcceptServerDirectoryToRead
                                                 : AcceptServerDirectory)(state, toDir, driveValue);
        !accepted.ok()) {
        ShowInstallationError(accepted.error());
        return Failed;
    }
    // Tests the path in the state, so it has to follow the acceptance above, and it must come
    // before Open to keep a wrong directory untouched.
    if (!IsServerDirectory(state.ServerPath)) {
        Err() << "obrina: " << state.ServerPath << " is not a server directory (it needs "
              << UserListFileName << ", " << SharedConfigFile << " and " << MessageDirName
              << "); create one with --install\n";
        Err().flush();
        return Failed;
    }
    UserAdministration admin;
    // A list only reads, so it works on a share mounted read-only too.
    if (const Result<void> opened =
            admin.Open(state.ServerPath, call.list ? Access::Read : Access::ReadWrite);
        !opened.ok()) {
        ShowInstallationError(opened.error());
        return Failed;
    }
    if (call.list) {
        List(admin);
        return Success;
    }
    // UserAddBut gives a text with each of its failures, so no replacement is needed here.
    if (!call.add.isNull())
        return Report(UserAddBut(admin, call.add), QString());

    // Both sides are trimmed and put in upper case, so " smith" finds "Smith". The first match in
    // list order is taken.
    const QString wanted = UCase(Trim(call.remove));
    int k = -1;
    for (int i = 0; i < admin.DeleteUserName.size() && k < 0; ++i) {
        if (UCase(Trim(admin.DeleteUserName[i])) == wanted)
            k = i;
    }
    // An empty name is let through with k at -1, so that UserDelBut answers it with "No Name
    // Entered" as in the window.
    if (k < 0 && !wanted.isEmpty()) {
        Err() << "User " << Printable(Trim(call.remove)) << " not found\n";
        Err().flush();
        return Failed;
    }
    // The replacement text covers a delete that was not confirmed or was refused, for which
    // UserDelBut returns no text.
    return Report(UserDelBut(admin, k),
                  QStringLiteral("User ") + Trim(call.remove) + QStringLiteral(" not deleted"));
}

}  // namespace

int RunCommandLine(const QStringList& args)
{
    ProgramCommandLine line(QStringLiteral("obrina"), QLatin1String(UsageText),
                            {ValueOption("install", "DIR",
                                         "creates the server directory DIR, a DOS directory "
                                         "with its drive (H:\\VANTAMSG)"),
                             ValueOption("group", "GROUP",
                                         "with --install: gives the share to the office's group "
                                         "(a name or a number; default: this account's group), "
                                         "setgid, mode 2770"),
                             FlagOption("readable-by-all",
                                        "with --install: mode 2775 instead of 2770"),
                             ValueOption("server", "DIR", "the server directory to administer"),
                             ValueOption("add", "NAME", "adds the user NAME"),
                             ValueOption("delete", "NAME", "deletes the user NAME, after asking"),
                             FlagOption("yes", "answers Yes to the question of --delete"),
                             FlagOption("list", "lists the users with their counts and status")});
    // A status from the parser ends the run before any option is acted on.
    if (const std::optional<int> status = line.parse(args))
        return *status;
    if (!line.words().isEmpty())
        return Malformed(QStringLiteral("unknown argument ") + line.words().front());
    Call call;
    for (const char* action : {"install", "add", "delete", "list"}) {
        const QString name = QString::fromLatin1(action);
        // Counts occurrences, not just kinds: "--add A --add B" gives 2 and is refused, as is
        // "--add A --list".
        call.actions += int(line.values(name).size())
                        + (name == QLatin1String("list") && line.isSet(name) ? 1 : 0);
    }
    call.install =
        line.isSet(QStringLiteral("install")) ? line.value(QStringLiteral("install")) : QString();
    call.server =
        line.isSet(QStringLiteral("server")) ? line.value(QStringLiteral("server")) : QString();
    call.add = line.isSet(QStringLiteral("add")) ? line.value(QStringLiteral("add")) : QString();
    call.remove =
        line.isSet(QStringLiteral("delete")) ? line.value(QStringLiteral("delete")) : QString();
    call.list = line.isSet(QStringLiteral("list"));
    call.yes = line.isSet(QStringLiteral("yes"));
    call.group =
        line.isSet(QStringLiteral("group")) ? line.value(QStringLiteral("group")) : QString();
    call.readableByAll = line.isSet(QStringLiteral("readable-by-all"));
    // From here on one action is certain, so a null install means --add, --delete or --list, which
    // the later tests rely on.
    if (call.actions != 1)
        return Malformed(QStringLiteral("give exactly one of --install, --add, --delete, --list"));
    if (!call.install.isNull() && !call.server.isNull())
        return Malformed(QStringLiteral("--install takes no --server"));
    // Asks isSet rather than looking at the text, so that --group with an empty value is caught
    // here too.
    if (call.install.isNull() && (line.isSet(QStringLiteral("group")) || call.readableByAll))
        return Malformed(QStringLiteral("--group and --readable-by-all go with --install"));
    if (line.isSet(QStringLiteral("group")) && call.group.isEmpty())
        return Malformed(QStringLiteral("--group needs a group name or number"));
    if (call.install.isNull() && call.server.isNull())
        return Malformed(QStringLiteral("--add, --delete and --list need --server DIR"));

    // Must precede Install and Administer, whose boxes go through UserInterface. With --yes the
    // question in UserDelBut is answered Yes without being asked; without it and without a
    // terminal the answer is No, and nothing is deleted.
    SetUserInterface(std::make_shared<ConsoleUi>(call.yes));
    SetupState state;
    return call.install.isNull() ? Administer(state, call) : Install(state, call);
}
