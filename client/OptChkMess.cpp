#include "client/OptChkMess.h"

#include "client/OptionDialogs.h"
#include "common/Config.h"
#include "common/Constants.h"
#include "common/Utilities.h"
#include "common/gui/WindowPlacement.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/Ui.h"
#include "platform/gui/FormFonts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

#include "ui_OptChkMess.h"

using namespace platform;

namespace {

constexpr int TypedIntervalLength = 2;

// Limits what the user types, not what the program puts into the box: a loaded " 10" is shown
// whole, as a typing limit does (a maximum length would cut it). Typing or pasting may not make
// the text longer than the limit unless it gets no longer than it is.
class TypingLimit : public QObject {
public:
    TypingLimit(int length, QLineEdit* box) : QObject(box), length_(length), box_(box)
    {
        box->setAcceptDrops(false);
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(e);
        QString added;
        if (key->matches(QKeySequence::Paste))
            added = QGuiApplication::clipboard()->text();
        else if (!key->text().isEmpty() && key->text().at(0).isPrint())
            added = key->text();
        else
            return false;
        const qsizetype now = box_->text().size();
        const qsizetype after = now - box_->selectedText().size() + added.size();
        return after > length_ && after > now;
    }

private:
    int length_;
    QLineEdit* box_;
};

// A whole number in the 16-bit range, with blanks around it allowed.
bool ToInterval(const QString& text, int16_t& value)
{
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    const QString number = text.trimmed();
    if (!wholeNumber.match(number).hasMatch())
        return false;
    bool ok = false;
    const int v = number.toInt(&ok);
    if (!ok || v < INT16_MIN || v > INT16_MAX)
        return false;
    value = int16_t(v);
    return true;
}

}  // namespace

OptChkMess::OptChkMess(QWidget* owner, ClientSettings& settings)
    : QDialog(owner, OptionDialogFlags), ui(std::make_unique<Ui::OptChkMess>()), owner_(owner),
      settings_(settings)
{
    ui->setupUi(this);
    platform::UseInstalledFamilies(this);
    new TypingLimit(TypedIntervalLength, ui->UpdateTimeText);
    connect(ui->SetBut, &QPushButton::clicked, this, &OptChkMess::ApplyCheckInterval);
    connect(ui->CanBut, &QPushButton::clicked, this, &QDialog::reject);
    LoadCheckInterval();
}

OptChkMess::~OptChkMess() = default;

void OptChkMess::LoadCheckInterval()
{
    if (owner_)
        CentreOver(owner_, this);
    ui->UpdateTimeText->setText(Str(int(settings_.CheckInterval)));
}

void OptChkMess::ApplyCheckInterval()
{
    int16_t v = 0;
    if (!ToInterval(ui->UpdateTimeText->text(), v) || v == 0) {
        MsgBox(QStringLiteral("Invalid Input"), MB::OK | MB::IconExclamation, MessageErrorTitle);
        return;
    }
    settings_.CheckInterval = v;
    SaveOptions(settings_);
    accept();
}

void ShowCheckInterval(QWidget* owner, ClientSettings& settings)
{
    OptChkMess dialog(owner, settings);
    dialog.exec();
}
