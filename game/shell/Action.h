// Action: a script object that a control runs; it knows the control that owns it.
#pragma once

#include "game/shell/PersistControl.h"

class Action : public PersistControl {
public:
    Action() = default;
    ~Action() override = default;

    const char* GetClassName() const override;
    bool IsKindOf(std::string_view kClassName) const override;

    virtual void Execute();
    virtual void SetTarget(Anything* pkTarget);
    virtual void OnTargetShown();
    virtual void OnTargetHidden();

    Anything* GetTarget() const { return m_pkTarget; }

protected:
    // The control that owns this action (not owned).
    Anything* m_pkTarget = nullptr;
};
