// ActionWarp: screen changes from a control's event.
#include "game/gui/ActionWarp.h"

#include "game/gui/CScreenManager.h"
#include "game/gui/Container.h"
#include "game/shell/GlobalScriptManager.h"

ActionWarp::ActionWarp()
{
    AddProperty("fade", ScriptBinding::BindBool(&m_bFade));
    AddProperty("target", ScriptBinding::BindString(&m_kTarget));
}

const char* ActionWarp::GetClassName() const
{
    return "ActionWarp";
}

bool ActionWarp::IsKindOf(std::string_view kClassName) const
{
    return kClassName == "ActionWarp" || Action::IsKindOf(kClassName);
}

void ActionWarp::OnSceneLoaded()
{
    m_pkContainer = dynamic_cast<Container*>(GetGlobalScriptManager()->FindByName(m_kTarget));
}

void ActionWarp::Execute()
{
    if (!m_pkContainer)
        return;
    if (auto* pkOwner = dynamic_cast<BaseGUI*>(GetTarget()))
        pkOwner->SetOver(false);
    if (m_bFade)
        GetScreenManager()->SwitchScreen(m_pkContainer);
    else
        GetScreenManager()->SetRoot(m_pkContainer);
}
