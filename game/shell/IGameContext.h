// IGameContext: the application's interface to every subsystem. The game objects live in
// higher libraries; callers pick the GetGame entry of the type they expect.
#pragma once

#include "platform/win32/Win32Types.h"

#include <string>

class CAppWindow;
class CDriverSet;
class CGameRoot;

class IGameContext {
public:
    virtual ~IGameContext() = default;
    virtual HWND GetWindowHandle() = 0;
    virtual CAppWindow* GetWindow() = 0;
    virtual HINSTANCE GetInstance() = 0;
    virtual CGameRoot* GetGameRoot() = 0;
    virtual CDriverSet* GetDriverSet() = 0;
    virtual void* GetLobbyListener() = 0;
    virtual void* GetGame() = 0;
    virtual void* GetMenuGame() = 0;
    virtual void* GetRaceGame() = 0;
    virtual float GetTotalTime() = 0;
    virtual bool IsAppActive() = 0;
    virtual void ApplyVideoMode() = 0;
    virtual const std::string& GetMoviesFolder() = 0;
    virtual const std::string& GetTracksFolder() = 0;
    virtual const std::string& GetMusicFolder() = 0;
    virtual bool IsBatchMode() = 0;
};

IGameContext* GetGameContext();
