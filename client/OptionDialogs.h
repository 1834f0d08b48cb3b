#pragma once
// What the two option dialogs of the Options menu (OptRepMess, OptChkMess) share.
#include <QDialog>

struct ClientSettings;

constexpr Qt::WindowFlags OptionDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint
                                              | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                              | Qt::WindowCloseButtonHint;

// Set also writes the options to the workstation's file; a failure says so in a box.
void SaveOptions(const ClientSettings& settings);
