// CDriverLinker: the one router of race events between the drivers during a race. It
// fans every contact, race and notice event out to the drivers that need it in a fixed
// order, and owns one kart handle per kart between the kart's controls and its physics.
// Kart arguments are slots (0 the local kart); the lap table and the game flow's race
// ends take kart numbers, converted through the race game's roster. Every slot and kart
// number that arrives is checked, since some come from network messages.
#pragma once

#include "game/shell/CDriverSet.h"
#include "game/shell/CNamedObject.h"
#include "game/shell/RaceListeners.h"

#include <array>
#include <memory>
#include <string>

class CDriverLinker : public IPhysicsEventSink,
                      public IRaceListener,
                      public IPilotActionListener,
                      public INoticeListener {
public:
    static constexpr int MAX_KARTS = 8;
    // Kart handle states the linker acts on.
    enum { STATE_RACING = 0, STATE_WITHDRAWN = 3, STATE_LEFT = 6 };
    // Action codes of the kart input that reach the pilot.
    static constexpr int ACTION_PILOT = 185;
    static constexpr int ACTION_CARBURETTOR = 187;

    class CKartHandle : public CNamedObject {
    public:
        CKartHandle(CDriverLinker* pkLinker, int iSlot);
        void SetControls(const CReplayFrame& kFrame);
        void Notify(const CReplayFrame& kFrame, bool bHold);
        void SetState(int iState);
        void OnInputEvent(const InputEvent* pkEvent) override;

        int GetSlot() const { return m_iSlot; }
        int GetState() const { return m_iState; }
        IKartControl* GetController() const { return m_pkController; }

    private:
        std::string m_kName;
        CDriverLinker* m_pkLinker;
        int m_iSlot;
        IKartControl* m_pkController;
        IPilotActionListener* m_pkPilot;
        int m_iState = STATE_RACING;
    };

    // Copies the driver pointers, reads the network role and becomes every driver's linker.
    explicit CDriverLinker(const CDriverSet& kDrivers);
    ~CDriverLinker() override;

    CDriverLinker(const CDriverLinker&) = delete;
    CDriverLinker& operator=(const CDriverLinker&) = delete;

    // Replaces the handles by handles for slots 0 to count - 1 (at most 8).
    void CreateKartHandles(int iCount);
    CKartHandle* GetKartHandle(int iSlot) const;

    // Contact routes (from the physics).
    void OnKartCollision(int iSlot, const KartCollisionRecord& kRecord) override;
    void OnKartSkid(int iSlot, const KartWheelContactRecord& kRecord) override;
    void OnKartBumper(int iSlot, const KartWheelContactRecord& kRecord) override;
    // Race routes: results from the AI, kart status, laps.
    void OnRaceResults(const CNetRaceResults* pkResults) override { OnRaceResultsEvent(pkResults); }
    void OnRaceResultsEvent(const CNetRaceResults* pkResults);
    void OnKartStatus(int iSlot, int iCode) override;
    void OnKartLap(int iSlot, int iLap, float fLapTime, bool bCounted) override;
    // Pilot routes (from the kart handles and the AI).
    void OnCarburettorBlock(int iSlot, bool bPressed) override;
    void OnPilotAction(int iSlot) override;
    void OnNotice(bool bOn) override;
    void OnKartWheelEffect(int iSlot, float fIntensity) override;
    // Routes of network messages: results, and the end of a kart's race (kart number).
    void OnNetRaceResults(const CNetRaceResults* pkResults);
    void OnNetKartEnd(int iKartNumber);
    void SetKartAspiration(int iSlot, float fDistance, bool bActive);

    // Whether input through kart handle 0 counts as the player's activity (the game flow's
    // idle clock is cleared). Off where only pilots drive kart 0 (the attract race and the
    // batch run), so that their steering does not hold the idle clock at 0.
    void SetLocalActivityReported(bool bOn) { m_bLocalActivity = bOn; }
    bool IsLocalActivityReported() const { return m_bLocalActivity; }

    int GetNetworkRole() const { return m_iRole; }
    // The race's linker while one exists.
    static CDriverLinker* GetCurrent();
    const CDriverSet& GetDrivers() const { return m_kDrivers; }

private:
    bool IsNetworked() const { return m_iRole != INetworkLink::ROLE_NONE; }
    static bool IsSlot(int iSlot) { return iSlot >= 0 && iSlot < MAX_KARTS; }
    CDriver* Driver(int iIndex) const { return m_kDrivers.Get(iIndex); }
    // The results' common part after the race state: render, sound, pilot, network, flow.
    void DeliverResults(const CNetRaceResults* pkResults, bool bFromNetwork);

    CDriverSet m_kDrivers;
    int m_iRole;
    bool m_bLocalActivity = true;
    std::array<std::unique_ptr<CKartHandle>, MAX_KARTS> m_apHandles;
};
