// ActionWarp: switches the screen to another container of the loaded scripts, with or
// without the fade.
#pragma once

#include <string>

#include "game/shell/Action.h"

class Container;

class ActionWarp : public Action {
public:
    ActionWarp();
    ~ActionWarp() override = default;

    const char* GetClassName() const override;
    bool IsKindOf(std::string_view kClassName) const override;
    // Finds the target container among the loaded script objects.
    void OnSceneLoaded() override;
    // Ends the owner's highlight and shows the target (nothing without a target).
    void Execute() override;

    Container* GetTargetContainer() const { return m_pkContainer; }

private:
    Container* m_pkContainer = nullptr;
    bool m_bFade = true;
    std::string m_kTarget;
};
