#include "client/OptionDialogs.h"

#include "client/ClientSettings.h"
#include "common/Config.h"
#include "common/Constants.h"
#include "platform/runtime/Ui.h"

using namespace platform;

void SaveOptions(const ClientSettings& settings)
{
    if (!SaveDisplayConfig(settings))
        MsgBox(QStringLiteral("The options hold until the client ends: they could not be saved in ")
                   + settings.ProgramDir + QLatin1String(WorkstationConfigFile),
               MB::OK | MB::IconExclamation, MessageErrorTitle);
}
