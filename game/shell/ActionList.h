// ActionList: an action made of listed actions, run in order.
#pragma once

#include "game/shell/Action.h"

class ActionList : public Action {
public:
    ActionList();
    ~ActionList() override;

    const char* GetClassName() const override;
    bool IsKindOf(std::string_view kClassName) const override;
    void OnSceneLoaded() override;

    void Execute() override;
    void SetTarget(Anything* pkTarget) override;
    void OnTargetShown() override;
    void OnTargetHidden() override;

    const ScriptObjectList& GetActions() const { return m_kList; }
    // Appends an action made in code; the list owns it from now on.
    void Append(Anything* pkAction) { m_kList.Add(pkAction); }

private:
    template <class F>
    void ForEachAction(F kCall);

    // The listed actions, owned.
    ScriptObjectList m_kList;
};
