// CDriver: the base every driver of the driver set shares: the driver operations the
// game flow and the race mode call, the kart contact, race and notice listeners the
// driver linker fans race events out to, and the named input-listener part.
#pragma once

#include "game/shell/CNamedObject.h"
#include "game/shell/IKartContactListener.h"
#include "game/shell/RaceListeners.h"

class CDriverLinker;

class CDriver : public IKartContactListener,
                public IRaceListener,
                public INoticeListener,
                public CNamedObject {
public:
    explicit CDriver(const char* pcName) : CNamedObject(pcName) {}
    ~CDriver() override;

    virtual bool Init() { return true; }
    virtual bool Start() { return true; }
    virtual bool Load() { return true; }
    virtual void Stop() {}
    virtual void Update(float fElapsed) { (void)fElapsed; }
    // Stores the race's linker (the base ignores it).
    virtual void SetLinker(CDriverLinker* pkLinker) { (void)pkLinker; }
    virtual bool Query() { return true; }

    // Contacts: the base ignores them.
    void OnKartCollision(int, const KartCollisionRecord&) override {}
    void OnKartSkid(int, const KartWheelContactRecord&) override {}
    void OnKartBumper(int, const KartWheelContactRecord&) override {}
};
