// A network driver double for the tests of what reads the game's network role: it answers
// the role a test sets and ignores every race event (a test's own double overrides those
// it records).
#pragma once

#include "game/shell/CDriver.h"
#include "game/shell/GameLinks.h"

class RoleNetwork : public CDriver, public INetworkLink {
public:
    RoleNetwork() : CDriver("CNetworkDriver") {}
    void OnKartStatus(int, int) override {}
    void OnKartLap(int, int, float, bool) override {}
    void OnNotice(bool) override {}
    int GetRole() const override { return role; }
    void OnRaceResults(const CNetRaceResults*) override {}
    void EnterRaceOver(const CNetRaceResults*) override {}
    void SendLocalRaceEnd() override {}
    void OnPilotEvent(int, bool) override {}
    void OnPilotSignal(int) override {}
    void OnKartAspiration(int, bool) override {}
    void Receive(float) override {}
    void Send(float) override {}
    int role = 0;
};
