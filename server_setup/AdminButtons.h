#pragma once
// What AdminForm's "&Add" and "&Delete" do, for the window and the command line alike: the
// routine of UserAdministration, the box for its failure and the question before a delete
// (through the message-box service), and the status line that follows. This is front code:
// the routines below it show nothing.
#include "common/Result.h"

#include <QString>

class UserAdministration;

// Both give the new status line; a failure's text is the status line too, empty when the
// status line stays as it was (a delete not confirmed or refused).

// "&Add" with the text of AddUserName: "User NAME Added OK", or "No Name Entered" (a beep)
// and "Add User NAME Error" (after the refusal's box).
Result<QString> UserAddBut(UserAdministration& admin, const QString& typedName);

// "&Delete" on entry k of DeleteUserName (-1: nothing chosen), after asking: "User NAME
// Deleted OK", or "No Name Entered" (a beep).
Result<QString> UserDelBut(UserAdministration& admin, int k);
