// CDriver: the base every driver of the driver set shares: the driver operations the game
// flow and the race mode call, and the contact-listener part through which the race's
// linker hands kart contacts on (the base ignores them).
#pragma once

#include "game/shell/IKartContactListener.h"

class CDriverLinker;

class CDriver : public IKartContactListener {
public:
    ~CDriver() override;

    virtual bool Init() { return true; }
    virtual bool Start() { return true; }
    virtual bool Load() { return true; }
    virtual void Stop() {}
    virtual void Update(float fElapsed) { (void)fElapsed; }
    // Stores the race's linker (the base ignores it).
    virtual void SetLinker(CDriverLinker* pkLinker) { (void)pkLinker; }
    virtual bool Query() { return true; }

    void OnKartCollision(int, const KartCollisionRecord&) override {}
    void OnKartSkid(int, const KartWheelContactRecord&) override {}
    void OnKartBumper(int, const KartWheelContactRecord&) override {}
};
