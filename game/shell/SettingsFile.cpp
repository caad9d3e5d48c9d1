// The settings file.
#include "game/shell/SettingsFile.h"

#include "game/shell/GlobalScriptManager.h"

int LoadSettingsFile(const char* pcPath)
{
    return GetGlobalScriptManager()->LoadFile(pcPath, false);
}

int SaveSettingsFile(const char* pcPath)
{
    return GetGlobalScriptManager()->SaveFile(pcPath);
}
