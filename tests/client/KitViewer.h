#pragma once
// The real viewer of the kit in a test office, and reading what the running viewers show.
#include "receiving_fixture.h"

#include "common/NoteJournal.h"
#include "platform/bus/Bus.h"
#include "platform/bus/Dde.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>

inline QString KitViewer()
{
    return QStringLiteral(VANTAMSG_KIT_DIR) + QStringLiteral("/lumeta.exe");
}

// Why a test of the kit's real viewer cannot run here, or "" when it can.
inline QString KitViewerMissing()
{
    if (!QDBusConnection::sessionBus().isConnected())
        return QStringLiteral("no session bus");
    if (!QFileInfo::exists(KitViewer())
        || !QFileInfo::exists(QStringLiteral(VANTAMSG_KIT_DIR "/MESSTELE.BMP")))
        return QStringLiteral("the viewer or its pictures are not built");
    return {};
}

// Installs the kit's viewer, pictures and icons in ProgramDir.
inline void InstallKitViewer(StoreOffice& office)
{
    const QDir kit(QStringLiteral(VANTAMSG_KIT_DIR));
    const QString target = office.env.hostPath(office.state.Settings.ProgramDir);
    const QStringList files =
        kit.entryList({"lumeta.exe", "*.BMP", "*.bmp", "*.ICO", "*.ico"}, QDir::Files);
    for (const QString& f : files)
        QFile::copy(kit.filePath(f), QDir(target).filePath(f));
}

inline QString RequestItem(const QString& topic, const QString& item)
{
    platform::DdeLink link;
    link.LinkTopic = QStringLiteral("Lumeta|") + topic;
    link.LinkItem = item;
    link.SetLinkMode(2);
    const QString text = link.LinkRequest();
    link.SetLinkMode(0);
    return text;
}

// Ends the viewer that answers `topic` (one this test started).
inline void EndViewer(const QString& topic)
{
    const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(
        platform::DdeBusName("Lumeta", topic));
    if (pid.isValid() && pid.value() > 0)
        ::kill(pid_t(pid.value()), SIGTERM);
}

// The own topics ("note" + process id) of every running viewer.
inline QStringList RunningViewerTopics()
{
    const QString prefix = platform::DdeBusName(QStringLiteral("Lumeta"), QStringLiteral("note"));
    QStringList topics;
    const QDBusReply<QStringList> names =
        QDBusConnection::sessionBus().interface()->registeredServiceNames();
    for (const QString& name : names.value())
        if (name.startsWith(prefix))
            topics << QStringLiteral("note") + name.mid(prefix.size());
    return topics;
}

// What each running viewer shows in its message box (empty for one still waiting).
inline QStringList ShownTexts()
{
    QStringList texts;
    for (const QString& topic : RunningViewerTopics()) {
        try {
            texts << RequestItem(topic, QStringLiteral("messbox"));
        } catch (const platform::RunError&) {
            // ended meanwhile
        }
    }
    texts.sort();
    return texts;
}

inline void EndAllViewers()
{
    for (const QString& topic : RunningViewerTopics())
        EndViewer(topic);
}
