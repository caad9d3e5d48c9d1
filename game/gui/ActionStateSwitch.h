// Two small actions of the menu scripts. ActionStateSwitch steps the button that owns it
// through the states of its state_normal list (0, 1, ..., n - 1, 0). ActionActivator
// switches another control, named by its target key, on and off; the control starts
// deactivated once the script is loaded.
#pragma once

#include <string>

#include "game/shell/Action.h"

class BaseGUI;
class Button;

class ActionStateSwitch : public Action {
public:
    ActionStateSwitch() = default;
    ~ActionStateSwitch() override = default;

    const char* GetClassName() const override;
    bool IsKindOf(std::string_view kClassName) const override;
    // The button's state index moves to the next state of its state_normal list.
    void Execute() override;
    // Remembers the control when it is a button.
    void SetTarget(Anything* pkTarget) override;

    Button* GetButton() const { return m_pkButton; }

private:
    Button* m_pkButton = nullptr;
};

class ActionActivator : public Action {
public:
    ActionActivator();
    ~ActionActivator() override = default;

    const char* GetClassName() const override;
    bool IsKindOf(std::string_view kClassName) const override;
    // Finds the named control and deactivates it (no control under that name: nothing).
    void OnSceneLoaded() override;
    // The control's activation turns over.
    void Execute() override;

    BaseGUI* GetControl() const { return m_pkControl; }

private:
    std::string m_kTarget;
    BaseGUI* m_pkControl = nullptr;
};
