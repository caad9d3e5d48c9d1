// ActionStateSwitch and ActionActivator.
#include "game/gui/ActionStateSwitch.h"

#include "game/gui/Button.h"
#include "game/shell/GlobalScriptManager.h"

const char* ActionStateSwitch::GetClassName() const
{
    return "ActionStateSwitch";
}

bool ActionStateSwitch::IsKindOf(std::string_view kClassName) const
{
    return kClassName == "ActionStateSwitch" || Action::IsKindOf(kClassName);
}

void ActionStateSwitch::SetTarget(Anything* pkTarget)
{
    Action::SetTarget(pkTarget);
    m_pkButton = dynamic_cast<Button*>(pkTarget);
}

void ActionStateSwitch::Execute()
{
    if (!m_pkButton)
        return;
    const int iIndex = m_pkButton->GetStateIndex();
    m_pkButton->SetStateIndex(iIndex >= m_pkButton->GetStateNormal().GetCount() - 1 ? 0 : iIndex + 1);
}

ActionActivator::ActionActivator()
{
    AddProperty("target", ScriptBinding::BindString(&m_kTarget));
}

const char* ActionActivator::GetClassName() const
{
    return "ActionActivator";
}

bool ActionActivator::IsKindOf(std::string_view kClassName) const
{
    return kClassName == "ActionActivator" || Action::IsKindOf(kClassName);
}

void ActionActivator::OnSceneLoaded()
{
    m_pkControl = dynamic_cast<BaseGUI*>(GetGlobalScriptManager()->FindByName(m_kTarget));
    if (m_pkControl)
        m_pkControl->SetActivated(false);
}

void ActionActivator::Execute()
{
    if (m_pkControl)
        m_pkControl->SetActivated(!m_pkControl->IsActivated());
}
