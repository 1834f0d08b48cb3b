/*
 * Builds the desktop entry that starts the installed client through env with this environment
 * root, and writes it to the application menu or to the login programs. Both public writers go
 * through WriteEntry, so the two entries get their text the same way and differ in their
 * directory. Values are escaped in two layers: DesktopExecArgument quotes a single Exec argument,
 * then EscapeString escapes the finished value. ReadInstalledClient fills InstallPath and
 * ChosenUserName from the profile files, which are the fields WriteEntry needs when no
 * installation ran before it.
 */
#include "workstation_setup/DesktopEntry.h"

#include "common/Config.h"
#include "platform/runtime/DesktopFolders.h"
#include "platform/drives/DosPath.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/RunError.h"
#include "workstation_setup/InstallState.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

using namespace platform;

namespace {
// One of these in an argument forces double quotes around it. The percent sign is not here because
// it is doubled instead, with or without quotes.
const QString ReservedExecCharacters = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");

// Escapes of the desktop entry string type.
QString EscapeString(const QString& text)
{
    QString out;
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

QString AbsoluteHostPath(const QString& path) { return QFileInfo(path).absoluteFilePath(); }
}

QString ClientDesktopEntryPath()
{
    return QDir(ApplicationsDir())
        .filePath(WorkstationClientEntryId() + QStringLiteral(".desktop"));
}

// The percent signs are doubled first, since a single one would start a field code. Inside quotes
// the double quote, backquote, dollar and backslash get a backslash: a b$5% becomes "a b\$5%%". An
// empty argument is quoted too, or it would disappear from the command line.
QString DesktopExecArgument(const QString& arg)
{
    QString quoted = arg;
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    bool reserved = arg.isEmpty();
    for (QChar c : arg)
        reserved = reserved || ReservedExecCharacters.contains(c);
    if (!reserved)
        return quoted;
    QString inner;
    for (QChar c : quoted) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
            || c == QLatin1Char('\\'))
            inner += QLatin1Char('\\');
        inner += c;
    }
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString ClientAutostartEntryPath()
{
    // Taking the file name from the menu entry keeps the login entry tied to the same environment
    // root.
    return QDir(AutostartDir()).filePath(QFileInfo(ClientDesktopEntryPath()).fileName());
}

QString ClientDesktopEntry(const QString& envRoot, const QString& clientProgram,
                           const QString& icon, const QString& userName)
{
    const QString exec = QStringLiteral("env ")
                         + DesktopExecArgument(QStringLiteral("VANTAMSG_PREFIX=") + envRoot)
                         + QLatin1Char(' ') + DesktopExecArgument(clientProgram);
    QString name = QStringLiteral("Vanta Message");
    // The stored name is padded with blanks, so it is trimmed; a blank name adds no suffix.
    if (!userName.trimmed().isEmpty())
        name += QStringLiteral(" - ") + userName.trimmed();
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Version=1.0\n");
    text += QStringLiteral("Name=") + EscapeString(name) + QLatin1Char('\n');
    text += QStringLiteral("GenericName=Office messages\n"
                           "Comment=Send and receive messages in the office\n");
    // The second layer of escaping: an argument a\b is "a\\b" after quoting and "a\\\\b" here. A
    // reader undoes the string escapes first and the quoting afterwards, so the order must stay.
    text += QStringLiteral("Exec=") + EscapeString(exec) + QLatin1Char('\n');
    // TryExec holds a plain path and not a command line, so it gets the string escapes without
    // Exec quoting.
    text += QStringLiteral("TryExec=") + EscapeString(clientProgram) + QLatin1Char('\n');
    if (!icon.isEmpty())
        text += QStringLiteral("Icon=") + EscapeString(icon) + QLatin1Char('\n');
    // The client's windows name their class after the program, whatever its file is called.
    text += QStringLiteral("Terminal=false\n"
                           "StartupWMClass=kivora\n"
                           "Categories=Office;Network;InstantMessaging;\n");
    return text;
}

namespace {

// The entry for InstallPath and ChosenUserName into `entryPath`; the failure says `what` could
// not be done.
Result<void> WriteEntry(const InstallState& state, const QString& entryPath, const QString& what)
{
    bool written = false;
    try {
        const QString client = AbsoluteHostPath(HostPath(state.InstallPath + "kivora.exe", false));
        const QString iconDos = state.InstallPath + ClientIconFile;
        // A missing icon file gives an empty string, which makes ClientDesktopEntry leave out the
        // Icon line.
        const QString icon = PathExists(iconDos) ? AbsoluteHostPath(HostPath(iconDos)) : QString();
        const QString text =
            ClientDesktopEntry(AbsoluteHostPath(EnvRoot()), client, icon, state.ChosenUserName);
        // QSaveFile replaces the target at commit, so a failure before that leaves an earlier
        // entry as it was. The directory must exist before open, hence mkpath at the head of the
        // chain.
        QSaveFile file(entryPath);
        written = QDir().mkpath(QFileInfo(entryPath).absolutePath())
                  && file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0
                  && file.commit();
    } catch (const RunError&) {
        written = false;
    }
    if (written)
        return {};
    qCWarning(LogSetup).noquote() << what << entryPath;
    return Failure{what + QChar(13) + entryPath};
}

}  // namespace

Result<void> WriteClientDesktopEntry(const InstallState& state)
{
    return WriteEntry(state, ClientDesktopEntryPath(),
                      QStringLiteral("The client could not be added to the application menu:"));
}

Result<void> WriteClientAutostartEntry(const InstallState& state)
{
    return WriteEntry(state, ClientAutostartEntryPath(),
                      QStringLiteral("The client could not be added to the login programs:"));
}

Result<void> ReadInstalledClient(InstallState& state)
{
    state.InstallPath = ReadWinIniText(QStringLiteral("VantaMessage"), QStringLiteral("Directory"));
    // File names are appended directly, so without the backslash C:\VantaMsg would give
    // C:\VantaMsgkivora.exe. An empty path stays empty for the test below to refuse.
    if (!state.InstallPath.isEmpty() && !state.InstallPath.endsWith(QLatin1Char('\\')))
        state.InstallPath += QLatin1Char('\\');
    if (state.InstallPath.isEmpty() || !PathExists(state.InstallPath + "kivora.exe")) {
        return Failure{QStringLiteral("The client is not installed on this workstation: run the "
                                      "installation first.")};
    }
    state.ChosenUserName = ReadProfileText(state.InstallPath + "VantaMsg.ini",
                                           QStringLiteral("Config"), QStringLiteral("UserId"));
    return {};
}
