// ActionList: forwards every action operation to its listed actions in order.
#include "game/shell/ActionList.h"

ActionList::ActionList()
{
    AddPropertyOfKind("list", ScriptBinding::BindObjectList(&m_kList), "Action");
}

ActionList::~ActionList()
{
    for (Anything* pkAction : m_kList)
        delete pkAction;
    m_kList.Clear();
}

const char* ActionList::GetClassName() const
{
    return "ActionList";
}

bool ActionList::IsKindOf(std::string_view kClassName) const
{
    return kClassName == "ActionList" || Action::IsKindOf(kClassName);
}

template <class F>
void ActionList::ForEachAction(F kCall)
{
    for (Anything* pkObject : m_kList)
        if (Action* pkAction = dynamic_cast<Action*>(pkObject))
            kCall(*pkAction);
}

void ActionList::OnSceneLoaded()
{
    for (Anything* pkObject : m_kList)
        pkObject->OnSceneLoaded();
}

void ActionList::Execute()
{
    ForEachAction([](Action& kAction) { kAction.Execute(); });
}

void ActionList::SetTarget(Anything* pkTarget)
{
    Action::SetTarget(pkTarget);
    ForEachAction([pkTarget](Action& kAction) { kAction.SetTarget(pkTarget); });
}

void ActionList::OnTargetShown()
{
    ForEachAction([](Action& kAction) { kAction.OnTargetShown(); });
}

void ActionList::OnTargetHidden()
{
    ForEachAction([](Action& kAction) { kAction.OnTargetHidden(); });
}
