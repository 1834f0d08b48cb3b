#pragma once
// The History window: the workstation's history listed newest first, filtered as the person
// types and chooses; an entry shown again as a note; printing, deleting, exporting what is
// listed as CSV, and clearing the history. One per client, opened from the main window's menu
// and the tray (OpenHistoryWindow).
#include <QList>
#include <QWidget>
#include <memory>

namespace Ui {
class HistoryWindow;
}
class HistoryModel;
class HistoryStore;
struct ClientState;
struct HistoryFailure;

class HistoryWindow : public QWidget {
    Q_OBJECT
public:
    HistoryWindow(ClientState& state, HistoryStore& store, QWidget* owner = nullptr);
    ~HistoryWindow() override;

    HistoryModel& Model() const { return *model_; }

    // The list for what is typed in SearchField and chosen in InOutCombo and TypeCombo.
    void ApplyFilter();
    // The list's current entry as a note in a viewer of its own (Return, a double click).
    void ReopenCurrent();
    void PrintSelected();   // PrintBut
    void DeleteSelected();  // DeleteBut
    void ExportListed();    // ExportBut: every entry listed, as CSV, where the person chooses
    void ClearAll();        // ClearBut, after the person's yes
    // What was written to the history since the list was read, taken in where the person is:
    // the search, the choices and the selection stay, and the entries in view stay in view
    // (new ones at the top are seen when the list is at its top). Run after each write.
    void TakeWritten();
    // The selected rows, top to bottom.
    QList<int> SelectedRows() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ReopenRow(int row);
    // After a print that found no printer installed: its page as a PDF file, if the person
    // wants it.
    void OfferPrintAsPdf();
    void ShowListState();
    // A failure of the history: its box (a damaged file put aside says so instead).
    void Report(const QString& what, const HistoryFailure& why);

    ClientState& state_;
    HistoryModel* model_;
    bool takeDue_ = false;     // a TakeWritten is queued
    bool takeFailed_ = false;  // the last one failed, and said so
    std::unique_ptr<Ui::HistoryWindow> ui;
};

// The History window over the workstation's history, shown; nullptr after the box that says
// why there is none (the history is turned off, or cannot be opened). A damaged history that
// was put aside and started anew is said in a box first.
HistoryWindow* OpenHistoryWindow(ClientState& state, QWidget* owner);
