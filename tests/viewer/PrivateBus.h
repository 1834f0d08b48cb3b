#pragma once
// A D-Bus session bus of the process's own: a dbus-daemon started before anything uses the
// bus, ended with the process. The viewer's DDE topic "vesk" is the same for every viewer, so
// tests and benchmarks that run side by side must not share one session bus.
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Sets DBUS_SESSION_BUS_ADDRESS (inherited by started programs); false when no daemon runs.
inline bool StartPrivateBus()
{
    static int started = -1;
    if (started >= 0)
        return started == 1;
    started = 0;
    int out[2];
    if (pipe(out) != 0)
        return false;
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        dup2(out[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);  // its notices are no test output
        if (null >= 0)
            dup2(null, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string address;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        address += c;
    close(out[0]);
    if (address.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return false;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    static pid_t daemon = pid;
    std::atexit([] {
        kill(daemon, SIGTERM);
        waitpid(daemon, nullptr, 0);
    });
    started = 1;
    return true;
}

// A benchmark's start: without a chosen display the programs run offscreen, all on a bus of
// their own. False, with a line on standard error, when no daemon runs.
inline bool StartBenchmarkSession()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || !*platform)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (StartPrivateBus())
        return true;
    std::fprintf(stderr, "cannot start a dbus-daemon\n");
    return false;
}
