#pragma once
// The History window's list: the entries of the workstation's history that match a filter,
// newest first, read a page at a time as the list is scrolled, so that a large history opens
// as fast as a small one.
#include "history/HistoryStore.h"

#include <QAbstractTableModel>
#include <QList>
#include <functional>

class HistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { When, InOut, Type, From, To, Text, State, ColumnCount };
    static constexpr int PageSize = 100;

    explicit HistoryModel(HistoryStore& store, QObject* parent = nullptr);

    // The list anew for `filter` (its limit, offset and beforeId are the model's own): the
    // first page. On failure the list is empty.
    Result<void, HistoryFailure> SetFilter(const HistoryFilter& filter);
    const HistoryFilter& Filter() const { return filter_; }
    // The list again from its first page, as the history holds it now.
    Result<void, HistoryFailure> Reload() { return SetFilter(filter_); }

    // Takes in what was written to the history since the list was read: new entries at the
    // top, the changed states of those listed in place, those gone taken out, each as rows of
    // their own, so that the rows that stay keep the view's selection. The pages read so far
    // are read again, down to the last entry listed. On failure the list stays as it was.
    Result<void, HistoryFailure> TakeWritten();

    const HistoryEntry& Entry(int row) const { return entries_.at(row); }
    // Every entry the filter lists, not only the pages read so far, handed to `take` a part at
    // a time, newest first, so that a whole history is never in memory at once.
    Result<void, HistoryFailure>
    ForEachListed(const std::function<void(const QList<HistoryEntry>&)>& take) const;
    // Takes the entries of `rows` out of the history and the list, but those of notes still
    // open (their journal would bring them back): the number of those. Stops at the first
    // failure; what was removed before it is gone from both.
    Result<int, HistoryFailure> Remove(QList<int> rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // A later page could not be read (the first page's failure is SetFilter's result).
    void readFailed(const HistoryFailure& why);

private:
    // The page after the entries read so far.
    Result<QList<HistoryEntry>, HistoryFailure> ReadPage() const;
    // The list's rows made `fresh`'s (both newest first) with the fewest rows moved.
    void Merge(const QList<HistoryEntry>& fresh);

    HistoryStore& store_;
    HistoryFilter filter_;
    QList<HistoryEntry> entries_;
    bool more_ = false;
};

// The entry's cell as the list shows it.
QString HistoryCellText(const HistoryEntry& e, int column);
