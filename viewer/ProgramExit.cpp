#include "viewer/ProgramExit.h"

#include <QCoreApplication>

namespace {
std::function<void()>& exitOverride()
{
    static std::function<void()> exit;
    return exit;
}
}  // namespace

void ExitProgram()
{
    if (exitOverride())
        exitOverride()();
    else
        QCoreApplication::exit(0);
}

void SetExitProgramForTests(std::function<void()> exit) { exitOverride() = std::move(exit); }
