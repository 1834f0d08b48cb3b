/*
 * Turns DOS paths into a drive letter with folded names, and those into the full DOS form or a
 * host path. ParseDos is the common entry: it applies the current drive and folder from the shared
 * environment and checks each name, without looking at the disk for them. FullDosPath stops there
 * after a check of the drive, while HostPath goes on to find the names beneath the drive's
 * directory. The wildcard matching serves directory listings.
 */
#include "platform/drives/DosPath.h"
#include "platform/drives/DosPathInternal.h"
#include "platform/runtime/RunError.h"
#include "platform/runtime/Text.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

using namespace dos;

namespace {

// Backslashes need no case here, because ParseDos has already split the path at them.
bool IsIllegalNameChar(char16_t u, bool wildcardsAllowed)
{
    if (u < 0x20)
        return true;
    switch (u) {
    case '"':
    case '<':
    case '>':
    case '|':
    case ':': return true;
    case '*':
    case '?': return !wildcardsAllowed;
    default: return false;
    }
}

bool MatchWild(const QString& pat, qsizetype pi, const QString& name, qsizetype ni)
{
    while (pi < pat.size()) {
        QChar p = pat[pi];
        if (p == QLatin1Char('*')) {
            while (pi < pat.size() && pat[pi] == QLatin1Char('*'))
                ++pi;
            if (pi == pat.size())
                return true;
            // A star may stand for nothing or for any run of characters, so each remaining tail of
            // the name is tried. For "A*C" and "ABC", the tail "BC" fails against "C" and the tail
            // "C" matches.
            for (qsizetype k = ni; k <= name.size(); ++k)
                if (MatchWild(pat, pi, name, k))
                    return true;
            return false;
        }
        if (ni >= name.size())
            return false;
        if (p != QLatin1Char('?') && p.toCaseFolded() != name[ni].toCaseFolded())
            return false;
        ++pi;
        ++ni;
    }
    return ni == name.size();
}

}  // namespace

namespace dos {

// Splits and folds a DOS path. Wildcards are allowed in the last name only when asked.
DosParts ParseDos(const QString& dosPath, bool wildcardsInLast)
{
    if (dosPath.isEmpty())
        throw RunError(RunErr::BadFileNameOrNumber, dosPath);
    QString p = dosPath;
    p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (!IsStorable(p))
        throw RunError(RunErr::BadFileName, dosPath);
    DosParts parts;
    QString rest = p;
    if (p.size() >= 2 && p[1] == QLatin1Char(':')) {
        parts.drive = DriveLetterOf(p[0]);
        if (parts.drive.isNull())
            throw RunError(RunErr::BadFileName, dosPath);
        rest = p.mid(2);
    }
    {
        // Held over both reads, so that another thread cannot change the current drive or its
        // folder between them.
        std::lock_guard<std::recursive_mutex> lock(envMutex);
        ReadyRoot();
        if (parts.drive.isNull())
            parts.drive = env.curDrive;
        // "D:X" with \SUB current on D becomes \SUB\X. A current folder of "\" gives a doubled
        // backslash, which the split below drops.
        if (!rest.startsWith(QLatin1Char('\\')))
            rest = CurDirLocked(parts.drive) + QLatin1Char('\\') + rest;
    }
    const QStringList raw = rest.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QString& n = raw[i];
        const bool last = i == raw.size() - 1;
        for (QChar c : n)
            if (IsIllegalNameChar(c.unicode(), wildcardsInLast && last))
                throw RunError(RunErr::BadFileName, dosPath);
        if (n == QLatin1String("."))
            continue;
        if (n == QLatin1String("..")) {
            // At the root there is nothing to remove, so "C:\..\A" is C:\A.
            if (!parts.names.isEmpty())
                parts.names.removeLast();
            continue;
        }
        if (n.count(QLatin1Char('.')) == n.size())  // "...": no such name
            throw RunError(RunErr::BadFileName, dosPath);
        // As on the old platform, blanks and dots at the end of a name are not part of it
        // ("USER1.MSG   " is USER1.MSG).
        qsizetype len = n.size();
        while (len > 0 && (n[len - 1] == QLatin1Char(' ') || n[len - 1] == QLatin1Char('.')))
            --len;
        // Catches names made of blanks, or of dots and blanks, such as ". ", which passed the
        // tests above.
        if (len == 0)
            throw RunError(RunErr::BadFileName, dosPath);
        parts.names << n.left(len);
    }
    return parts;
}

QString DosForm(const DosParts& parts)
{
    return QString(parts.drive) + QStringLiteral(":\\") + parts.names.join(QLatin1Char('\\'));
}

bool HasWildcards(const QString& s)
{
    return s.contains(QLatin1Char('*')) || s.contains(QLatin1Char('?'));
}

// DOS pattern rules: "*.*" is every name, "NAME.*" also matches "NAME" without extension.
bool MatchDosPattern(const QString& pattern, const QString& name)
{
    // Needs its own case, since MatchWild would ask for a dot and miss "README".
    if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*"))
        return true;
    if (MatchWild(pattern, 0, name, 0))
        return true;
    // For "NAME.*" the last two characters are cut off and "NAME" is compared with the whole name.
    if (pattern.endsWith(QLatin1String(".*")) && !name.contains(QLatin1Char('.')))
        return MatchWild(pattern.left(pattern.size() - 2), 0, name, 0);
    return false;
}

}  // namespace dos

QString FullDosPath(const QString& dosPath)
{
    DosParts parts = ParseDos(dosPath, false);
    if (!DriveExists(parts.drive))
        throw RunError(RunErr::DeviceUnavailable, dosPath);
    return DosForm(parts);
}

QString HostPath(const QString& dosPath, bool mustExist)
{
    DosParts parts = ParseDos(dosPath, false);
    const QString shown = DosForm(parts);
    const DriveRef drive = OpenDrive(parts.drive);
    if (parts.names.isEmpty())
        return drive->target;
    // Tries the names as written in a single open, which spares the search by case. The descriptor
    // only proves that the path exists. Any failure but a link goes on to the slower lookup, where
    // another case may match.
    if (HaveOpenat2()) {
        const QByteArray rel = WrittenRelPath(parts, parts.names.size());
        const int fd = OpenBeneath(drive->fd, rel.constData(), O_PATH, 0);
        if (fd >= 0) {
            ::close(fd);
            return JoinHostPath(drive->target, QFile::decodeName(rel));
        }
        if (errno == ELOOP)
            throw RunError(RunErr::PathFileAccess, shown);
    }
    QByteArray rel;
    // `rel` receives the directories on the way as they were found, so the result has their
    // spelling on disk. A missing directory fails here whatever mustExist says.
    const DosEntry e = Locate(*drive, parts, shown, &rel);
    if (e.type == S_IFLNK)
        throw RunError(RunErr::PathFileAccess, shown);
    if (e.type == 0 && mustExist)
        throw RunError(RunErr::FileNotFound, shown);
    // For a file directly in the drive's root `rel` is empty, and a slash would make the relative
    // path start with one.
    if (!rel.isEmpty())
        rel += '/';
    return JoinHostPath(drive->target, QFile::decodeName(rel + e.name));
}

}  // namespace platform
