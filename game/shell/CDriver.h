// CDriver: the base every driver of the driver set shares: the operations the game flow
// and the race mode call. Drivers that take kart contacts also implement the contact
// listener of game/io.
#pragma once

class CDriverLinker;

class CDriver {
public:
    virtual ~CDriver();

    virtual bool Init() { return true; }
    virtual bool Start() { return true; }
    virtual bool Load() { return true; }
    virtual void Stop() {}
    virtual void Update(float fElapsed) { (void)fElapsed; }
    // Stores the race's linker (the base ignores it).
    virtual void SetLinker(CDriverLinker* pkLinker) { (void)pkLinker; }
    virtual bool Query() { return true; }
};
