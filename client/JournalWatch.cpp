/*
 * Makes the journal folder, watches it and passes the watcher's signal on as Changed.
 */
#include "client/JournalWatch.h"

#include "common/NoteJournal.h"
#include "platform/drives/DosPath.h"
#include "platform/files/FolderWatch.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/RunError.h"

using namespace platform;

JournalWatch::JournalWatch(QObject* parent) : QObject(parent)
{
    try {
        MkDirs(Journal::Dir());
        auto* watch = new FolderWatch(Journal::Dir(), this);
        connect(watch, &FolderWatch::Changed, this, &JournalWatch::Changed);
        // Reached only when nothing above threw; after a RunError it stays false, and the client
        // runs on without Changed from this object.
        watching_ = true;
    } catch (const RunError& e) {
        qCWarning(LogReceive).noquote()
            << "the journal of open notes is not watched (" + e.text()
                   + "); the tray's count stays as it is, and the history follows it at "
                     "the fetches";
    }
}
