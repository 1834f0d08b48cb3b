/*
 * Checks text with IsStorable as it is typed or inserted, and refuses it with a beep. The
 * validator judges a line edit's whole resulting text, while the multi-line box tests each key,
 * input-method commit and paste before QPlainTextEdit may act on it.
 */
#include "client/StorableInput.h"

#include "platform/runtime/Text.h"
#include "platform/runtime/Ui.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

using namespace platform;

QValidator::State StorableValidator::validate(QString& input, int&) const
{
    if (IsStorable(input))
        return Acceptable;
    Beep();
    return Invalid;
}

void AcceptOnlyStorable(QWidget* root)
{
    for (QLineEdit* edit : root->findChildren<QLineEdit*>())
        edit->setValidator(new StorableValidator(edit));
}

void StorableTextEdit::keyPressEvent(QKeyEvent* e)
{
    // Arrows and other keys without text skip the check and keep working.
    if (!e->text().isEmpty() && !IsStorable(e->text())) {
        Beep();
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void StorableTextEdit::inputMethodEvent(QInputMethodEvent* e)
{
    if (!IsStorable(e->commitString())) {
        Beep();
        // An empty event in place of the refused one clears the half-composed text, which would
        // otherwise stay displayed in the box.
        QInputMethodEvent cleared;
        QPlainTextEdit::inputMethodEvent(&cleared);
        return;
    }
    QPlainTextEdit::inputMethodEvent(e);
}

bool StorableTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasText() && IsStorable(source->text());
}

void StorableTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (!canInsertFromMimeData(source)) {
        Beep();
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}
