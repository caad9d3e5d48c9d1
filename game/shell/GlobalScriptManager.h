// GlobalScriptManager: the one registry of script classes (class creators) and script
// variables (the settings), and the owner of the objects of the loaded menu file.
#pragma once

#include "game/shell/ScriptContainer.h"

// The application's lifecycle hooks of the script manager, in the order the application
// calls them: the first two at start-up, the third at its destruction.
class IScriptLifecycle {
public:
    virtual void OnStartupBegin() = 0;
    virtual void OnStartupEnd() = 0;
    virtual void OnShutdown() = 0;
    virtual void OnSpare() = 0;

protected:
    ~IScriptLifecycle() = default;
};

class GlobalScriptManager : public ScriptContainer, public IScriptLifecycle {
public:
    GlobalScriptManager() = default;
    ~GlobalScriptManager() override = default;

    const char* GetClassName() const override;

    // Deletes the loaded script objects (the children); classes and variables stay.
    virtual void Clear();

    IScriptLifecycle& GetLifecycle() { return *this; }
    void OnStartupBegin() override {}
    void OnStartupEnd() override {}
    // Clears the loaded objects.
    void OnShutdown() override { Clear(); }
    void OnSpare() override {}
};

// The single instance, built on first use and destroyed at process exit.
GlobalScriptManager* GetGlobalScriptManager();
