// ReplayTarget: what the replay recorder calls back in the race while it records and plays
// a race: the race clock, the karts' poses and shadows, whether a kart is shown, the
// replayed contacts and wheel effects, and each change of the recorder's state. The race
// mode's replay link implements it.
#pragma once

#include "game/shell/IKartContactListener.h"

class CReplayFrame;

class ReplayTarget : public IKartContactListener {
public:
    // Live contacts do not concern the target.
    void OnKartCollision(int, const KartCollisionRecord&) override {}
    void OnKartSkid(int, const KartWheelContactRecord&) override {}
    void OnKartBumper(int, const KartWheelContactRecord&) override {}

    virtual void SetRaceClock(float fSeconds) = 0;
    // The kart is named by its kart number (the recorder converts from its slot).
    virtual void ApplyKartFrame(int iKartNumber, const CReplayFrame& kFrame) = 0;
    virtual void SetKartShadow(int iSlot, bool bOn) = 0;
    virtual void SetKartShown(int iSlot, bool bOn) = 0;
    virtual bool IsKartShown(int iSlot) = 0;
    // Every change of the recorder's state but the unpause (IReplayLink::State).
    virtual void OnReplayState(int iState) = 0;
    virtual void ReplayCollision(int iSlot, const KartCollisionRecord& kRecord) = 0;
    virtual void ReplayWheelContact(int iSlot, const KartWheelContactRecord& kRecord) = 0;
    virtual void ReplayBumperContact(int iSlot, const KartWheelContactRecord& kRecord) = 0;
    virtual void SetKartWheelEffect(int iSlot, float fValue) = 0;
};
