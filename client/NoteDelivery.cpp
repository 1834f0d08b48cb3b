#include "client/NoteDelivery.h"

#include "client/ClientState.h"
#include "client/ErrorBoxes.h"
#include "common/Config.h"
#include "common/ViewerContract.h"
#include "platform/bus/Dde.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/RunError.h"

#include <QSet>

#include <algorithm>

using namespace platform;

namespace {

std::function<void(const char*)>& StepHook()
{
    static std::function<void(const char*)> hook;
    return hook;
}

bool SameMessage(const NoteSource& a, const NoteSource& b)
{
    return a.record == b.record && a.messageFile.compare(b.messageFile, Qt::CaseInsensitive) == 0
           && a.slot == b.slot && a.readBefore == b.readBefore;
}

void MarkSettled(const QString& name)
{
    std::optional<NoteEntry> e = Journal::Read(name);
    if (!e || !e->source.pending)
        return;
    e->source.pending = false;
    try {
        Journal::Update(*e);
    } catch (const RunError& err) {
        // Still pending on disk: the next start settles it, since the read count has moved.
        qCWarning(LogReceive).noquote() << "note" << name << "not settled:" << err.text();
    }
}

// Shows an entry again in a new viewer of its own number, unless a viewer holds it or the person
// has closed it since the scan. A closing viewer removes the entry before its partner and lets
// go of the hold last, so an entry found unheld and then still there was never closed; the new
// viewer checks the same under the hold that shows the note, and refuses it otherwise.
void Offer(ClientState& state, const NoteEntry& entry)
{
    if (Journal::IsShown(entry.name) || !Journal::Exists(entry.name))
        return;
    // The note announces itself as the settings say now. Nobody holds the entry, and a rewrite
    // never makes a removed entry again.
    std::optional<NoteEntry> now = Journal::Read(entry.name);
    if (now && now->notify != state.Settings.NotifyOnReceipt) {
        now->notify = state.Settings.NotifyOnReceipt;
        try {
            Journal::Update(*now);
        } catch (const RunError& e) {
            qCWarning(LogHandoff).noquote()
                << "note" << entry.name << "keeps its old notification setting:" << e.text();
        }
    }
    StartedViewer viewer;
    if (!StartViewer(state.Settings, entry.noteNumber, viewer, nullptr))
        return;
    FetchStep("reoffer-before");
    switch (DeliverToViewer(viewer, entry.name, entry.record, nullptr)) {
    case Delivery::Shown:
        qCInfo(LogHandoff).noquote()
            << "note" << entry.name << "shown again in viewer" << viewer.pid;
        break;
    case Delivery::NotTaken: EndUnusedViewer(viewer); break;
    case Delivery::Failed: break;  // offered again at the next fetch
    }
}

// Every entry no viewer holds, each checked again when its turn comes.
void OfferUnshown(ClientState& state, const JournalScan& scan)
{
    for (const NoteEntry& e : scan.entries)
        Offer(state, e);
}

}  // namespace

NoteEntry NewNoteEntry(const ClientState& state, const StartedViewer& viewer, const QString& record,
                       const NoteSource& source)
{
    NoteEntry e;
    e.noteNumber = viewer.number > 0 ? viewer.number : state.ViewerCounter;
    e.record = record;
    e.source = source;
    e.notify = state.Settings.NotifyOnReceipt;
    e.viewer = viewer.pid;
    return e;
}

QString JournalRefusedText(const RunError& e)
{
    return QStringLiteral("The message could not be kept on this workstation (") + Journal::Dir()
           + QStringLiteral(") and stays on the server.") + CR + e.text()
           + (e.detail().isEmpty() ? QString() : CR + e.detail());
}

namespace {
// Reports the damaged files a scan put aside, in one box.
void ReportKeptAside(const JournalScan& scan)
{
    if (!scan.keptAside.isEmpty())
        ShowErrorBox({QStringLiteral("Notes kept on this workstation could not be read. They are "
                                     "kept aside for inspection:")
                          + CR + scan.keptAside.join(CR),
                      true});
}
}

void ReopenJournalNotes(ClientState& state)
{
    QList<NoteEntry>& Pending = state.Notes.Pending;
    const JournalScan scan = Journal::Scan();
    ReportKeptAside(scan);
    Pending.clear();
    int16_t highest = state.ViewerCounter;
    for (const NoteEntry& e : scan.entries) {
        if (e.source.pending)
            Pending.append(e);
        highest = std::max(highest, e.noteNumber);
    }
    state.ViewerCounter = highest;
    OfferUnshown(state, scan);
}

void OfferUndeliveredNotes(ClientState& state)
{
    // Every entry no viewer holds: a delivery that failed, a viewer that died meanwhile.
    const JournalScan scan = Journal::Scan();
    ReportKeptAside(scan);
    OfferUnshown(state, scan);
}

bool JournalAndDeliver(ClientState& state, const QString& text, const NoteSource& source,
                       StartedViewer& viewer, ErrorBoxes& later)
{
    NotesInHand& notes = state.Notes;
    QList<NoteEntry>& Pending = notes.Pending;
    QString& JustJournalled = notes.JustJournalled;
    JustJournalled.clear();
    for (const NoteEntry& e : std::as_const(Pending)) {
        if (SameMessage(e.source, source) && e.record == text) {
            JustJournalled = e.name;
            return true;
        }
    }
    FetchStep("journal-before");
    state.ViewerCounter = viewer.Ready() ? viewer.number : int16_t(state.ViewerCounter + 1);
    NoteEntry entry = NewNoteEntry(state, viewer, text, source);
    try {
        Journal::Add(entry);
    } catch (const RunError& e) {
        qCWarning(LogReceive).noquote() << "message left in the store:" << e.text();
        later.append({JournalRefusedText(e), true});
        return false;
    }
    JustJournalled = entry.name;
    Pending.append(entry);
    FetchStep("journal-after");
    // A delivery that failed leaves the entry to the next fetch, which offers it again.
    if (DeliverToViewer(viewer, entry.name, text, &later) == Delivery::NotTaken)
        EndUnusedViewer(viewer);
    viewer = {};
    FetchStep("deliver-after");
    return true;
}

void SettleJournalledMessage(ClientState& state)
{
    const QString name = std::exchange(state.Notes.JustJournalled, {});
    if (name.isEmpty())
        return;
    state.Notes.Pending.removeIf([&](const NoteEntry& e) { return e.name == name; });
    MarkSettled(name);
}

void SettleBefore(ClientState& state, const NoteSource& current)
{
    QList<NoteEntry>& Pending = state.Notes.Pending;
    QStringList settled;
    for (const NoteEntry& e : std::as_const(Pending))
        if (e.source.record == current.record && e.source.readBefore != current.readBefore)
            settled << e.name;
    for (const QString& name : settled) {
        Pending.removeIf([&](const NoteEntry& e) { return e.name == name; });
        MarkSettled(name);
    }
}

bool ShowMessageInViewer(ClientState& state, const QString& record)
{
    state.ViewerCounter = int16_t(state.ViewerCounter + 1);
    StartedViewer viewer;
    if (!StartViewer(state.Settings, state.ViewerCounter, viewer, nullptr))
        return false;
    NoteEntry entry = NewNoteEntry(state, viewer, record, NoteSource{});
    try {
        Journal::Add(entry);
    } catch (const RunError& e) {
        EndUnusedViewer(viewer);
        ShowErrorBox({JournalRefusedText(e), true});
        return false;
    }
    if (DeliverToViewer(viewer, entry.name, record, nullptr) == Delivery::NotTaken)
        EndUnusedViewer(viewer);
    return true;
}

bool ShowHistoryNote(ClientState& state, const QString& record)
{
    state.ViewerCounter = int16_t(state.ViewerCounter + 1);
    StartedViewer viewer;
    if (!StartViewer(state.Settings, state.ViewerCounter, viewer, nullptr))
        return false;
    if (DeliverToViewer(viewer, QString(), record, nullptr) == Delivery::Shown)
        return true;
    EndUnusedViewer(viewer);  // nothing offers it again: no empty window stays
    return false;
}

int OpenNoteCount() { return Journal::Count(); }

void RaiseAllNotes()
{
    for (const NoteEntry& e : Journal::Scan().entries) {
        if (e.viewer <= 0 || !Journal::IsShown(e.name))
            continue;
        DdeLink link;
        try {
            link.LinkTopic = ViewerContract::LinkTopic(ViewerContract::OwnTopic(e.viewer));
            link.LinkItem = QString::fromLatin1(ViewerContract::RaiseItem);
            link.SetLinkMode(1);
            link.LinkPoke(QStringLiteral("1"));
            link.SetLinkMode(0);
        } catch (const RunError&) {
            // A note whose viewer has just closed.
        }
    }
}

void SetFetchStepHookForTests(std::function<void(const char* step)> hook)
{
    StepHook() = std::move(hook);
}

void FetchStep(const char* step)
{
    if (StepHook())
        StepHook()(step);
}
