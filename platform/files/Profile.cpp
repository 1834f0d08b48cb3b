#include "platform/files/Profile.h"
#include "platform/files/AtomicFile.h"
#include "platform/drives/DosPath.h"
#include "platform/drives/DriveFiles.h"
#include "platform/runtime/RunError.h"
#include "platform/runtime/Text.h"

#include <QHash>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A bare file name means a file in the Windows directory, as for the old profile functions.
QString ProfileDosPath(const QString& dosFile)
{
    if (dosFile.contains(QLatin1Char('\\')) || dosFile.contains(QLatin1Char('/'))
        || (dosFile.size() >= 2 && dosFile[1] == QLatin1Char(':')))
        return dosFile;
    return WindowsDir() + QLatin1Char('\\') + dosFile;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

QByteArray TrimBlanks(const QByteArray& b)
{
    qsizetype s = 0, e = b.size();
    while (s < e && IsBlank(b[s]))
        ++s;
    while (e > s && IsBlank(b[e - 1]))
        --e;
    return b.mid(s, e - s);
}

// One line of the file: [start, end) without its terminator, next = start of the next line.
struct Line {
    qsizetype start;
    qsizetype end;
    qsizetype next;
};

// The line that starts at `pos` (below the size of `bytes`). CR LF, LF and a lone CR each end a
// line, as the old profile functions read them: files saved by hand end their lines in any.
Line LineAt(const QByteArray& bytes, qsizetype pos)
{
    const char* const data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype end = pos;
    while (end < size && data[end] != '\n' && data[end] != '\r')
        ++end;
    qsizetype next = end;
    if (next < size && data[next] == '\r')
        ++next;
    if (next < size && data[next] == '\n')
        ++next;
    return {pos, end, next};
}

QList<Line> SplitLines(const QByteArray& bytes)
{
    QList<Line> lines;
    for (qsizetype pos = 0; pos < bytes.size(); pos = lines.last().next)
        lines.append(LineAt(bytes, pos));
    return lines;
}

enum class LineKind { Other, Section, Key };

struct Parsed {
    LineKind kind = LineKind::Other;
    QString name;      // section or key name
    QByteArray value;  // key lines: the value as stored, blanks around it removed
};

Parsed ParseLine(const QByteArray& bytes, const Line& l)
{
    Parsed p;
    QByteArray text = TrimBlanks(bytes.mid(l.start, l.end - l.start));
    if (text.isEmpty() || text[0] == ';')
        return p;
    if (text[0] == '[') {
        qsizetype close = text.indexOf(']');
        p.kind = LineKind::Section;
        p.name = FromStored(TrimBlanks(text.mid(1, close < 0 ? -1 : close - 1)));
        return p;
    }
    qsizetype eq = text.indexOf('=');
    if (eq < 0)
        return p;
    p.kind = LineKind::Key;
    p.name = FromStored(TrimBlanks(text.left(eq)));
    p.value = TrimBlanks(text.mid(eq + 1));
    return p;
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Where a section and a key sit in the file; -1 when absent.
struct Location {
    qsizetype section = -1;     // header line
    qsizetype sectionEnd = -1;  // first line after the section
    qsizetype key = -1;
    qsizetype lastKey = -1;  // last key line of the section
};

Location Locate(const QByteArray& bytes, const QList<Line>& lines, const QString& section,
                const QString& key)
{
    Location loc;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        Parsed p = ParseLine(bytes, lines[i]);
        if (p.kind == LineKind::Section) {
            if (loc.section >= 0) {
                loc.sectionEnd = i;
                return loc;
            }
            if (SameName(p.name, section))
                loc.section = i;
        } else if (p.kind == LineKind::Key && loc.section >= 0) {
            loc.lastKey = i;
            if (loc.key < 0 && !key.isNull() && SameName(p.name, key))
                loc.key = i;
        }
    }
    if (loc.section >= 0)
        loc.sectionEnd = lines.size();
    return loc;
}

enum class ReadOutcome { Read, Failed, TooLarge };

// The rest of an open file, never more than MaxProfileSize bytes (a file may grow after its
// size was looked at).
ReadOutcome ReadRest(int fd, QByteArray& out)
{
    char buf[1 << 14];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ReadOutcome::Failed;
        if (n == 0)
            return ReadOutcome::Read;
        if (out.size() + n > MaxProfileSize)
            return ReadOutcome::TooLarge;
        out.append(buf, n);
    }
}

bool SizeTooLarge(const struct stat& st) { return st.st_size > MaxProfileSize; }

}  // namespace

// What a read needs of one file, parsed once: every section name in order, and of the first
// section of each name (the only one a lookup finds) its keys in order, their values and
// where the first key of each name is.
struct ParsedProfile {
    struct Section {
        QList<QString> keys;
        QList<QByteArray> values;
        QHash<QString, qsizetype> firstKey;  // folded name -> index in keys
    };
    QList<QString> sectionNames;
    QList<Section> sections;
    QHash<QString, qsizetype> firstSection;  // folded name -> index in sections
};

namespace {

// SameName's equality as a hash key: the same simple folding, character by character.
QString Folded(QString s)
{
    for (QChar& c : s)
        c = c.toCaseFolded();
    return s;
}

ParsedProfile Parse(const QByteArray& bytes)
{
    ParsedProfile f;
    ParsedProfile::Section* current = nullptr;
    for (const Line& l : SplitLines(bytes)) {
        Parsed p = ParseLine(bytes, l);
        if (p.kind == LineKind::Section) {
            f.sectionNames.append(p.name);
            current = nullptr;
            const QString folded = Folded(p.name);
            if (!f.firstSection.contains(folded)) {
                f.firstSection.insert(folded, f.sections.size());
                current = &f.sections.emplace_back();
            }
        } else if (p.kind == LineKind::Key && current) {
            const QString folded = Folded(p.name);
            if (!current->firstKey.contains(folded))
                current->firstKey.insert(folded, current->keys.size());
            current->keys.append(p.name);
            current->values.append(p.value);
        }
    }
    return f;
}

// The parse of each profile file read lately, kept while the file is the same one (device and
// inode), with the same size, modification and change time. A file changed within the clock
// tick of its reading could keep all of them: such a parse is trusted only after its bytes are
// read again and found equal.
struct CachedFile {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    struct timespec mtime {};
    struct timespec ctime {};
    bool settled = false;  // changed before the tick it was read in began
    QByteArray bytes;
    std::shared_ptr<const ParsedProfile> parsed;
};

bool SameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool Before(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

constexpr qsizetype CachedFiles = 4;
std::mutex cacheMutex;
QList<CachedFile> cache;  // most recently used first

// The parse of an open file: null on a read error and for a file too large (`tooLarge`).
std::shared_ptr<const ParsedProfile> ParsedContent(int fd, bool& tooLarge)
{
    struct timespec readAt {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &readAt);  // the clock file times are taken from
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return nullptr;
    tooLarge = SizeTooLarge(st);
    if (tooLarge)
        return nullptr;
    auto same = [&st](const CachedFile& c) {
        return c.dev == st.st_dev && c.ino == st.st_ino && c.size == st.st_size
               && SameTime(c.mtime, st.st_mtim) && SameTime(c.ctime, st.st_ctim);
    };
    std::unique_lock<std::mutex> lock(cacheMutex);
    qsizetype hit = -1;
    for (qsizetype i = 0; i < cache.size() && hit < 0; ++i)
        if (same(cache[i]))
            hit = i;
    if (hit >= 0 && cache[hit].settled) {
        cache.move(hit, 0);
        return cache.first().parsed;
    }
    lock.unlock();

    QByteArray bytes;
    const ReadOutcome read = ReadRest(fd, bytes);
    tooLarge = read == ReadOutcome::TooLarge;
    if (read != ReadOutcome::Read)
        return nullptr;
    CachedFile entry;
    entry.dev = st.st_dev;
    entry.ino = st.st_ino;
    entry.size = st.st_size;
    entry.mtime = st.st_mtim;
    entry.ctime = st.st_ctim;
    entry.settled = Before(st.st_mtim, readAt) && Before(st.st_ctim, readAt);

    lock.lock();
    for (qsizetype i = 0; i < cache.size(); ++i) {
        if (cache[i].dev == st.st_dev && cache[i].ino == st.st_ino) {
            if (same(cache[i]) && cache[i].bytes == bytes)
                entry.parsed = cache[i].parsed;
            cache.removeAt(i);
            break;
        }
    }
    lock.unlock();
    if (!entry.parsed)
        entry.parsed = std::make_shared<const ParsedProfile>(Parse(bytes));
    entry.bytes = std::move(bytes);
    lock.lock();
    cache.prepend(entry);
    if (cache.size() > CachedFiles)
        cache.removeLast();
    return entry.parsed;
}

// The parse of a profile file; null when it cannot be opened or read, or is too large.
std::shared_ptr<const ParsedProfile> ReadParsed(const QString& dosFile, bool& tooLarge)
{
    try {
        HostFd fd = OpenDos(ProfileDosPath(dosFile), O_RDONLY);
        return ParsedContent(fd.get(), tooLarge);
    } catch (const RunError&) {
        return nullptr;
    }
}

// A value as the profile functions give it: up to a NUL, one pair of enclosing quotes removed.
QString ValueText(QByteArray v)
{
    qsizetype nul = v.indexOf('\0');
    if (nul >= 0)
        v.truncate(nul);
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
        v = v.mid(1, v.size() - 2);
    return FromStored(v);
}

// Puts `text` into the caller's buffer: the text, a NUL, then what the buffer held after it.
void FillBuffer(QString& buffer, const QString& text)
{
    const qsizetype used = text.size() + 1;
    if (buffer.size() >= used)
        buffer = text + QChar(0) + buffer.mid(used);
    else
        buffer = text + QChar(0);
}

int CopyOut(QString& buffer, int size, QString text)
{
    if (size <= 0)
        return 0;
    if (text.size() > size - 1)
        text.truncate(size - 1);
    FillBuffer(buffer, text);
    return int(text.size());
}

// Names joined by NULs and ending in one more NUL, cut to the buffer as the enumeration does.
int CopyNames(QString& buffer, int size, const QList<QString>& names)
{
    if (size <= 0)
        return 0;
    QString all;
    for (const QString& n : names)
        all += n + QChar(0);
    if (all.size() + 1 <= size) {
        FillBuffer(buffer, all);
        return int(all.size());
    }
    if (size < 2) {
        FillBuffer(buffer, QString());
        return 0;
    }
    QString cut = all.left(size - 2) + QChar(0);
    FillBuffer(buffer, cut);
    return size - 2;
}

// The line end of the lines a write adds: the file's own. CR LF where it has one, and in a new
// file; else LF where it has one; else a lone CR where one ends a line before the last.
QByteArray LineEnd(const QByteArray& bytes)
{
    if (bytes.contains("\r\n"))
        return QByteArrayLiteral("\r\n");
    if (bytes.contains('\n'))
        return QByteArrayLiteral("\n");
    const qsizetype cr = bytes.indexOf('\r');
    return cr >= 0 && cr + 1 < bytes.size() ? QByteArrayLiteral("\r") : QByteArrayLiteral("\r\n");
}

// Completes the last line of `bytes` with a line break. A lone CR there is the end of a line in a
// file of CR lines, and elsewhere gets its LF.
void EndLine(QByteArray& bytes, const QByteArray& eol)
{
    if (bytes.endsWith('\n') || (bytes.endsWith('\r') && eol == "\r"))
        return;
    if (bytes.endsWith('\r'))
        bytes += '\n';
    else
        bytes += eol;
}

bool ValidName(const QString& s, bool section)
{
    for (QChar c : s) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0))
            return false;
        if (section && c == QLatin1Char(']'))
            return false;
        if (!section && c == QLatin1Char('='))
            return false;
    }
    return IsStorable(s);
}

// The default comes back without trailing blanks.
int CopyDefault(QString& buffer, int size, QString def)
{
    while (!def.isEmpty() && def.back() == QLatin1Char(' '))
        def.chop(1);
    return CopyOut(buffer, size, def);
}

}  // namespace

ProfileReading::ProfileReading(const QString& dosFile) { parsed_ = ReadParsed(dosFile, tooLarge_); }

QString ProfileTooLargeText(const QString& dosFile)
{
    return dosFile + QStringLiteral(" is larger than ") + QString::number(MaxProfileSize >> 20)
           + QStringLiteral(" MB and is not read");
}

bool ProfileTooLarge(const QString& dosFile)
{
    try {
        HostFd fd = OpenDos(ProfileDosPath(dosFile), O_RDONLY);
        struct stat st;
        return ::fstat(fd.get(), &st) == 0 && SizeTooLarge(st);
    } catch (const RunError&) {
        return false;
    }
}

int ProfileReading::get(const QString& section, const QString& key, const QString& defaultValue,
                        QString& buffer, int size) const
{
    static const ParsedProfile none;
    const ParsedProfile& file = parsed_ ? *parsed_ : none;

    if (section.isNull())
        return CopyNames(buffer, size, file.sectionNames);
    const auto s = file.firstSection.constFind(Folded(section));
    const ParsedProfile::Section* found =
        s == file.firstSection.constEnd() ? nullptr : &file.sections[*s];
    if (key.isNull())
        return CopyNames(buffer, size, found ? found->keys : QList<QString>());
    if (found) {
        const auto k = found->firstKey.constFind(Folded(key));
        if (k != found->firstKey.constEnd())
            return CopyOut(buffer, size, ValueText(found->values[*k]));
    }

    return CopyDefault(buffer, size, defaultValue);
}

int GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                            QString& buffer, int size, const QString& dosFile)
{
    return ProfileReading(dosFile).get(section, key, defaultValue, buffer, size);
}

int GetPrivateProfileKey(const QString& section, const QString& key, const QString& defaultValue,
                         QString& buffer, int size, const QString& dosFile)
{
    QByteArray bytes;
    try {
        HostFd fd = OpenDos(ProfileDosPath(dosFile), O_RDONLY);
        struct stat st;
        // An unreadable file, and one too large, answer as an empty one.
        if (::fstat(fd.get(), &st) != 0 || SizeTooLarge(st)
            || ReadRest(fd.get(), bytes) != ReadOutcome::Read)
            bytes.clear();
    } catch (const RunError&) {
    }
    // As the parse: only the first section of the name counts, and in it the first such key.
    const QString sectionName = Folded(section);
    const QString keyName = Folded(key);
    bool inSection = false;
    // Line by line, as far as the key: a key ahead of a long list reads no further.
    for (qsizetype pos = 0; pos < bytes.size();) {
        const Line l = LineAt(bytes, pos);
        pos = l.next;
        const Parsed p = ParseLine(bytes, l);
        if (p.kind == LineKind::Section) {
            if (inSection)
                break;
            inSection = Folded(p.name) == sectionName;
        } else if (p.kind == LineKind::Key && inSection && Folded(p.name) == keyName) {
            return CopyOut(buffer, size, ValueText(p.value));
        }
    }
    return CopyDefault(buffer, size, defaultValue);
}

namespace {
QString WinIniFile() { return WindowsDir() + QStringLiteral("\\WIN.INI"); }
}  // namespace

int GetProfileString(const QString& section, const QString& key, const QString& defaultValue,
                     QString& buffer, int size)
{
    return GetPrivateProfileString(section, key, defaultValue, buffer, size, WinIniFile());
}

bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& dosFile)
{
    if (section.isEmpty() || !ValidName(section, true))
        return false;
    if (!key.isNull() && (key.trimmed().isEmpty() || !ValidName(key, false)))
        return false;
    if (!value.isNull()
        && (!IsStorable(value) || value.contains(QLatin1Char('\r'))
            || value.contains(QLatin1Char('\n')) || value.contains(QChar(0))))
        return false;

    DosEntry at;
    try {
        at = LocateDos(ProfileDosPath(dosFile));
    } catch (const RunError&) {
        return false;
    }
    if (at.name.isEmpty() || (at.type != 0 && at.type != S_IFREG))
        return false;  // a drive's root, a directory, a link
    QByteArray bytes;
    struct stat old;
    if (at.type != 0) {
        // Read through a descriptor open for writing: a file this user may not change, or one
        // marked read-only (no write permission for anyone, which root would not be stopped
        // by), refuses the write as the old platform did, instead of being replaced. A file
        // with a second name, and anything but a regular file, is refused as every open inside
        // a drive refuses it: its bytes may be another file's, which the new copy would carry
        // onto the share, or never come.
        HostFd fd;
        try {
            fd = OpenEntryFile(at, O_RDWR);
        } catch (const RunError&) {
            return false;
        }
        if (::fstat(fd.get(), &old) != 0 || !S_ISREG(old.st_mode) || (old.st_mode & 0222) == 0
            || SizeTooLarge(old) || ReadRest(fd.get(), bytes) != ReadOutcome::Read)
            return false;
    }
    const QList<Line> lines = SplitLines(bytes);
    const Location loc = Locate(bytes, lines, section, key);
    const QByteArray eol = LineEnd(bytes);
    const QByteArray newLine =
        key.isNull() || value.isNull() ? QByteArray() : ToStored(key) + '=' + ToStored(value);
    QByteArray out;
    if (key.isNull()) {  // remove the whole section
        if (loc.section < 0)
            return true;
        const qsizetype from = lines[loc.section].start;
        const qsizetype to =
            loc.sectionEnd < lines.size() ? lines[loc.sectionEnd].start : bytes.size();
        out = bytes.left(from) + bytes.mid(to);
    } else if (value.isNull()) {  // remove the key
        if (loc.key < 0)
            return true;
        const Line& l = lines[loc.key];
        out = bytes.left(l.start) + bytes.mid(l.next);
    } else if (loc.key >= 0) {  // change that line only
        const Line& l = lines[loc.key];
        if (bytes.mid(l.start, l.end - l.start) == newLine)
            return true;
        out = bytes.left(l.start) + newLine + bytes.mid(l.end);
    } else if (loc.section >= 0) {  // new key after the section's last key
        const Line& after = lines[loc.lastKey >= 0 ? loc.lastKey : loc.section];
        QByteArray head = bytes.left(after.next);
        if (after.next == bytes.size())
            EndLine(head, eol);  // the file may end without a line break
        out = head + newLine + eol + bytes.mid(after.next);
    } else {  // new section at the end
        out = bytes;
        if (!out.isEmpty())
            EndLine(out, eol);
        out += '[' + ToStored(section) + ']' + eol + newLine + eol;
    }
    return ReplaceFileAt(at, out, at.type != 0 ? &old : nullptr, false) == 0;
}

bool WriteProfileString(const QString& section, const QString& key, const QString& value)
{
    return WritePrivateProfileString(section, key, value, WinIniFile());
}

QString WinIniHostPath()
{
    try {
        return HostPath(WinIniFile(), false);
    } catch (const RunError&) {
        return WinIniFile();  // C: itself is unusable: the DOS name is all there is
    }
}

}  // namespace platform
