/*
 * Works out the person's menu and login folders and picks the desktop entry id that stands for the
 * client. It only builds paths and looks for a file, so a folder it returns need not exist.
 */
#include "platform/runtime/DesktopFolders.h"

#include "platform/drives/DriveMap.h"
#include "platform/runtime/Program.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {
// An XDG base directory: the variable when it holds an absolute path, else the home's default.
QString XdgBaseDir(const char* variable, const QString& homeDefault)
{
    const QString value = qEnvironmentVariable(variable);
    return !value.isEmpty() && QDir::isAbsolutePath(value) ? value : QDir::homePath() + homeDefault;
}
}

QString ApplicationsDir()
{
    return QDir(XdgBaseDir("XDG_DATA_HOME", QStringLiteral("/.local/share")))
        .filePath(QStringLiteral("applications"));
}

QString AutostartDir()
{
    return QDir(XdgBaseDir("XDG_CONFIG_HOME", QStringLiteral("/.config")))
        .filePath(QStringLiteral("autostart"));
}

QString WorkstationClientEntryId()
{
    // Made absolute so that the id does not depend on the current directory. Symbolic links are
    // not resolved: the same root reached through a link gets a different id.
    const QByteArray root = QFileInfo(EnvRoot()).absoluteFilePath().toUtf8();
    const QByteArray id = QCryptographicHash::hash(root, QCryptographicHash::Sha1).toHex().left(8);
    return DesktopEntryId(QStringLiteral("kivora")) + QLatin1Char('-') + QString::fromLatin1(id);
}

QString ClientEntryIdInMenu()
{
    // The file is looked for on each call, so an entry written meanwhile counts at once.
    const QString workstation = WorkstationClientEntryId();
    return QFileInfo::exists(
               QDir(ApplicationsDir()).filePath(workstation + QStringLiteral(".desktop")))
               ? workstation
               : DesktopEntryId(QStringLiteral("kivora"));
}

}  // namespace platform
