#pragma once
// Input controls that take only characters the stored code page can hold: a character that
// cannot be stored is refused where it is typed or pasted, never replaced later.
#include <QPlainTextEdit>
#include <QValidator>

class StorableValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// Gives every line edit among `root`'s children the validator.
void AcceptOnlyStorable(QWidget* root);

// The multi-line message box.
class StorableTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};
