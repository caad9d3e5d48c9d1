// Action: the base of the actions of menu and HUD scripts.
#include "game/shell/Action.h"

const char* Action::GetClassName() const
{
    return "Action";
}

bool Action::IsKindOf(std::string_view kClassName) const
{
    return kClassName == "Action" || PersistControl::IsKindOf(kClassName);
}

void Action::Execute() {}

void Action::SetTarget(Anything* pkTarget)
{
    m_pkTarget = pkTarget;
}

void Action::OnTargetShown() {}

void Action::OnTargetHidden() {}
