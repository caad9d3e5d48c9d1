// GlobalScriptManager: registry of script classes and variables.
#include "game/shell/GlobalScriptManager.h"

const char* GlobalScriptManager::GetClassName() const
{
    return "Global Script Manager";
}

void GlobalScriptManager::Clear()
{
    DeleteChildren();
}

GlobalScriptManager* GetGlobalScriptManager()
{
    static GlobalScriptManager s_kManager;
    return &s_kManager;
}
