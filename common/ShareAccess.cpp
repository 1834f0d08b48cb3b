/*
 * Checks the share folder, then the message folder and the shared files in it, and builds one
 * message from the first entry that lacks a permission. An empty result means that nothing was
 * found missing.
 */
#include "common/ShareAccess.h"

#include "common/Config.h"
#include "platform/files/FileAccess.h"

using namespace platform;

QString ShareAccessProblem(const QString& serverDir, bool write)
{
    // The folder first: what is beneath it cannot be looked at without it.
    const QString entries[] = {
        serverDir,
        serverDir + QLatin1String(MessageDirName),
        serverDir + QLatin1String(UserListFileName),
        serverDir + QLatin1String(SharedConfigFile),
        serverDir + QLatin1String(VantaUserFileName),
    };
    // Stops at the first problem, so an account lacking several permissions learns of the next one
    // only after the first is mended.
    for (const QString& entry : entries) {
        const QString missing = MissingPermission(entry, write);
        if (missing.isEmpty())
            continue;
        // May be empty; the message then leaves out the brackets.
        const QString owner = OwnerGroupMode(entry);
        return QStringLiteral("This account (") + AccountName()
               + QStringLiteral(") may not use the share folder ") + serverDir
               + QStringLiteral(": it has no ") + missing + QStringLiteral(" permission on ")
               + entry + (owner.isEmpty() ? QString() : QStringLiteral(" (") + owner + u')')
               + QChar(13)
               + QStringLiteral("Ask the administrator to add this account to the share's group "
                                "and to give the share's files to that group.");
    }
    return {};
}
