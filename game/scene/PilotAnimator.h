// PilotAnimator: the driver that animates every pilot from its kart's controls and from
// race events (collisions, kerbs, slipstream, blocked carburettor, gestures, finishing
// places), with a queue of animation ids per kart; and what it needs of the race.
#pragma once

#include <array>
#include <deque>

#include "game/scene/KartAnimationManager.h"
#include "game/shell/CDriver.h"

class CKartVisual;
class CRenderSettings;
class CReplayFrame;
class NiNode;

// The driving values of one kart that the pilot follows.
struct PilotKartState {
    float fSpeed = 0.0f;     // m/s
    float fPedal = 0.0f;     // -1 full brake .. +1 full throttle
    float fSteering = 0.0f;  // -1 .. +1; values <= 0 turn right
};

// What the pilot animator reads of the race and whom it tells: the race game (kart count,
// per-kart records, race clock), the current circuit (kart class), the in-game interface
// (map markers), the race scene (kart nodes) and the replay recorder (end of a kart's race).
class IPilotRaceContext {
public:
    virtual ~IPilotRaceContext() = default;
    virtual int GetKartCount() const = 0;
    virtual int GetKartClass() const = 0;
    virtual float GetRaceClock() const = 0;
    virtual PilotKartState GetKartState(int iSlot) const = 0;
    virtual bool IsMapMarkerVisible(int iSlot) const = 0;
    virtual NiNode* GetKartNode(int iSlot) const = 0;
    virtual void MarkEndFrame(int iSlot) = 0;
};

class PilotAnimator : public CDriver {
public:
    static constexpr int MAX_KARTS = 8;
    // Animation ids (the main-layer state of each is given by GetStateName).
    enum AnimationId : int {
        NONE = -1,
        INSULT = 0,
        FIRST_PLACE = 1,
        SECOND_PLACE = 2,
        THIRD_PLACE = 3,
        OTHER_PLACE = 4,
        COLLISION_RIGHT = 5,
        COLLISION_LEFT = 6,
        COLLISION_FRONT = 7,
        COLLISION_REAR = 8,
        VIBRATION = 9,
        CARBURETTOR = 10,
        ACCELERATE = 11,
        BREATHE = 12,
        TURN_RIGHT = 15,
        TURN_LEFT = 16,
        ANXIOUS = 17,
        WAITING = 18,
    };

    // The context and the render settings (kart resolution) must outlive the animator.
    PilotAnimator(IPilotRaceContext& kContext, const CRenderSettings& kSettings);

    bool Init() override { return true; }
    bool Start() override;
    bool Load() override;
    void Stop() override;
    void Update(float fDt) override;

    // The router's contact events: a collision plays by the record's side code, a kerb
    // its rattle; skids play nothing. Race status and notices play nothing either.
    void OnKartCollision(int iSlot, const KartCollisionRecord& kRecord) override {
        OnKartCollision(iSlot, kRecord.iDirection);
    }
    void OnKartBumper(int iSlot, const KartWheelContactRecord&) override { OnKartBumper(iSlot); }
    void OnKartStatus(int, int) override {}
    void OnKartLap(int, int, float, bool) override {}
    void OnNotice(bool) override {}

    // Events, by kart slot. Side: 0 front, 1 right, 2 rear, 3 left.
    void OnKartCollision(int iSlot, int iSide);
    void OnKartBumper(int iSlot);
    void OnCarburettorBlock(int iSlot, bool bOn);
    void OnPilotAction(int iSlot);
    void SetAspiration(int iSlot, bool bOn);
    void PlayFinishFirst(int iSlot) { PlayFinish(iSlot, FIRST_PLACE); }
    void PlayFinishSecond(int iSlot) { PlayFinish(iSlot, SECOND_PLACE); }
    void PlayFinishThird(int iSlot) { PlayFinish(iSlot, THIRD_PLACE); }
    void PlayFinishOther(int iSlot) { PlayFinish(iSlot, OTHER_PLACE); }

    // Replay and ghost support.
    int GetCurrentAnimation(int iSlot) const;
    float GetAnimationTime(int iSlot) const;
    void PlayAnimation(int iSlot, int iId);
    void SetAnimationTime(int iSlot, float fTime);
    void SetPedalAnimation(int iSlot, float fLevel);
    void LiftTimeLimit(int iSlot);
    void SetGhostKart(CKartVisual* pkVisual) { m_pkGhostVisual = pkVisual; }
    CKartVisual* GetGhostKart() const { return m_pkGhostVisual; }
    // Puts a replayed pilot where it was: its main animation and clock as recorded, and
    // the pedal posture of the frame's pedal level.
    void RestoreFromReplay(int iSlot, const CReplayFrame& kFrame, int iAnimationId,
                           float fAnimationTime);

    // Id <-> main-layer state name ("" for an id without one, -1 for an unknown name).
    static const char* GetStateName(int iId);
    static int GetAnimationId(const char* pcStateName);
    // Pedal posture for a pedal level.
    static const char* GetPedalPosture(float fLevel);

    // Inspection.
    const std::deque<int>& GetQueue(int iSlot) const { return m_akQueues[Index(iSlot)]; }
    int GetDeferred(int iSlot) const { return m_aiDeferred[Index(iSlot)]; }
    int GetPhase(int iSlot) const { return m_aucPhase[Index(iSlot)]; }
    KartAnimationManager& GetAnimationManager() const { return *m_pkAnimationManager; }

private:
    static int Index(int iSlot) { return iSlot >= 0 && iSlot < MAX_KARTS ? iSlot : 0; }
    // The state of a slot of this race, or null.
    KartAnimState* State(int iSlot) const;
    int Front(int iSlot) const { return m_akQueues[iSlot].front(); }
    int Priority(int iId) const;
    void PushEvent(int iSlot, int iFrames, int iId, float fExtraStep, bool bLoop);
    void PlayEventNow(int iSlot, int iFrames, int iId, float fExtraStep, bool bLoop);
    void RemoveBreathing(int iSlot);
    void ReleaseAccelerate(int iSlot);
    void PlayFinish(int iSlot, int iPlace);
    void UpdateKart(int iSlot, float fDt);
    void UpdateDriving(int iSlot, const PilotKartState& kKart, float fClock);
    // False when the rest of the kart's update is skipped.
    bool UpdateUnwind(int iSlot, const PilotKartState& kKart, float fClock);

    IPilotRaceContext& m_kContext;
    const CRenderSettings& m_kSettings;
    int m_iKartClass = 0;
    int m_iKartCount = 0;
    std::array<uint8_t, MAX_KARTS> m_aucPhase{};
    std::array<uint8_t, MAX_KARTS> m_aucStartDone{};
    std::array<float, MAX_KARTS> m_afLastActivity{};
    std::array<std::deque<int>, MAX_KARTS> m_akQueues;
    std::array<int, MAX_KARTS> m_aiDeferred{};
    CKartVisual* m_pkGhostVisual = nullptr;
    KartAnimationManager* m_pkAnimationManager;
};
