// The contact reports of the kart physics and the interface through which the race's
// driver linker hands them to every driver: collisions of a kart's body, contacts of its
// wheels with the ground, and contacts of its wheels with the kerb bumpers.
#pragma once

#include <cstdint>

// A kart body hit something.
struct KartCollisionRecord {
    std::int32_t iDirection = 0;   // 0 front, 1 side of negative x, 2 rear, 3 side of positive x
    float fStrength = 0.0f;        // 0.6 .. 60
    float afPoint[3] = {0.0f, 0.0f, 0.0f};  // contact point (world)
    std::int32_t iOtherKind = 0;   // surface kind of the other object
    std::int32_t iOne = 1;         // always 1 for records of the body listener
    std::int32_t iOtherOwner = 8;  // kart index 0-7 of the other object; 8 for the track
};

// A wheel's contact with a surface.
struct KartWheelContactRecord {
    float fSlip = 0.0f;           // 0 .. 1
    float fSpinRatio = 0.0f;      // |wheel spin| relative to the kart's top speed
    std::int32_t iSlipping = 0;   // 1 while the wheel slips
    std::int32_t iWheel = 0;      // 0-3
    std::int32_t iSurfaceKind = 4;
};

class IKartContactListener {
public:
    virtual ~IKartContactListener() = default;
    virtual void OnKartCollision(int iSlot, const KartCollisionRecord& kRecord) = 0;
    virtual void OnKartSkid(int iSlot, const KartWheelContactRecord& kRecord) = 0;
    virtual void OnKartBumper(int iSlot, const KartWheelContactRecord& kRecord) = 0;
};
