#include "platform/gui/ListBox.h"

#include <QStringListModel>

namespace platform {

namespace {

// A line reads as its words: a name padded to its field's width is read without the blanks.
class Lines : public QStringListModel {
public:
    using QStringListModel::QStringListModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::AccessibleTextRole)
            return QStringListModel::data(index, Qt::DisplayRole).toString().trimmed();
        return QStringListModel::data(index, role);
    }
};

}  // namespace

ListBox::ListBox(QWidget* parent) : QListView(parent), lines_(new Lines(this))
{
    setModel(lines_);
    // Lines are chosen, never edited in place.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row is one line of the same font: its height is measured once, not per row.
    setUniformItemSizes(true);
}

int ListBox::count() const { return lines_->rowCount(); }

QString ListBox::text(int row) const
{
    if (row < 0 || row >= count())
        return {};
    return lines_->data(lines_->index(row), Qt::DisplayRole).toString();
}

QStringList ListBox::lines() const { return lines_->stringList(); }

void ListBox::setText(int row, const QString& text)
{
    if (row >= 0 && row < count())
        lines_->setData(lines_->index(row), text, Qt::DisplayRole);
}

void ListBox::addItem(const QString& text) { addItems({text}); }

void ListBox::addItems(const QStringList& texts)
{
    if (texts.isEmpty())
        return;
    // An empty box takes the whole list in one model reset. Otherwise blank rows are inserted at
    // the end in one step and then filled: adding two texts to three rows writes rows 3 and 4.
    if (count() == 0) {
        lines_->setStringList(texts);
        return;
    }
    const int first = count();
    lines_->insertRows(first, int(texts.size()));
    for (int i = 0; i < texts.size(); ++i)
        lines_->setData(lines_->index(first + i), texts[i], Qt::DisplayRole);
}

int ListBox::currentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void ListBox::setCurrentRow(int row)
{
    // An invalid index leaves no current row, so currentRow then returns -1.
    setCurrentIndex(row >= 0 && row < count() ? lines_->index(row) : QModelIndex());
}

}  // namespace platform
