/*
 * Runs the History window: the search field and two combo boxes become a HistoryFilter,
 * HistoryModel reads the matching entries page by page, and buttons and keys act on the selected
 * or current rows. Writes to the history are announced by History::Notices() and merged in from
 * the event loop, so that selection and scroll position survive them. Failed reads and deletes go
 * through Report, which also finds out whether a damaged history was replaced. ShowListState
 * brings the count and the buttons back in step afterwards. OpenHistoryWindow gets the store, or
 * says why there is none, and creates a window that deletes itself on closing.
 */
#include "client/HistoryWindow.h"
#include "ui_HistoryWindow.h"

#include "client/ClientState.h"
#include "client/ErrorBoxes.h"
#include "client/HistoryModel.h"
#include "client/HistoryPrint.h"
#include "client/Icons.h"
#include "client/NoteDelivery.h"
#include "common/Config.h"
#include "common/Constants.h"
#include "common/MessageRecord.h"
#include "common/MessageTypes.h"
#include "common/gui/WindowPlacement.h"
#include "history/ClientHistory.h"
#include "history/HistoryListing.h"
#include "history/HistoryNotices.h"
#include "platform/runtime/RunError.h"
#include "platform/runtime/Ui.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/FormFonts.h"
#include "platform/gui/PdfOffer.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

using namespace platform;

namespace {

const QString HistoryTitle = QStringLiteral("History");

bool IsReturn(const QKeyEvent* k)
{
    // Qt reports the main key as Key_Return and the one on the number pad as Key_Enter.
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

// Keys of the search field that move in the list.
bool IsListMove(const QKeyEvent* k)
{
    switch (k->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return true;
    default: return false;
    }
}

// Rows with a little room above and below their text, as the client's list boxes have.
class ListRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(0, 4);
    }
};

}  // namespace

// The combo boxes are filled before their signals are connected, since adding the first item
// already changes the current index and would run ApplyFilter too early. The first read is the
// ApplyFilter call at the end, when the model, the view and the connections are in place.
HistoryWindow::HistoryWindow(ClientState& state, HistoryStore& store, QWidget* owner)
    : QWidget(owner, Qt::Window), state_(state), model_(new HistoryModel(store, this)),
      ui(std::make_unique<Ui::HistoryWindow>())
{
    ui->setupUi(this);
    UseInstalledFamilies(this);
    setWindowIcon(ProgramIcon());

    // The item data carries the filter value, so the texts can change freely. The unrestricted
    // choice has to stay first in both boxes: ShowListState takes an index above 0 as a filter in
    // use.
    ui->InOutCombo->addItem(QStringLiteral("In and out"), int(HistoryFilter::Direction::Both));
    ui->InOutCombo->addItem(QStringLiteral("In"), int(HistoryFilter::Direction::In));
    ui->InOutCombo->addItem(QStringLiteral("Out"), int(HistoryFilter::Direction::Out));
    ui->TypeCombo->addItem(QStringLiteral("All types"), QString());
    for (int k = 0; k < MessageTypeCount; ++k) {
        const MessageType& type = MessageTypeByNumber(k);
        ui->TypeCombo->addItem(QString::fromLatin1(type.heading), QString::fromLatin1(type.code));
    }

    QTreeView* list = ui->HistoryList;
    list->setModel(model_);
    // The view does not take ownership of a delegate, so the list is made its parent.
    list->setItemDelegate(new ListRows(list));
    // The entries read as plain text; the form's bold is for its labels and buttons.
    QFont entries = list->font();
    entries.setBold(false);
    list->setFont(entries);
    QHeaderView* header = list->header();
    // State is the last column, but the spare width is to go to Text, which is set to stretch
    // below.
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    const QFontMetrics metrics(entries);
    // Widths are measured in the list's own font, after its bold is off, with 16 pixels added for
    // the cell's margins.
    const auto width = [&](const char* sample) {
        return metrics.horizontalAdvance(QLatin1String(sample)) + 16;
    };
    header->resizeSection(HistoryModel::When, width("2027-12-31 23:59"));
    header->resizeSection(HistoryModel::InOut, width("In/Out"));
    header->resizeSection(HistoryModel::Type, width("Information"));
    header->resizeSection(HistoryModel::From, width("Francoise Dupont"));
    header->resizeSection(HistoryModel::To, width("Francoise Dupont"));
    header->resizeSection(HistoryModel::State, width("Closed, alarm"));
    header->setSectionResizeMode(HistoryModel::Text, QHeaderView::Stretch);

    connect(ui->SearchField, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    connect(ui->InOutCombo, &QComboBox::currentIndexChanged, this, [this] { ApplyFilter(); });
    connect(ui->TypeCombo, &QComboBox::currentIndexChanged, this, [this] { ApplyFilter(); });
    connect(list, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { ReopenRow(index.row()); });
    connect(ui->PrintBut, &QPushButton::clicked, this, [this] { PrintSelected(); });
    connect(ui->DeleteBut, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(ui->ExportBut, &QPushButton::clicked, this, [this] { ExportListed(); });
    connect(ui->ClearBut, &QPushButton::clicked, this, [this] { ClearAll(); });
    connect(ui->CloseBut, &QPushButton::clicked, this, [this] { close(); });
    // setModel gives the view a new selection model, so this connection has to come after it and
    // would be lost if another model were set.
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { ShowListState(); });
    // Scrolling makes the view fetch pages by itself, without a call through this window, so the
    // count is renewed from the model's signal.
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] { ShowListState(); });
    // Written by a fetch, a follow of the journal or a send: taken in once the writer is done
    // (it may hold more to write), one take for writes close together.
    connect(&History::Notices(), &HistoryNotices::Written, this, [this] {
        // takeDue_ is true while a take is waiting in the event queue. Of three writes in a row,
        // the first queues the take and the other two return here.
        if (std::exchange(takeDue_, true))
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the take, so that a write announced while it runs queues another
                // one instead of being missed.
                takeDue_ = false;
                TakeWritten();
            },
            Qt::QueuedConnection);
    });
    connect(model_, &HistoryModel::readFailed, this, [this](const HistoryFailure& why) {
        Report(QStringLiteral("The history cannot be read"), why);
    });
    // These widgets get their keys before the window does and may use them up, so Escape, Return
    // and the list moves are caught in eventFilter.
    for (QWidget* keys :
         {static_cast<QWidget*>(ui->SearchField), static_cast<QWidget*>(list),
          static_cast<QWidget*>(ui->InOutCombo), static_cast<QWidget*>(ui->TypeCombo)})
        keys->installEventFilter(this);

    ApplyFilter();
    ui->SearchField->setFocus(Qt::OtherFocusReason);
}

// Defined here because deleting the Ui::HistoryWindow held by the unique_ptr needs its full type,
// which ui_HistoryWindow.h brings in.
HistoryWindow::~HistoryWindow() = default;

void HistoryWindow::ApplyFilter()
{
    HistoryFilter filter;
    filter.search = ui->SearchField->text();
    filter.direction = HistoryFilter::Direction(ui->InOutCombo->currentData().toInt());
    filter.typeCode = ui->TypeCombo->currentData().toString();
    const Result<void, HistoryFailure> r = model_->SetFilter(filter);
    // Renewed before a failure is reported, so that the count already fits the emptied list while
    // the box waits.
    ShowListState();
    if (!r.ok())
        Report(QStringLiteral("The history cannot be read"), r.error());
}

void HistoryWindow::TakeWritten()
{
    QTreeView* list = ui->HistoryList;
    QScrollBar* bar = list->verticalScrollBar();
    // A view at the very top stays there, so new entries come into sight; one scrolled further
    // down is held on the entry it shows.
    const bool atTop = bar->value() == bar->minimum();
    // The entry at the top of the view, and where it is, to keep it there.
    const QPersistentModelIndex top = list->indexAt(QPoint(0, 0));
    const int topY = top.isValid() ? list->visualRect(top).top() : 0;
    const Result<void, HistoryFailure> r = model_->TakeWritten();
    if (!atTop && top.isValid()) {
        // Scrolling per item, the bar counts rows, so a pixel difference would be meaningless.
        // Otherwise the bar moves by what the entry was shifted: from y -6 to 54 after three new
        // rows of 20 pixels, it goes on by 60.
        if (list->verticalScrollMode() == QAbstractItemView::ScrollPerItem)
            list->scrollTo(top, QAbstractItemView::PositionAtTop);
        else
            bar->setValue(bar->value() + list->visualRect(top).top() - topY);
    }
    ShowListState();
    if (r.ok()) {
        // A read that works again lets the next failure be reported.
        takeFailed_ = false;
    } else if (!std::exchange(takeFailed_, true)) {
        // Said once: the writes go on, and a box at each would be a round of them.
        Report(QStringLiteral("The history cannot be read"), r.error());
    }
}

void HistoryWindow::ShowListState()
{
    const int rows = model_->rowCount();
    // A search of blanks alone counts as none, so an empty list then reads "No entries" rather
    // than "No entry matches".
    const bool searched = !ui->SearchField->text().trimmed().isEmpty()
                          || ui->InOutCombo->currentIndex() > 0
                          || ui->TypeCombo->currentIndex() > 0;
    QString count;
    if (rows == 0)
        count = searched ? QStringLiteral("No entry matches") : QStringLiteral("No entries");
    else if (model_->canFetchMore({}))
        count = QStringLiteral("%1 entries shown, more below").arg(rows);
    else
        count = rows == 1 ? QStringLiteral("1 entry") : QStringLiteral("%1 entries").arg(rows);
    ui->CountLab->setText(count);
    const bool selected = !SelectedRows().isEmpty();
    ui->PrintBut->setEnabled(selected);
    ui->DeleteBut->setEnabled(selected);
    // Export takes what the filter lists, not the selection, so it needs no selected row.
    ui->ExportBut->setEnabled(rows > 0);
}

QList<int> HistoryWindow::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : ui->HistoryList->selectionModel()->selectedRows())
        rows << index.row();
    // The selection model gives rows in the order of selecting; sorted, they print in the order of
    // the list.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void HistoryWindow::Report(const QString& what, const HistoryFailure& why)
{
    // The failure has to be handed over before the notice is asked for: a notice that is not empty
    // means that a damaged history was replaced, and its text is then shown in place of `what`.
    History::TakeFailure(why);
    const QString notice = History::TakeDamageNotice();
    ShowErrorBox({notice.isEmpty()
                      ? what + QStringLiteral(" (") + why.failure.text + QStringLiteral(").")
                      : notice});
    // A damaged history was put aside for a new one: the list shows the new one, read once
    // the call that failed (a page read as the list scrolled) is over.
    if (!notice.isEmpty())
        QTimer::singleShot(0, this, [this] {
            const Result<void, HistoryFailure> again = model_->Reload();
            ShowListState();
            if (!again.ok())  // said, but not put aside again: no round of boxes
                ShowErrorBox({QStringLiteral("The history cannot be read (")
                              + again.error().failure.text + QStringLiteral(").")});
        });
}

void HistoryWindow::ReopenCurrent()
{
    // The current entry counts here, whether or not it is selected; with none, nothing happens.
    const QModelIndex current = ui->HistoryList->currentIndex();
    if (current.isValid())
        ReopenRow(current.row());
}

void HistoryWindow::ReopenRow(int row)
{
    // Entry() does not check its row, so the range is checked before it is used.
    if (row < 0 || row >= model_->rowCount())
        return;
    if (const Result<void> shown =
            ShowHistoryNote(state_, JoinMessageRecord(model_->Entry(row).fields));
        !shown.ok())
        ShowErrorBox(shown.error());
}

void HistoryWindow::PrintSelected()
{
    QList<HistoryEntry> entries;
    // The entries are copied out first, so the print does not depend on the list's rows.
    for (const int row : SelectedRows())
        entries << model_->Entry(row);
    if (entries.isEmpty())
        return;
    setCursor(Qt::WaitCursor);
    try {
        PrintHistoryEntries(entries);
    } catch (const RunError& e) {
        // The wait cursor has to go before the box, which waits for the person, and again on the
        // way without an error.
        unsetCursor();
        ShowErrorBox({e.text()});
        OfferPrintAsPdf();
        return;
    }
    unsetCursor();
}

void HistoryWindow::OfferPrintAsPdf()
{
    // Saving the PDF can raise a RunError of its own. It is caught here because the call comes
    // from inside PrintSelected's handler, and an exception must not leave a slot into Qt's event
    // loop.
    try {
        OfferLastPageAsPdf(this, {QLatin1String(SaveHistoryAsPdfQuestion), QStringLiteral("Print"),
                                  QStringLiteral("Save History as PDF"),
                                  SuggestedSavePath(QStringLiteral("History.pdf"))});
    } catch (const RunError& e) {
        ShowErrorBox({e.text()});
    }
}

void HistoryWindow::DeleteSelected()
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    const Result<int, HistoryFailure> removed = model_->Remove(rows);
    // Runs before the result is looked at, since a failed Remove may already have taken out some
    // of the rows.
    ShowListState();
    if (!removed.ok()) {
        Report(QStringLiteral("The entries could not be deleted from the history"),
               removed.error());
        return;
    }
    // With five rows selected, two of them received notes still open, three entries go and the box
    // speaks of 2 notes.
    const int kept = removed.value();
    if (kept > 0)
        MsgBox((kept == 1 ? QStringLiteral("The entry of a note still open stays")
                          : QStringLiteral("The entries of %1 notes still open stay").arg(kept))
                   + QStringLiteral(" in the history until the note is closed."),
               MB::OK | MB::IconInformation, HistoryTitle);
}

void HistoryWindow::ExportListed()
{
    const QString file = AskSaveFileName(this, QStringLiteral("Export History as CSV"),
                                         SuggestedSavePath(QStringLiteral("History.csv")),
                                         QStringLiteral("CSV files (*.csv)"));
    // An empty name means that the dialog was cancelled.
    if (file.isEmpty())
        return;
    QByteArray csv = History::CsvHeader();
    setCursor(Qt::WaitCursor);
    // Covers all matches, including pages the list has not read. The text is gathered in full
    // before the file is written, so a read that fails halfway leaves no partial export behind.
    const Result<void, HistoryFailure> r = model_->ForEachListed(
        [&](const QList<HistoryEntry>& part) { csv += History::CsvLines(part); });
    unsetCursor();
    if (!r.ok()) {
        Report(QStringLiteral("The history cannot be read"), r.error());
        return;
    }
    try {
        SaveChosenFile(file, csv);
    } catch (const RunError& e) {
        ShowErrorBox({QStringLiteral("The history could not be saved as ") + file + CR + e.text()});
    }
}

void HistoryWindow::ClearAll()
{
    // DefButton2 makes No the default answer, so a stray Return does not clear anything.
    if (MsgBox(QStringLiteral("Clear the history of this workstation?") + CR
                   + QStringLiteral("Every entry is deleted, but those of notes still open."),
               MB::YesNo | MB::IconQuestion | MB::DefButton2, HistoryTitle)
        != ID::Yes)
        return;
    // Works from the settings alone: the window's filter does not limit it, so entries that are
    // not listed at the moment go too.
    if (const Result<void> cleared = History::ClearHistory(state_.Settings); !cleared.ok()) {
        const QString notice = History::TakeDamageNotice();
        ShowErrorBox({notice.isEmpty() ? QStringLiteral("The history could not be cleared (")
                                             + cleared.error().text + QStringLiteral(").")
                                       : notice});
    }
    // Either way the list shows what the history now holds.
    ApplyFilter();
}

bool HistoryWindow::eventFilter(QObject* watched, QEvent* e)
{
    // Returning true keeps a key from the widget it was meant for; whatever is not handled here
    // goes on to it as usual.
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, e);
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
        close();
        return true;
    }
    QTreeView* list = ui->HistoryList;
    if (watched == ui->SearchField && IsListMove(key) && model_->rowCount() > 0) {
        // The person goes on from the search into the list: its first entry at first. Asked
        // before the focus moves, since the list takes a current entry (unselected) with it.
        const bool inList = list->currentIndex().isValid();
        list->setFocus(Qt::OtherFocusReason);
        // With a current entry, the same key is passed on and moves from there. Without one, the
        // key is used up in making row 0 current, so Down does not skip the first entry.
        if (inList)
            QCoreApplication::sendEvent(list, e);
        else
            list->setCurrentIndex(model_->index(0, 0));
        return true;
    }
    // The combo boxes are left out, so Return keeps its usual effect there.
    if ((watched == ui->SearchField || watched == list) && IsReturn(key)
        && key->modifiers() == Qt::NoModifier) {
        ReopenCurrent();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void HistoryWindow::keyPressEvent(QKeyEvent* e)
{
    // Reached from widgets without the event filter, such as the buttons, which pass an unused
    // Escape up to their window.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

HistoryWindow* OpenHistoryWindow(ClientState& state, QWidget* owner)
{
    const Result<HistoryStore*> store = History::LocalStore(state.Settings);
    // Three outcomes are told apart: success with a null store means the history is turned off, an
    // error means it could not be opened, and otherwise the store is there to use.
    if (store.ok() && !store.value()) {
        MsgBox(QStringLiteral("The history is turned off on this workstation (Enabled=0 in the "
                              "[History] section of ")
                   + state.Settings.ProgramDir + QLatin1String(WorkstationConfigFile)
                   + QStringLiteral(")."),
               MB::OK | MB::IconInformation, HistoryTitle);
        return nullptr;
    }
    // A damaged history was put aside at this open or earlier: the person sees the list
    // start anew and is told why.
    const QString notice = History::TakeDamageNotice();
    // Shown before the error check, so the person learns of the replaced history even when opening
    // failed as well.
    if (!notice.isEmpty())
        MsgBox(notice, MB::OK | MB::IconExclamation, HistoryTitle);
    if (!store.ok()) {
        ShowErrorBox({QStringLiteral("The history cannot be opened (") + store.error().text
                      + QStringLiteral(").")});
        return nullptr;
    }
    // The window and its model keep references to `state` and the store, so both have to outlive
    // it.
    auto* window = new HistoryWindow(state, *store.value(), owner);
    // Closing deletes the window, so a caller that keeps the returned pointer has to notice when
    // it goes, for instance with a QPointer.
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (owner)
        CentreOver(owner, window);
    window->show();
    return window;
}
