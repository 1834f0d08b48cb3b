// The other process of the cross-process tests.
//   platform_ipc_peer dde <application> <topic> <id>
//       a note-like DDE server: a form "vesk" (caption "Note <id>") with the label ToField
//       ("To <id>") and the hidden text box sendtext. A poke to sendtext is kept as item "last"
//       and moves the server to topic "message<id>"; a poke to "stall" blocks for 3 s.
//       Prints "ready" once queued and "owned <topic>" whenever a topic is granted.
//   platform_ipc_peer instance <name>
//       a second start: prints "prev 0|1", then for a previous instance the answer to the
//       command "get-messages" ("answer <text>") or "error <number>".
//   platform_ipc_peer print <text>
//       prints the line on the printer object: "printed", or "error <number> <detail>".
//   platform_ipc_peer sound <event>...
//       plays each sound of the sound theme as a window program does, then prints "played".
#include "platform/bus/Dde.h"
#include "platform/gui/FormItems.h"
#include "platform/gui/EventSound.h"
#include "platform/gui/Printer.h"
#include "platform/gui/Windows.h"
#include "platform/runtime/Program.h"
#include "platform/runtime/RunError.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QThread>
#include <QWidget>

#include <cstdio>

using namespace platform;

static void say(const QString& line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

static int runDde(const QString& application, const QString& topic, const QString& id)
{
    QWidget form;
    form.setObjectName(QStringLiteral("vesk"));
    form.setWindowTitle(QStringLiteral("Note ") + id);
    auto* to = new QLabel(QStringLiteral("To ") + id, &form);
    to->setObjectName(QStringLiteral("ToField"));
    auto* sendtext = new QPlainTextEdit(&form);
    sendtext->setObjectName(QStringLiteral("sendtext"));
    sendtext->hide();

    DdeServer server(application, topic, FormItems(&form));
    QObject::connect(&server, &DdeServer::TopicOwned, [](const QString& t) { say("owned " + t); });
    QObject::connect(&server, &DdeServer::Poked, [&](const QString& item, const QString& text) {
        if (item == QLatin1String("stall")) {
            QThread::sleep(3);
            return;
        }
        if (item == QLatin1String("sendtext") && !text.isEmpty()) {
            server.SetItem(QStringLiteral("last"), text);
            server.SetTopic(QStringLiteral("message") + id);
        }
    });
    if (!server.Start()) {
        say("nobus");
        return 3;
    }
    say("ready");
    return QApplication::exec();
}

static int runInstance(const QString& name)
{
    SingleInstance instance(name);
    const bool prev = instance.PrevInstance();
    say(prev ? "prev 1" : "prev 0");
    if (!prev)
        return 0;
    try {
        say("answer " + SingleInstance::SendCommand(name, QStringLiteral("get-messages")));
    } catch (const RunError& e) {
        say("error " + QString::number(e.number()));
    }
    return 0;
}

static int runPrint(const QString& text)
{
    try {
        Printer().Print(text).NewLine();
        Printer().EndDoc();
        say("printed");
    } catch (const RunError& e) {
        say("error " + QString::number(e.number()) + u' ' + e.detail());
    }
    return 0;
}

static int runSounds(const QStringList& events)
{
    StartWindowServices(QStringLiteral("platform_ipc_peer"));
    for (const QString& event : events)
        PlayEventSound(event);
    say("played");
    return 0;
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.value(1) == QLatin1String("dde") && args.size() == 5)
        return runDde(args.at(2), args.at(3), args.at(4));
    if (args.value(1) == QLatin1String("instance") && args.size() == 3)
        return runInstance(args.at(2));
    if (args.value(1) == QLatin1String("print") && args.size() == 3)
        return runPrint(args.at(2));
    if (args.value(1) == QLatin1String("sound") && args.size() >= 3)
        return runSounds(args.mid(2));
    std::fputs("usage: platform_ipc_peer dde APP TOPIC ID | instance NAME | print TEXT | sound "
               "EVENT...\n",
               stderr);
    return 2;
}
