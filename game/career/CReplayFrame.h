// CReplayFrame: one kart's pose and driving values at one moment, as the physics writes it
// into the race game after each step and everything that shows or hears a kart reads it.
#pragma once

#include "engine/core/NiQuat.h"

struct CReplayFrame {
    static constexpr int WHEEL_COUNT = 4;

    // Clears engine speed, gear, speed, pedal, steering, position and velocity; rotations
    // and wheel data stay.
    void Reset()
    {
        rpm = 0.0f;
        gear = 0;
        speed = 0.0f;
        pedal = 0.0f;
        steering = 0.0f;
        for (int i = 0; i < 3; ++i) {
            position[i] = 0.0f;
            velocity[i] = 0.0f;
        }
    }
    void Assign(const CReplayFrame& kOther) { *this = kOther; }

    float rpm = 0.0f;
    int gear = 0;
    float position[3] = {};
    NiQuat rotation;
    float velocity[3] = {};
    NiQuat wheelRotation[WHEEL_COUNT];
    float wheelPosition[WHEEL_COUNT][3] = {};
    float speed = 0.0f;
    float pedal = 0.0f;
    float steering = 0.0f;
};
