// CDriverSet: the eight drivers of the game, created once in a fixed order and reached
// by index. The owning set (the application's) deletes them; the copy inside the race's
// linker does not.
#pragma once

#include "game/shell/CDriver.h"
#include "game/shell/GameLinks.h"

#include <array>
#include <functional>

class CRenderDriver;

class CDriverSet {
public:
    enum Index {
        RENDER = 0, MENU = 1, INPUT = 2, AI = 3, SOUND = 4, PILOT = 5, PHYSICS = 6, NETWORK = 7,
        COUNT = 8,
    };
    // Makes the driver of one index; the program's factory creates the concrete classes.
    using Factory = std::function<CDriver*(int iIndex)>;

    // Creates the drivers in index order 0 to 7 and owns them; publishes the menu driver.
    explicit CDriverSet(const Factory& kFactory);
    // A non-owning copy of another set's pointers.
    static CDriverSet Borrow(const CDriverSet& kOwner);
    ~CDriverSet();

    CDriverSet(const CDriverSet&) = delete;
    CDriverSet& operator=(const CDriverSet&) = delete;
    CDriverSet(CDriverSet&& kOther) noexcept;
    CDriverSet& operator=(CDriverSet&&) = delete;

    // Init of the eight drivers in index order; answers whether all succeeded.
    bool InitAll();
    // Owning sets only: deletes the drivers in reverse order of creation (7 down to 0).
    void DestroyAll();

    CDriver* Get(int iIndex) const;
    bool IsOwning() const { return m_bOwning; }

    // The drivers' other faces (null when the driver is absent or lacks it).
    CRenderDriver* GetRenderDriver() const;
    IInputControl* GetInput() const;
    IGameSound* GetSound() const;
    IMenuDriverLink* GetMenu() const;
    IAIDriverLink* GetAI() const;
    IPilotLink* GetPilot() const;
    IPhysicsLink* GetPhysics() const;
    INetworkLink* GetNetwork() const;
    int GetNetworkRole() const;

    // The owning set's menu driver while it exists.
    static CDriver* GetMenuDriver();

private:
    CDriverSet() = default;
    std::array<CDriver*, COUNT> m_apDrivers{};
    bool m_bOwning = false;
};
