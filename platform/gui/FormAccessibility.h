#pragma once
// What a screen reader reads in the forms: windows as windows with their titles as names,
// labels and the 3-D controls named by their words (without the padding, the colon or the
// mnemonic's "&"), options and check boxes toggled through their action as a click does it.

namespace platform {

// Installs the forms' accessible interfaces in front of Qt's own; once per process, any call
// after the first does nothing. The 3-D controls call it; window programs call it at start.
void InstallFormAccessibility();

}  // namespace platform
