// Particle: one record of a particle system's pool, threaded into the system's live list;
// ParticleClock: the one clock that every particle system of a manager runs on.
#pragma once

#include "engine/core/NiRgba.h"
#include "engine/core/NiVec3.h"

struct Particle {
    Particle* m_pPrevious = nullptr;  // towards the front (newer); null at the front
    Particle* m_pNext = nullptr;      // towards the back (older)
    int m_iIndex = 0;                 // position in the pool; -1 while free
    NiVec3 m_kPosition;
    NiVec3 m_kPreviousPosition;
    NiVec3 m_kVelocity;         // as the geometry uses it
    NiVec3 m_kMotionVelocity;   // from the motion formula
    NiVec3 m_kBirthPosition;
    NiVec3 m_kInitialVelocity;
    NiVec3 m_kAcceleration;
    float m_fBirthTime = 0.0f;
    float m_fLife = 0.0f;  // seconds left
    float m_fSize = 1.0f;
    float m_fSizeRate = 0.0f;
    NiRgba m_kColour{0.0f, 0.0f, 0.0f, 1.0f};
    NiRgba m_kColourRate{0.0f, 0.0f, 0.0f, 1.0f};
    NiRgba m_kPreviousColour{0.0f, 0.0f, 0.0f, 1.0f};
    int m_iTraceStart = 0;  // 1 on the first point of a new trace
};

struct ParticleClock {
    float m_fTime = 0.0f;  // seconds
    float m_fStep = 0.0f;  // seconds since the previous update
};
