#pragma once
// A list box: one line of text per row, its lines kept as one list of texts. Filling it with
// many lines is one change of that list (the texts shared, not copied), so a list of 10,000
// users costs its window's start next to nothing; rows are laid out only when it is shown.
#include <QListView>
#include <QStringList>

class QStringListModel;

namespace platform {

class ListBox : public QListView {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr);

    int count() const;
    QString text(int row) const;  // "" outside the rows
    QStringList lines() const;
    void setText(int row, const QString& text);
    void addItem(const QString& text);
    void addItems(const QStringList& texts);
    int currentRow() const;  // -1 when no row is current
    void setCurrentRow(int row);

private:
    QStringListModel* lines_;
};

}  // namespace platform
