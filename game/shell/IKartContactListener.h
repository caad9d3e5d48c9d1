// The kart contact events the driver linker fans out to every listening driver, with the
// physics' two contact records.
#pragma once

#include <cstdint>

// A kart body hitting something.
struct KartCollisionRecord {
    int32_t iDirection = 0;  // 0 front, 1 side of negative x, 2 rear, 3 side of positive x
    float fStrength = 0.0f;  // 0.6 .. 60
    float afPoint[3] = {0.0f, 0.0f, 0.0f};
    int32_t iOtherKind = 0;  // surface kind of the other object (1 kart body, 2 wheel, ...)
    int32_t iOtherFlag = 1;  // the physics always writes 1
    int32_t iOtherOwner = 8; // kart 0-7, 8 for track objects
};

// One wheel's contact with a surface.
struct KartWheelContactRecord {
    float fSlip = 0.0f;  // 0 .. 1
    float fSpinRatio = 0.0f;
    int32_t iSlipping = 0;
    int32_t iWheel = 0;  // 0-3
    int32_t iSurfaceKind = 0;
};

class IKartContactListener {
public:
    virtual ~IKartContactListener() = default;
    virtual void OnKartCollision(int iSlot, const KartCollisionRecord& kRecord) = 0;
    virtual void OnKartSkid(int iSlot, const KartWheelContactRecord& kRecord) = 0;
    virtual void OnKartBumper(int iSlot, const KartWheelContactRecord& kRecord) = 0;
};

// What the physics reports to the driver linker: the three contact routes and each
// kart's wheel-effect level.
class IPhysicsEventSink : public IKartContactListener {
public:
    virtual void OnKartWheelEffect(int iSlot, float fLevel) = 0;
};
