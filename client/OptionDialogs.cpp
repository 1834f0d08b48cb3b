/*
 * Saves the options and turns a failure into a box, so callers get no result.
 */
#include "client/OptionDialogs.h"

#include "client/ClientSettings.h"
#include "client/ErrorBoxes.h"

void SaveOptions(const ClientSettings& settings)
{
    if (const Result<void> saved = SaveDisplayConfig(settings); !saved.ok())
        ShowErrorBox(saved.error());
}
