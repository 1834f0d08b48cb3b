#pragma once
// The forms name the old desktop's fonts (MS Sans Serif, System, Arial, Times New Roman). Each
// maps to its metric twin where the system has it, so the forms' texts fit. A font that names a
// family the system lacks makes Qt search the whole font list for a fallback the first time it
// is measured (milliseconds per family, in every process), so the forms are given the installed
// family itself.
#include <QString>

class QFont;
class QWidget;

namespace platform {

// Also names the twins as substitutes for fonts made elsewhere. Call once after the
// QApplication exists.
void UseFormFonts();

// `family` itself when installed, else the first installed twin of it; a family with neither
// stays as it is (Qt's own fallback decides).
QString InstalledFamily(const QString& family);
QFont InstalledFont(QFont font);

// Gives `form` and every widget in it with a font of its own the installed family. Call after
// the form is made and before it is first measured or shown.
void UseInstalledFamilies(QWidget* form);

}  // namespace platform
