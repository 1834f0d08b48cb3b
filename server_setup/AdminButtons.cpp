/*
 * Surrounds the adding and deleting of a user with the boxes, the question and the status text: an
 * ok result is the success line, a failure holds the line to show or nothing.
 */
#include "server_setup/AdminButtons.h"

#include "common/Constants.h"
#include "common/Utilities.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/Ui.h"
#include "server_setup/ServerSetupMessages.h"
#include "server_setup/UserAdministration.h"
#include "setup_common/SetupMessages.h"

using namespace platform;

namespace {

Failure NoNameEntered()
{
    Beep();
    return Failure{QStringLiteral("No Name Entered")};
}

}  // namespace

Result<QString> UserAddBut(UserAdministration& admin, const QString& typedName)
{
    // The trimmed name serves the empty test and the messages; AddUser gets the text as typed.
    const QString name = Trim(typedName);
    if (name.isEmpty())
        return NoNameEntered();
    if (const Result<void> added = admin.AddUser(typedName); !added.ok()) {
        ShowInstallationError(added.error());
        return Failure{QStringLiteral("Add User ") + name + QStringLiteral(" Error")};
    }
    return QStringLiteral("User ") + name + QStringLiteral(" Added OK");
}

Result<QString> UserDelBut(UserAdministration& admin, int k)
{
    // An index outside the list, such as -1, leaves the name empty and so ends as "No Name
    // Entered" before DeleteListEntry is reached.
    const bool chosen = k >= 0 && k < admin.DeleteUserName.size();
    const QString name = chosen ? Trim(admin.DeleteUserName[k]) : QString();
    if (name.isEmpty())
        return NoNameEntered();
    // Any answer but Yes returns an empty failure, which leaves the status line alone.
    if (MsgBox(QStringLiteral("Do You Really Want To Delete") + CR + name,
               MB::YesNo | MB::IconQuestion, QStringLiteral("Confirm Delete User"))
        != ID::Yes)
        return Failure{};
    if (const Result<void> deleted = admin.DeleteListEntry(k); !deleted.ok()) {
        ShowDeleteRefusal(deleted.error());
        return Failure{};
    }
    return QStringLiteral("User ") + name + QStringLiteral(" Deleted OK");
}
