// A note viewer for the client's tests, installed as ProgramDir's lumeta.exe: it speaks the
// viewer's side of the hand-off (its own topic "note" + process id, the journal entry taken
// under its hold with the journal's own routine, then the record) and, instead of a window,
// appends what it does to the file VANTAMSG_TEST_VIEWER_LOG names, one line per event:
//   start <pid> <note number>
//   shown <pid> <entry> <record, base64>
//   answering <pid>          (its topic is served)
//   refused <pid> <entry>
//   closed <pid> <entry>
//   raised <pid>             (a poke of the raise item)
// Like the viewer it ends when its starter ends before a record came. It runs until it is
// ended (its hold goes with it, as a killed viewer's does) or until a poke of "close" closes it
// as the person closes a note: its entry closed, then its partner removed, under its hold (a
// poke of "close" with "alarm" sets the note's alarm first, in the same step). With
// VANTAMSG_TEST_VIEWER_SILENT=1 it never answers its topic and waits to be ended; with
// VANTAMSG_TEST_VIEWER_END=1 it ends at once (status 3), as a viewer that cannot start does;
// with VANTAMSG_TEST_VIEWER_GATE naming a file, it answers only once that file is there (a slow
// start).
#include "common/NoteJournal.h"
#include "common/ViewerContract.h"
#include "platform/bus/Dde.h"
#include "platform/runtime/Program.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

using namespace platform;

namespace {

void Log(const QByteArray& line)
{
    const QByteArray path = qgetenv("VANTAMSG_TEST_VIEWER_LOG");
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const QByteArray whole = line + '\n';  // one write, so lines of several viewers never mix
    [[maybe_unused]] const ssize_t n = ::write(fd, whole.constData(), size_t(whole.size()));
    ::close(fd);
}

class ViewerItems : public DdeFormItems {
public:
    bool Text(const QString& item, QString& text) const override
    {
        if (item != QLatin1String(ViewerContract::TextItem))
            return false;
        text = shown_;
        return true;
    }
    PokeResult Poke(const QString& item, const QString& text, QString& refusal) override
    {
        const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
        if (item == QLatin1String(ViewerContract::JournalItem)) {
            const NoteTake took = hold_.TakeEntry(text, QCoreApplication::applicationPid()).outcome;
            if (took != NoteTake::Closed && took != NoteTake::ShownElsewhere) {
                entry_ = text;
                return PokeResult::Set;
            }
            refused_ = true;
            Log("refused " + pid + ' ' + text.toUtf8());
        } else if (item == QLatin1String("close")) {
            // "alarm": the alarm is set and kept in the entry as the viewer keeps it, and the
            // note closed in the same step, before any other process could look.
            std::optional<NoteEntry> kept = entry_.isEmpty() ? std::nullopt : Journal::Read(entry_);
            if (text == QLatin1String("alarm") && kept) {
                kept->alarm[0] = -1;
                Journal::Update(*kept);
            }
            if (!entry_.isEmpty())
                Journal::Close(entry_);
            hold_.Release();
            Log("closed " + pid + ' ' + entry_.toUtf8());
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
            return PokeResult::Set;
        } else if (item == QLatin1String(ViewerContract::RaiseItem)) {
            Log("raised " + pid);
            return PokeResult::Set;
        } else if (item == QLatin1String(ViewerContract::RecordItem) && !refused_) {
            shown_ = text;
            Log("shown " + pid + ' ' + (entry_.isEmpty() ? QByteArray("-") : entry_.toUtf8()) + ' '
                + text.toUtf8().toBase64());
            return PokeResult::Set;
        } else if (!refused_) {
            return PokeResult::NotATextBox;
        }
        refusal = QLatin1String(ViewerContract::NotTakenRefusal);
        return PokeResult::Refused;
    }
    bool HasRecord() const { return !shown_.isEmpty(); }

private:
    NoteHold hold_;
    QString entry_;
    QString shown_;
    bool refused_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList words = QCoreApplication::arguments().value(1).split(QLatin1Char(' '));
    Log("start " + QByteArray::number(QCoreApplication::applicationPid()) + ' '
        + words.value(1).toUtf8());
    if (qEnvironmentVariableIntValue("VANTAMSG_TEST_VIEWER_END") == 1)
        return 3;
    auto items = std::make_unique<ViewerItems>();
    const ViewerItems* state = items.get();
    DdeServer own(QLatin1String(ViewerContract::Application),
                  ViewerContract::OwnTopic(QCoreApplication::applicationPid()), std::move(items));
    // A silent one stands for a viewer that hangs: only the client's end of it ends it.
    if (qEnvironmentVariableIntValue("VANTAMSG_TEST_VIEWER_SILENT") == 1)
        return app.exec();
    WhenStarterEnds(&app, [state] {
        if (!state->HasRecord())
            QCoreApplication::exit(0);
    });
    const QString gate = qEnvironmentVariable("VANTAMSG_TEST_VIEWER_GATE");
    while (!gate.isEmpty() && !QFile::exists(gate))
        ::usleep(2000);
    if (!own.Start())
        return 2;
    Log("answering " + QByteArray::number(QCoreApplication::applicationPid()));
    return app.exec();
}
