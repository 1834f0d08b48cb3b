/*
 * Keeps each open note as one small file in a folder, so that the files present tell whether a
 * note is open, closed or damaged. Add writes an entry under the next number, Format and Parse
 * turn it into bytes and back, and Scan reads the entries and moves those that do not parse into a
 * subfolder. NoteHold locks an entry's partner file and looks for the entry under that lock, which
 * works because Close takes the entry away before the partner. The folder is the state the
 * processes share; no entry is cached in memory here.
 */
#include "common/NoteJournal.h"

#include "platform/files/AtomicFile.h"
#include "platform/drives/DosPath.h"
#include "platform/files/Files.h"
#include "platform/runtime/RunError.h"

#include <QStringDecoder>

#include <algorithm>

using namespace platform;

namespace {

const QString JournalDir = QStringLiteral("C:\\VANTAMSG\\NOTES");
const QString AsideDir = JournalDir + QStringLiteral("\\DAMAGED");
const QByteArray Magic = "VantaMsg note 1\n";
constexpr int NameDigits = 8;

QString NameOf(const QString& fileName) { return fileName.section(QLatin1Char('.'), 0, 0); }

QByteArray Field(const char* key, const QByteArray& value) { return key + ('=' + value) + '\n'; }

// The value of the line "key=..." at `at`, which moves past it.
std::optional<QByteArray> TakeField(const QByteArray& bytes, qsizetype& at, const char* key)
{
    // The key must stand exactly at `at`, so the fields are read in the order Format writes them.
    // On a mismatch `at` stays where it was.
    const QByteArray head = QByteArray(key) + '=';
    if (!bytes.mid(at).startsWith(head))
        return std::nullopt;
    const qsizetype end = bytes.indexOf('\n', at);
    if (end < 0)
        return std::nullopt;
    // With "note=12" right after the 16 bytes of Magic, at is 16, head has 5 bytes and end is 23:
    // the value is the 2 bytes from 21, and the next field starts at 24.
    QByteArray value = bytes.mid(at + head.size(), end - at - head.size());
    at = end + 1;
    return value;
}

// Both bounds are allowed values. Empty text, trailing letters and a number too large for int
// clear ok and give nothing, so no caller sees a silent 0.
std::optional<int> Number(const QByteArray& text, int low, int high)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < low || v > high)
        return std::nullopt;
    return v;
}

// Moves a damaged file under DAMAGED; its path there, or the original when the move failed
// (it is then read and reported again at the next scan, never lost).
QString PutAside(const QString& fileName)
{
    const QString from = JournalDir + QLatin1Char('\\') + fileName;
    try {
        MkDirs(AsideDir);
        // The extension counts up from 000, so a second damaged 00000012 becomes 00000012.001 and
        // the first one is kept. With all thousand names taken the file stays where it is.
        for (int k = 0; k < 1000; ++k) {
            const QString to = AsideDir + QLatin1Char('\\') + NameOf(fileName) + QLatin1Char('.')
                               + QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0'));
            if (PathExists(to))
                continue;
            platform::MoveFileOrLink(from, to);
            return to;
        }
    } catch (const RunError&) {
    }
    return from;
}

// A partner without its entry (an entry set aside, a viewer that ended half-way through its
// close or took a closed note's partner) is removed while nobody holds it.
void RemoveOrphanedPartners()
{
    QStringList partners;
    try {
        partners = ::Dir(JournalDir + QStringLiteral("\\*.LCK"));
    } catch (const RunError&) {
        return;
    }
    for (const QString& file : partners) {
        const QString name = NameOf(file).toUpper();
        if (!Journal::IsEntryName(name) || Journal::Exists(name))
            continue;
        // A new hold for each partner: its destructor drops the lock at the end of the pass, also
        // when Kill throws.
        NoteHold hold;
        try {
            hold.Take(name);
            // Asked again under the lock, since the check above ran without it and the entry may
            // have appeared in between.
            if (!Journal::Exists(name))
                Kill(Journal::LockPath(name));
        } catch (const RunError&) {
            // Held by a viewer that is about to remove it, or not removable: the next scan.
        }
    }
}

}  // namespace

namespace Journal {

bool IsEntryName(const QString& name)
{
    return name.size() == NameDigits && std::all_of(name.begin(), name.end(), [](QChar c) {
               return c >= QLatin1Char('0') && c <= QLatin1Char('9');
           });
}

QString Dir() { return JournalDir; }
QString EntryPath(const QString& name)
{
    return JournalDir + QLatin1Char('\\') + name + QStringLiteral(".NOT");
}
QString LockPath(const QString& name)
{
    return JournalDir + QLatin1Char('\\') + name + QStringLiteral(".LCK");
}
QString ClosedPath(const QString& name)
{
    return JournalDir + QLatin1Char('\\') + name + QStringLiteral(".END");
}

// Header lines of the form key=value, then the record as raw bytes. The record comes last and its
// length is given before it, so it may hold line breaks without any escaping. A source line reads
// like 12|FILE|3|0|1.
QByteArray Format(const NoteEntry& e)
{
    const NoteSource& s = e.source;
    QByteArray alarm;
    for (int16_t v : e.alarm)
        alarm += (alarm.isEmpty() ? "" : " ") + QByteArray::number(v);
    // Converted before it is measured: the length counts UTF-8 bytes, not characters, so a record
    // of one "é" is stored with length 2.
    const QByteArray record = e.record.toUtf8();
    return Magic + Field("note", QByteArray::number(e.noteNumber))
           + Field("source", QByteArray::number(s.record) + '|' + s.messageFile.toUtf8() + '|'
                                 + QByteArray::number(s.slot) + '|'
                                 + QByteArray::number(s.readBefore) + '|' + (s.pending ? '1' : '0'))
           + Field("notify", e.notify ? "1" : "0")
           + Field("viewer", QByteArray::number(qint64(e.viewer))) + Field("alarm", alarm)
           + Field("record", QByteArray::number(record.size())) + record;
}

// Accepts an entry whole or not at all: one missing field, one number out of range or one byte too
// many gives nothing, and the scan then treats the file as damaged.
std::optional<NoteEntry> Parse(const QByteArray& bytes)
{
    if (!bytes.startsWith(Magic))
        return std::nullopt;
    qsizetype at = Magic.size();
    NoteEntry e;
    const auto note = TakeField(bytes, at, "note");
    const auto source = TakeField(bytes, at, "source");
    const auto notify = TakeField(bytes, at, "notify");
    const auto viewer = TakeField(bytes, at, "viewer");
    const auto alarm = TakeField(bytes, at, "alarm");
    const auto length = TakeField(bytes, at, "record");
    if (!note || !source || !notify || !viewer || !alarm || !length)
        return std::nullopt;
    const auto number = Number(*note, 1, INT16_MAX);
    const QList<QByteArray> s = source->split('|');
    const QList<QByteArray> a = alarm->split(' ');
    const auto size = Number(*length, 0, INT32_MAX);
    // The bytes left after the header must match the stated length exactly, which catches a record
    // cut short as well as one with something appended.
    if (!number || s.size() != 5 || a.size() != int(e.alarm.size()) || !size
        || (*notify != "0" && *notify != "1") || (s[4] != "0" && s[4] != "1")
        || bytes.size() - at != *size)
        return std::nullopt;
    e.noteNumber = int16_t(*number);
    const auto record = Number(s[0], 0, INT16_MAX);
    const auto slot = Number(s[2], 0, INT16_MAX);
    const auto before = Number(s[3], INT16_MIN, INT16_MAX);
    if (!record || !slot || !before)
        return std::nullopt;
    e.source = {*record, QString::fromUtf8(s[1]), int16_t(*slot), int16_t(*before), s[4] == "1"};
    for (size_t i = 0; i < e.alarm.size(); ++i) {
        const auto v = Number(a[qsizetype(i)], INT16_MIN, INT16_MAX);
        if (!v)
            return std::nullopt;
        e.alarm[i] = int16_t(*v);
    }
    e.notify = *notify == "1";
    bool pidOk = false;
    e.viewer = long(viewer->toLongLong(&pidOk));
    if (!pidOk || e.viewer < 0)
        return std::nullopt;
    // A decoder object is used because it remembers invalid bytes; QString::fromUtf8 would put
    // replacement characters in their place and the damage would pass unnoticed.
    QStringDecoder utf8(QStringDecoder::Utf8);
    e.record = utf8(bytes.mid(at));
    if (utf8.hasError() || e.record.contains(QChar(0)))
        return std::nullopt;
    return e;
}

void Add(NoteEntry& entry)
{
    MkDirs(JournalDir);
    int last = 0;
    // Looks at files of every extension, so the numbers of closed entries and leftover partners
    // count too. With 00000007.NOT and 00000009.END the new entry is 00000010; in an empty folder
    // it is 00000001.
    for (const QString& file : ::Dir(JournalDir + QStringLiteral("\\*.*"))) {
        const QString name = NameOf(file);
        if (IsEntryName(name))
            last = std::max(last, name.toInt());
    }
    entry.name = QStringLiteral("%1").arg(last + 1, NameDigits, 10, QLatin1Char('0'));
    platform::WriteFileAtomically(EntryPath(entry.name), Format(entry));
}

void Update(const NoteEntry& entry)
{
    platform::RewriteExistingFile(EntryPath(entry.name), Format(entry));
}

void Remove(const QString& name)
{
    // The entry goes first. If the process ends between the two, only a partner is left, which the
    // next scan clears; the other way round the entry would be offered again as an unshown note.
    for (const QString& path : {EntryPath(name), LockPath(name)})
        if (PathExists(path))
            Kill(path);
}

void Close(const QString& name)
{
    if (PathExists(EntryPath(name))) {
        // Add names no entry after a closed one, so only a file made by hand stands here.
        if (PathExists(ClosedPath(name)))
            Kill(ClosedPath(name));
        RenameFile(EntryPath(name), ClosedPath(name));
    }
    if (PathExists(LockPath(name)))
        Kill(LockPath(name));
}

namespace {
std::optional<NoteEntry> ReadAt(const QString& name, const QString& path)
{
    if (!IsEntryName(name))
        return std::nullopt;
    try {
        BinaryFile file;
        file.Open(path, Access::Read);
        const QByteArray bytes = file.Read(1, file.Lof());
        file.Close();
        std::optional<NoteEntry> e = Parse(bytes);
        // The name is not stored in the file, so it is filled in from the name asked for.
        if (e)
            e->name = name;
        return e;
    } catch (const RunError&) {
        return std::nullopt;
    }
}
}  // namespace

std::optional<NoteEntry> Read(const QString& name) { return ReadAt(name, EntryPath(name)); }

std::optional<NoteEntry> ReadClosed(const QString& name) { return ReadAt(name, ClosedPath(name)); }

QStringList ClosedNames()
{
    QStringList names;
    try {
        if (IsDirectory(JournalDir))
            for (const QString& file : ::Dir(JournalDir + QStringLiteral("\\*.END")))
                if (IsEntryName(NameOf(file).toUpper()))
                    names << NameOf(file).toUpper();
    } catch (const RunError&) {
    }
    return names;
}

void RemoveClosed(const QString& name)
{
    try {
        if (IsEntryName(name) && PathExists(ClosedPath(name)))
            Kill(ClosedPath(name));
    } catch (const RunError&) {
        // Asked again at the next follow.
    }
}

JournalScan Scan()
{
    JournalScan scan;
    QStringList files;
    try {
        if (!IsDirectory(JournalDir))
            return scan;
        files = ::Dir(JournalDir + QStringLiteral("\\*.NOT"));
    } catch (const RunError&) {
        return scan;
    }
    // All valid names have eight digits, so sorting them as text also sorts them by number.
    std::sort(files.begin(), files.end());
    for (const QString& file : files) {
        const QString name = NameOf(file).toUpper();
        std::optional<NoteEntry> e = IsEntryName(name) ? Read(name) : std::nullopt;
        if (e) {
            scan.entries.append(*e);
            continue;
        }
        // A file another process still writes is never seen: entries appear by rename.
        scan.keptAside.append(PutAside(file));
    }
    // Comes after the loop so that the partner of an entry just put aside is removed in this same
    // scan.
    RemoveOrphanedPartners();
    return scan;
}

int Count()
{
    try {
        return IsDirectory(JournalDir) ? int(::Dir(JournalDir + QStringLiteral("\\*.NOT")).size())
                                       : 0;
    } catch (const RunError&) {
        return 0;
    }
}

bool IsShown(const QString& name)
{
    return PathExists(LockPath(name)) && IsRangeLockedByOther(LockPath(name), 0, 1);
}

bool Exists(const QString& name) { return PathExists(EntryPath(name)); }

}  // namespace Journal

void NoteHold::Take(const QString& name)
{
    // Gives up an earlier hold first, so one object holds at most one partner, and after a failed
    // take it holds none.
    Release();
    if (!Journal::IsEntryName(name))
        throw RunError(RunErr::BadFileName, name);
    const QString path = Journal::LockPath(name);
    for (int attempt = 1;; ++attempt) {
        file_.Open(path, Access::ReadWrite, Share::LockReadWrite);
        // The previous holder may have deleted the partner between our open and our lock. The lock
        // would then be on a file no longer at this path, and another viewer could lock a new one
        // there at the same time.
        if (IsFileAtPath(file_, path))
            break;
        // Locked after its holder removed it: that file is no one's partner any more.
        file_.Close();
        if (attempt == 3)
            throw RunError(RunErr::PermissionDenied, path);
    }
    name_ = name;
}

TakenEntry NoteHold::TakeEntry(const QString& name, long viewer)
{
    try {
        Take(name);
    } catch (const RunError& e) {
        // A refused lock means another viewer only where the folder supports locks. Where it does
        // not, the entry is read without a hold, so the note can still be shown.
        if (e.number() == RunErr::PermissionDenied && !LocksUnsupported(Journal::LockPath(name)))
            return {NoteTake::ShownElsewhere, std::nullopt, e.text()};
        std::optional<NoteEntry> entry = Journal::Read(name);
        if (!entry)
            return {Journal::Exists(name) ? NoteTake::Unreadable : NoteTake::Closed, {}, e.text()};
        return {NoteTake::Unheld, entry, e.text()};
    }
    // The take creates a missing partner, so a note already closed leaves a fresh one here. It is
    // removed while still locked, before the hold is given up.
    if (!Journal::Exists(name)) {
        try {
            Kill(Journal::LockPath(name));
        } catch (const RunError&) {
            // The next scan removes it.
        }
        Release();
        return {NoteTake::Closed, std::nullopt, {}};
    }
    std::optional<NoteEntry> entry = Journal::Read(name);
    if (!entry) {
        Release();
        return {NoteTake::Unreadable, std::nullopt, {}};
    }
    // Skips the write when the entry already carries this process id.
    if (entry->viewer != viewer) {
        entry->viewer = viewer;
        try {
            Journal::Update(*entry);
        } catch (const RunError& e) {
            // Only Show All Notes reaches a note by that id; the note itself shows.
            return {NoteTake::Held, entry, e.text()};
        }
    }
    return {NoteTake::Held, entry, {}};
}

// Closing the file is what drops the lock; the partner itself stays on disk.
void NoteHold::Release() noexcept
{
    try {
        if (file_.IsOpen())
            file_.Close();
    } catch (const RunError&) {
    }
    name_.clear();
}
