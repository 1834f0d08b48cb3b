#pragma once
// The services and hooks a test program puts in place of the programs' own, in one structure
// installed once at its start. The programs install none: every seam is then empty, and each
// site that has one pays a null check. Empty seams in an installed structure are the
// program's own services too.
//
//   int main(...) { platform::InstallSeams(TestProgramSeams()); ... }   // once, at the start
//   platform::SeamChange boxes(&platform::Seams::ui, recordingUi);       // for one scope
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace platform {

class UiServices;

// What GetWinFlags and GetFreeSpace answer in place of the machine's facts.
struct SystemFacts {
    uint32_t winFlags;
    uint64_t freeSpace;
};

struct Seams {
    // Message boxes, beep and pointer in place of the program's own (UserInterface()).
    std::shared_ptr<UiServices> ui;
    // The time Now() gives.
    std::function<QDateTime()> now;
    // Before each positioned write ("write") and each record unlock ("unlock") of a file, named
    // as the program names it: a test stops a process at a chosen change.
    std::function<void(const char* change, const QString& file)> beforeFileChange;
    // Before each sync to stable storage (SyncToStorage), so a test sees the syncs in their order
    // among the writes; a result other than 0 fails the sync with that errno, as a server that
    // lost its cache would.
    std::function<int(const QString& file)> beforeSync;
    // At each named step of the work (AtStep), so a test can end the process or act there. The
    // fetch's pass: "lock-before" (its viewer prepared, the record not yet locked),
    // "journal-before", "journal-after", "deliver-after", "writeback-before",
    // "writeback-after"; a note shown again: "reoffer-before" (its viewer answers, its entry is
    // not named yet); a history write: "schema", "begin", "written", "commit-before",
    // "commit-after".
    std::function<void(const char* step)> step;
    // Ends the program in place of ending its event loop (a note's ExitProgram).
    std::function<void()> exitProgram;
    std::optional<SystemFacts> systemFacts;
    // Every lock this process takes fails as on a file system without lock support, and
    // LocksUnsupported says so.
    bool locklessFileSystem = false;
    // Paths are resolved by the walk of single names that stands in where the kernel has no
    // openat2.
    bool nameWalk = false;

    // Read by platform/gui; plain values, so that platform itself loads no window system.
    // The printing module to open in place of the one beside the program.
    QString printModule;
    // Answers AskSaveFileName in place of the dialog: the chosen path, or "" for a cancel.
    std::function<QString(const QString& caption, const QString& suggested, const QString& filter)>
        saveFileName;
    // Told each event sound asked for (PlayEventSound), before it is played.
    std::function<void(const QString& eventId)> eventSound;
};

// Once, at a test program's start, before any other thread runs.
void InstallSeams(Seams seams);
// The seams in force; nullptr in the programs.
const Seams* InstalledSeams();

// Calls the `step` seam with `step`, when there is one.
void AtStep(const char* step);

// The seams in force with some changed for a scope; the seams before it come back at its end.
// Changes end in the reverse order of their start, while no other thread reads the seams.
class SeamChange {
public:
    explicit SeamChange(const std::function<void(Seams&)>& change);
    // One seam: SeamChange steps(&Seams::step, [&](const char* step) { ... });
    template <class T, class V>
    SeamChange(T Seams::*seam, V&& value)
        : SeamChange([&](Seams& seams) { seams.*seam = std::forward<V>(value); })
    {
    }
    ~SeamChange();
    SeamChange(const SeamChange&) = delete;
    SeamChange& operator=(const SeamChange&) = delete;

private:
    std::unique_ptr<Seams> seams_;
    const Seams* previous_;
};

}  // namespace platform
