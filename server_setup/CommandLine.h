#pragma once
// The administrators' command line: the same routines as the windows, with messages on the
// console.
//   obrina --install DIR [--group GROUP] [--readable-by-all]
//                                         a first-time installation into the DOS directory DIR,
//                                         the share given to the office's group
//   obrina --server DIR --add NAME
//   obrina --server DIR --delete NAME [--yes]
//   obrina --server DIR --list
//   obrina --help | --version
// Exit status 0 on success, 1 when the action was refused or failed, 2 for a malformed call.
#include <QStringList>

int RunCommandLine(const QStringList& args);
