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
    // Children read from a file ran their hook at the end of their own blocks: running it
    // again for every enclosing container would cost the square of the nesting depth.
    for (Anything* pkChild : m_kChildren)
        pkChild->RunLoadedHook();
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

void ScriptContainer::RemoveChild(Anything* pkChild)
{
    for (int i = 0; i < m_kChildren.GetCount(); ++i) {
        if (m_kChildren[i] != pkChild)
            continue;
        ScriptObjectList kKept;
        for (int j = 0; j < m_kChildren.GetCount(); ++j)
            if (j != i)
                kKept.Add(m_kChildren[j]);
        m_kChildren = kKept;
        pkChild->SetParent(nullptr);
        return;
    }
}
