// ScriptContainer: owner of the objects created by its "new" lines.
#include "game/shell/ScriptContainer.h"

ScriptContainer::ScriptContainer()
{
    AddPropertyOfKind("new", ScriptBinding::BindObjectList(&m_kChildren), "Anything");
}

ScriptContainer::~ScriptContainer()
{
    DeleteChildren();
}

Anything* ScriptContainer::FindByName(std::string_view kName)
{
    if (Anything* pkFound = Anything::FindByName(kName))
        return pkFound;
    for (Anything* pkChild : m_kChildren)
        if (Anything* pkFound = pkChild->FindByName(kName))
            return pkFound;
    return nullptr;
}

void ScriptContainer::OnLoaded()
{
    for (Anything* pkChild : m_kChildren)
        pkChild->OnLoaded();
}

void ScriptContainer::OnSceneLoaded()
{
    for (Anything* pkChild : m_kChildren)
        pkChild->OnSceneLoaded();
}

void ScriptContainer::DeleteChildren()
{
    // Detach the list first, so that a child's destructor that looks at its container
    // finds it empty rather than half-deleted.
    ScriptObjectList kChildren(m_kChildren);
    m_kChildren.Clear();
    for (Anything* pkChild : kChildren)
        delete pkChild;
}

void ScriptContainer::AddChild(Anything* pkChild)
{
    if (!pkChild)
        return;
    pkChild->SetParent(this);
    m_kChildren.Add(pkChild);
}
