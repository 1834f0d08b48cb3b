/*
 * Holds the part of the filtered history read so far in entries_, ordered by falling id, and
 * serves it to Qt's views as a flat table. SetFilter starts the list over, fetchMore appends the
 * next page, and TakeWritten reads the listed range again and merges the differences in. The id of
 * the last entry serves as the cursor for the next page, and more_ says whether asking for one is
 * worthwhile. Both must therefore be right before a rows signal goes out, since listeners ask the
 * model back at once.
 */
#include "client/HistoryModel.h"

#include "history/HistoryListing.h"

#include <algorithm>

HistoryModel::HistoryModel(HistoryStore& store, QObject* parent)
    : QAbstractTableModel(parent), store_(store)
{
}

QString HistoryCellText(const HistoryEntry& e, int column)
{
    switch (column) {
    case HistoryModel::When: return History::ListedTime(e.at);
    case HistoryModel::InOut: return e.outgoing ? QStringLiteral("Out") : QStringLiteral("In");
    case HistoryModel::Type: return History::TypeHeading(e.fields.typeCode);
    case HistoryModel::From: return e.fields.from.trimmed();
    case HistoryModel::To: return e.fields.to.trimmed();
    case HistoryModel::Text: return History::FirstLine(e.fields.text);
    case HistoryModel::State:
        return History::StateText(e) + (e.alarmSet ? QStringLiteral(", alarm") : QString());
    default: return {};
    }
}

Result<QList<HistoryEntry>, HistoryFailure> HistoryModel::ReadPage() const
{
    HistoryFilter f = filter_;
    f.limit = PageSize;
    f.offset = 0;
    // Pages go on from an id, not an offset, so entries written at the top meanwhile neither
    // repeat nor skip rows. With 901 as the last id listed, the next page holds ids below 901; 0
    // starts at the newest.
    f.beforeId = entries_.isEmpty() ? 0 : entries_.last().id;
    return store_.List(f);
}

Result<void, HistoryFailure> HistoryModel::SetFilter(const HistoryFilter& filter)
{
    beginResetModel();
    filter_ = filter;
    // ReadPage takes its start from the last entry held, so the old list has to be gone before the
    // call.
    entries_.clear();
    Result<QList<HistoryEntry>, HistoryFailure> page = ReadPage();
    if (page.ok())
        entries_ = std::move(page).value();
    // A full page is taken as a sign of more. With exactly 100 matches the next read comes back
    // empty, and fetchMore then clears more_.
    more_ = page.ok() && entries_.size() == PageSize;
    endResetModel();
    if (!page.ok())
        return page.error();
    return {};
}

Result<void, HistoryFailure> HistoryModel::TakeWritten()
{
    if (entries_.isEmpty()) {
        // Nothing listed to keep a place in: the first page, as a new list has it.
        const Result<QList<HistoryEntry>, HistoryFailure> page = ReadPage();
        if (!page.ok())
            return page.error();
        // Set before Merge, whose insert signal leads the window to ask canFetchMore for its count
        // line.
        more_ = page.value().size() == PageSize;
        Merge(page.value());
        return {};
    }
    // The lower end of what is read again. Older entries belong to pages not yet fetched, so more_
    // keeps its value.
    const qint64 lastListed = entries_.last().id;
    HistoryFilter f = filter_;
    f.limit = PageSize;
    f.offset = 0;
    f.beforeId = 0;
    QList<HistoryEntry> fresh;
    for (bool done = false; !done;) {
        const Result<QList<HistoryEntry>, HistoryFailure> read = store_.List(f);
        if (!read.ok())
            return read.error();
        const QList<HistoryEntry>& page = read.value();
        done = page.size() < PageSize;
        for (const HistoryEntry& e : page) {
            // With 40 as the last id listed and 43, 42, 39 read, 43 and 42 are taken and 39 ends
            // the loop. This holds even if 40 itself is gone from the store.
            if (e.id < lastListed) {
                done = true;
                break;
            }
            fresh << e;
        }
        if (!page.isEmpty())
            f.beforeId = page.last().id;
    }
    Merge(fresh);
    return {};
}

// Walks both lists by falling id, with `row` in entries_ and `next` in `fresh`. Listed 9, 7, 5
// against fresh 10, 9, 5: 10 is inserted at row 0, 9 is compared, 7 is removed, 5 is compared.
// Both lists must be in that order, or entries that stay would be removed and inserted again.
void HistoryModel::Merge(const QList<HistoryEntry>& fresh)
{
    // What a write changes of an entry already there.
    const auto sameState = [](const HistoryEntry& a, const HistoryEntry& b) {
        // A row whose entry differs in none of these four keeps its old copy, so a further field
        // that a write may change has to be added here to reach the list.
        return a.closedAt == b.closedAt && a.alarmSet == b.alarmSet && a.state == b.state
               && a.takenAt == b.takenAt;
    };
    int row = 0;
    qsizetype next = 0;
    while (next < fresh.size() || row < entries_.size()) {
        const bool newer =
            next < fresh.size() && (row >= entries_.size() || fresh[next].id > entries_[row].id);
        if (newer) {
            // Neighbouring new entries go in as one run, with one insert signal for the views
            // instead of one per row.
            qsizetype end = next;
            while (end < fresh.size()
                   && (row >= entries_.size() || fresh[end].id > entries_[row].id))
                ++end;
            const int count = int(end - next);
            beginInsertRows({}, row, row + count - 1);
            for (qsizetype k = next; k < end; ++k)
                entries_.insert(row + int(k - next), fresh[k]);
            endInsertRows();
            row += count;
            next = end;
        } else if (next >= fresh.size() || fresh[next].id < entries_[row].id) {
            // `row` does not advance: the entry below moves up into it and is compared next.
            beginRemoveRows({}, row, row);
            entries_.removeAt(row);
            endRemoveRows();
        } else {
            if (!sameState(entries_[row], fresh[next])) {
                entries_[row] = fresh[next];
                emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
            }
            ++row;
            ++next;
        }
    }
}

// Reads with its own cursor and leaves the listed rows alone. 2500 matches reach `take` as 1000,
// 1000 and 500; with exactly 2000, a third, empty read ends the loop without a call. Parts handed
// over before a failure are not taken back, so the caller has to discard them.
Result<void, HistoryFailure>
HistoryModel::ForEachListed(const std::function<void(const QList<HistoryEntry>&)>& take) const
{
    HistoryFilter f = filter_;
    f.limit = 1000;
    f.offset = 0;
    f.beforeId = 0;
    for (;;) {
        const Result<QList<HistoryEntry>, HistoryFailure> read = store_.List(f);
        if (!read.ok())
            return read.error();
        const QList<HistoryEntry>& part = read.value();
        if (!part.isEmpty()) {
            take(part);
            f.beforeId = part.last().id;
        }
        if (part.size() != f.limit)
            return {};
    }
}

Result<int, HistoryFailure> HistoryModel::Remove(QList<int> rows)
{
    int kept = 0;
    // From the bottom up, so that the rows still to go keep their numbers.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // std::unique drops neighbouring duplicates only, so it relies on the sort: 2, 5, 2 becomes 5,
    // 2, 2 and then 5, 2. A repeated row would otherwise take out the entry that moved into its
    // place.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const int row : std::as_const(rows)) {
        if (row < 0 || row >= entries_.size())
            continue;
        const HistoryEntry& e = entries_.at(row);
        // A received entry without a closing time is a note still open; sent entries can go at any
        // time.
        if (!e.outgoing && e.closedAt == 0) {
            ++kept;
            continue;
        }
        // The store goes first, so a failure leaves the row listed. `e` refers into entries_ and
        // must not be used after removeAt.
        if (const Result<void, HistoryFailure> removed = store_.Remove(e.id); !removed.ok())
            return removed.error();
        beginRemoveRows({}, row, row);
        entries_.removeAt(row);
        endRemoveRows();
    }
    return kept;
}

int HistoryModel::rowCount(const QModelIndex& parent) const
{
    // A table has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(entries_.size());
}

int HistoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= entries_.size())
        return {};
    const HistoryEntry& e = entries_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return HistoryCellText(e, index.column());
    case Qt::ToolTipRole:
        // The whole text, where the list shows its first line.
        return index.column() == Text ? e.fields.text.left(2000) : QVariant();
    default: return {};
    }
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const titles[ColumnCount] = {"Date and time", "In/Out", "Type", "From", "To",
                                                    "Text",          "State"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section])
                                                 : QVariant();
}

bool HistoryModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && more_;
}

void HistoryModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !more_)
        return;
    const Result<QList<HistoryEntry>, HistoryFailure> read = ReadPage();
    if (!read.ok()) {
        more_ = false;  // not asked again at every scroll; a new filter tries again
        emit readFailed(read.error());
        return;
    }
    const QList<HistoryEntry>& page = read.value();
    more_ = page.size() == PageSize;
    // An empty page must not reach beginInsertRows, whose last row would then lie before its
    // first.
    if (page.isEmpty())
        return;
    const int first = int(entries_.size());
    beginInsertRows({}, first, first + int(page.size()) - 1);
    entries_.append(page);
    endInsertRows();
}
