// CReplayFrame: one kart's pose and driving values at one moment, the record in which a
// kart's state travels from the physics to the scene, the sound, the HUD and the replay.
#pragma once

#include "engine/core/NiQuat.h"
#include "engine/core/NiVec3.h"

#include <cstdint>

class CReplayFrame {
public:
    static constexpr int WHEEL_COUNT = 4;

    // rpm, gear, speed, pedal and steering to 0, position and velocity to the origin; the
    // rotations and wheel data stay as they are.
    void Reset();
    void Assign(const CReplayFrame& kOther) { *this = kOther; }
    // This frame becomes the blend of a and b at weight t (0 gives a, 1 gives b), field by
    // field in single precision. Quaternions are blended component-wise and normalised;
    // b's quaternion is negated first when it lies in the other hemisphere from a's (a
    // physics library may hand out q or −q for one rotation), and a blend of length zero
    // keeps a's rotation.
    void Interpolate(float fT, const CReplayFrame& kA, const CReplayFrame& kB);

    float m_fRpm = 0.0f;
    int32_t m_iGear = 0;
    NiVec3 m_kPosition;
    NiQuat m_kRotation = NiQuat::Identity;
    NiVec3 m_kVelocity;
    NiQuat m_akWheelRotation[WHEEL_COUNT] = {NiQuat::Identity, NiQuat::Identity,
                                             NiQuat::Identity, NiQuat::Identity};
    NiVec3 m_akWheelPosition[WHEEL_COUNT];
    float m_fSpeed = 0.0f;
    float m_fPedal = 0.0f;
    float m_fSteering = 0.0f;
};

// The blend of two rotations as CReplayFrame::Interpolate makes it.
NiQuat BlendReplayRotation(float fT, const NiQuat& kA, const NiQuat& kB);
