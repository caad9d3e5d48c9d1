// CGameRoot: the game's top-level state: the one pending mode request and the task list
// the application ticks every frame, holding the game flow's runner from Start to
// Shutdown. Modes never switch themselves: they post a request here.
#pragma once

#include <memory>

class CDriverSet;
class CTaskList;
class CTaskState;

class CGameRoot {
public:
    // Mode request codes; no other code is ever requested.
    enum {
        REQUEST_NONE = 0,
        REQUEST_MENU = 1,
        REQUEST_RACE = 2,
        REQUEST_QUIT = 4,
    };

    // Stores the driver set (not owned) and the first request, clears the
    // application-active flag, creates an empty task list and takes the game flow, and
    // publishes itself and the driver set.
    CGameRoot(CDriverSet* pkDriverSet, int iFirstRequest, std::unique_ptr<CTaskState> pkGameFlow);
    virtual ~CGameRoot();

    CGameRoot(const CGameRoot&) = delete;
    CGameRoot& operator=(const CGameRoot&) = delete;

    virtual void RequestMenu();
    virtual void RequestRace();
    // Asks for the quit mode and posts WM_DESTROY to the application's window, which ends
    // the main loop after the current frame.
    virtual void RequestQuit();

    // Pushes the game flow onto the task list (it enters at once).
    void Start();
    void Tick(float fElapsed);
    // Clears the task list (the game flow leaves).
    void Shutdown();

    int GetModeRequest() const { return m_iModeRequest; }
    // Taken by the current mode at the end of its update.
    void ClearModeRequest() { m_iModeRequest = REQUEST_NONE; }

    CDriverSet* GetDriverSet() const { return m_pkDriverSet; }
    CTaskList* GetTaskList() const { return m_pkTaskList.get(); }
    CTaskState* GetGameFlow() const { return m_pkGameFlow.get(); }

    // The game root and its driver set while one exists.
    static CGameRoot* GetCurrent();
    static CDriverSet* GetCurrentDriverSet();

private:
    int m_iModeRequest;
    CDriverSet* m_pkDriverSet;
    std::unique_ptr<CTaskList> m_pkTaskList;
    std::unique_ptr<CTaskState> m_pkGameFlow;
};
