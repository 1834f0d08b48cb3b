#pragma once
// Starting programs and the one-instance-per-session rule.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

// Records the program's own arguments (call first thing in main).
void SetCommandLine(int argc, char** argv);
// Records the words a program's command-line reader left (its options and Qt's taken out).
void SetCommandLine(const QStringList& args);
// The command line the program was started with: its arguments joined by single blanks.
QString Command();

// The desktop entry id of the program `program` ("kivora": org.vantamsg.kivora), the name of
// its installed .desktop file without the extension.
QString DesktopEntryId(const QString& program);

// Hands this process over to the window program `name`, with this program's extension
// (kivora.exe: kivoraw.exe), keeping argv as it is: the one beside this program (the kit, a
// build), else the one in the installation's private folder, found from this program's
// directory (/usr/bin/kivora: /usr/libexec/vantamsg/kivoraw). Returns only when that failed,
// after saying why on standard error.
void ExecWindowProgram(const char* name, char** argv);

// Starts a program from a DOS command line: the DOS path up to the first blank is resolved to
// the host file, the rest of the line is passed unchanged as one argument. No shell sees it.
// windowStyle as the run time's (1 normal, 2 minimised, ...), passed in VANTAMSG_WINDOW_STYLE.
// The program runs in a session of its own with only the three standard streams of this
// process (those that are no pipes); its end is collected as it comes.
// Returns the task id (> 0). Throws RunError: 53 program missing, 76 path missing, 64 bad name,
// 75 not executable, 7 when no process can be started.
long Shell(const QString& dosCommandLine, int windowStyle = 1);

// A program Shell started, `pid` its task id: true until its end has been collected (the id
// may belong to another process after that; none of these routines reaches that one).
bool StartedProgramRuns(long pid);
// A descriptor (the caller closes it) that becomes readable when it ends; -1 when it has ended
// or the kernel gives no such descriptor.
int WatchStartedProgram(long pid);
// Sends `signal` to that program while it runs; false when it has ended.
bool SignalStartedProgram(long pid, int signal);

// Runs `ended` once, on `context`'s thread, when the program that started this one ends (at
// once when it ended before this call). A program started by Shell knows its starter even when
// that ended before it looked. False when the end cannot be watched.
bool WhenStarterEnds(QObject* context, std::function<void()> ended);

// Owns org.vantamsg.app.NAME on the session bus while the program runs.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;
    // True when another process owns the name; that process is asked to activate its window.
    bool PrevInstance();
    // Commands from other processes of the session (for example "get-messages"); the handler's
    // answer goes back to the caller.
    void SetCommandHandler(std::function<QString(const QString&)> handler);

    // Sends a command to the running instance; throws RunError(282) when none runs.
    static QString SendCommand(const QString& name, const QString& command);

signals:
    // Another start asked for the window (platform/gui/Windows.h: RaiseOnActivation).
    void Activated();

private:
    friend class SingleInstanceAdaptor;
    void activate();
    QString call(const QString& command);
    QString name_;
    std::function<QString(const QString&)> handler_;
    bool owner_ = false;
};

}  // namespace platform
