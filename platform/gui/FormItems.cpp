/*
 * Lets a form's controls be read and written by name as DDE items. A request finds its control by
 * object name, then the control's type decides which property is read, or whether it may be
 * written at all. The form is watched but not owned, so the items object may outlive it.
 */
#include "platform/gui/FormItems.h"

#include "platform/gui/ThreeD.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>

namespace platform {

namespace {

// A child control of the form by name: exact first, then without regard to case.
QWidget* formControl(QWidget* form, const QString& name)
{
    if (!form || name.isEmpty())
        return nullptr;
    const QList<QWidget*> children = form->findChildren<QWidget*>();
    for (QWidget* w : children)
        if (w->objectName() == name)
            return w;
    // Runs after the exact pass has failed for every child, so of two controls named "Total" and
    // "total" each is still reached by its own spelling.
    for (QWidget* w : children)
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

// Takes the text from the first type that matches. For any other widget it returns false and
// leaves text untouched.
bool controlText(const QWidget* w, QString& text)
{
    if (auto* panel = qobject_cast<const SSPanel*>(w)) {
        text = panel->caption();
    } else if (auto* label = qobject_cast<const QLabel*>(w)) {
        text = label->text();
    } else if (auto* line = qobject_cast<const QLineEdit*>(w)) {
        text = line->text();
    } else if (auto* edit = qobject_cast<const QTextEdit*>(w)) {
        text = edit->toPlainText();
    } else if (auto* plain = qobject_cast<const QPlainTextEdit*>(w)) {
        text = plain->toPlainText();
    } else if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
        text = button->text();
    } else if (auto* group = qobject_cast<const QGroupBox*>(w)) {
        text = group->title();
    } else {
        return false;
    }
    return true;
}

class WidgetFormItems : public DdeFormItems {
public:
    explicit WidgetFormItems(QWidget* form) : form_(form) {}

    bool Text(const QString& item, QString& text) const override
    {
        if (!form_)
            return false;
        // A control wins over the form when both have the name. If it is of a type without text
        // the answer is false, and the form's caption is not tried.
        if (QWidget* control = formControl(form_, item))
            return controlText(control, text);
        // A form without an object name would otherwise match an empty item.
        if (!item.isEmpty() && form_->objectName().compare(item, Qt::CaseInsensitive) == 0) {
            text = form_->windowTitle();
            return true;
        }
        return false;
    }

    PokeResult Poke(const QString& item, const QString& text, QString& refusal) override
    {
        QWidget* control = formControl(form_, item);
        // An unknown item or a destroyed form gives a null control, which fails all three casts
        // and ends as NotATextBox.
        if (auto* line = qobject_cast<QLineEdit*>(control)) {
            // Checked first because setText would silently cut the text. With a maxLength of 8,
            // nine characters are refused and the box keeps its old content; the refusal text is
            // filled in this case alone.
            if (text.size() > line->maxLength()) {
                refusal = QStringLiteral("text too long for ") + item;
                return PokeResult::Refused;
            }
            line->setText(text);
        } else if (auto* edit = qobject_cast<QTextEdit*>(control)) {
            edit->setPlainText(text);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
            plain->setPlainText(text);
        } else {
            return PokeResult::NotATextBox;
        }
        return PokeResult::Set;
    }

private:
    // Turns null when the form is destroyed, after which Text returns false and Poke returns
    // NotATextBox.
    QPointer<QWidget> form_;
};

}  // namespace

std::unique_ptr<DdeFormItems> FormItems(QWidget* form)
{
    return std::make_unique<WidgetFormItems>(form);
}

}  // namespace platform
