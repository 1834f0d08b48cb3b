#pragma once
// A widget form as a DDE server's items: its child controls named after them (objectName) with
// their shown text (label caption, text box text, panel caption, button caption); the form
// itself, by its objectName, gives its caption. A poke sets a text box (QLineEdit, QTextEdit,
// QPlainTextEdit); a QLineEdit refuses more than its maxLength.
#include "platform/bus/Dde.h"

#include <memory>

class QWidget;

namespace platform {

std::unique_ptr<DdeFormItems> FormItems(QWidget* form);

}  // namespace platform
