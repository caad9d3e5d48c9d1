// The checks of kart 0's run beyond its trace's bounds: the pilot check's bounds on a full
// race (best lap against the computer pilots', the results' top speed against the dial's),
// and, sent into a barrier, whether it met the barrier at speed.
#pragma once

#include "game/shell/IKartContactListener.h"

#include <string>
#include <vector>

class KitObject;
class KitWorld;

// What the pilot check compares after a full race.
struct PilotRaceFigures {
    float fBestLap = 0.0f;          // kart 0's best lap (s; 0: none)
    float fBestComputerLap = 0.0f;  // the best lap a computer kart drove in the race (0: none)
    int iResultsTopKmh = 0;         // kart 0's top speed as the results show it
    int iDialTopKmh = 0;            // the highest dial value while it raced on the ground
};

// Kart 0's best lap within LAP_SHARE times the best computer lap, and the results' top speed
// within TOP_SPEED_ALLOWANCE km/h of the dial's highest (the two are truncated from speeds of
// different frames). Without a computer kart's timed lap the lap bound cannot be checked:
// kNote then says so. False with the reason.
constexpr float LAP_SHARE = 1.25f;
constexpr int TOP_SPEED_ALLOWANCE = 1;
bool CheckPilotRace(const PilotRaceFigures& kFigures, std::string& kWhy, std::string& kNote);

// Kart 0 sent toward a barrier at its class's top speed: it passes only when it met a barrier
// (the track's walls, not a kerb or another kart) while going SPEED_SHARE of that top speed or
// more.
class BarrierRun {
public:
    static constexpr float SPEED_SHARE = 0.9f;

    // When kart 0 is sent, with the class's top speed (km/h).
    void Start(float fTopKmh);
    // After each frame from then on: whether kart 0 met a barrier in the frame, and its
    // forward speed after it (km/h). A contact counts at the higher of that speed and
    // the speed after the frame before (the impact may already have slowed it).
    void Frame(bool bMetBarrier, float fKmh);
    bool IsHitAtSpeed() const { return m_bHitAtSpeed; }
    // Why it did not pass.
    std::string Why() const;

private:
    float m_fTopKmh = 0.0f;
    float m_fLastKmh = 0.0f;
    bool m_bMet = false;
    float m_fFastestMetKmh = 0.0f;
    bool m_bHitAtSpeed = false;
};

// Kart 0's contacts with the barriers (the track's walls, objects of their own kind apart from
// kerbs and karts). Its body: between the physics and the race's linker
// (CDriverLinker::GetCurrent, nothing once the race has none) every contact passes on
// unchanged, and a body collision of kart 0 with a barrier is remembered until taken. Its
// wheels: the physics reports no record of a wheel meeting a barrier (it counts such a
// contact with kerbs and karts alike), so a wheel is measured against the walls.
class BarrierContacts : public IPhysicsEventSink {
public:
    void OnKartCollision(int iSlot, const KartCollisionRecord& kRecord) override;
    void OnKartSkid(int iSlot, const KartWheelContactRecord& kRecord) override;
    void OnKartBumper(int iSlot, const KartWheelContactRecord& kRecord) override;
    void OnKartWheelEffect(int iSlot, float fLevel) override;
    // Whether kart 0's body met a barrier since the last call.
    bool TakeBodyContact();
    // Whether the wheel (a ball) touches one of the walls now: a wall lies within its radius
    // and the world's collision tolerance, across the ground (the walls stand upright).
    static bool IsWheelAtBarrier(const KitWorld& kWorld, const std::vector<KitObject*>& kWalls, const KitObject& kWheel);

private:
    bool m_bBodyMet = false;
};
