// Value types of the physics kit: vectors, quaternions, poses and materials (SI units,
// y up). Kept free of the engine's types so the layer stands on its own.
#pragma once

#include <string>

struct KitVec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Rotation quaternion, scalar first.
struct KitQuat {
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct KitPose {
    KitVec3 position;
    KitQuat rotation;
};

// A material: friction and elasticity, and a second friction used across the object's
// local x axis when enabled (a wheel's sideways grip; KitWorld.cpp says how it combines). Values may change at any time: the
// world reads them before every internal step. The friction of a contact is the product
// of the two objects' frictions, its elasticity the product of their elasticities.
class KitMaterial {
public:
    KitMaterial() = default;
    KitMaterial(std::string kName, float fFriction, float fElasticity)
        : m_kName(std::move(kName)), m_fFriction(fFriction), m_fElasticity(fElasticity)
    {
    }

    const std::string& GetName() const { return m_kName; }
    float GetFriction() const { return m_fFriction; }
    float GetElasticity() const { return m_fElasticity; }
    float GetSecondFriction() const { return m_fSecondFriction; }
    bool IsSecondFrictionEnabled() const { return m_bSecondFriction; }
    // A barrier: a contact with it whose plane is not level takes friction only along the
    // plane's horizontal direction, and pushes at the height of the other object's mass
    // centre. It stops or deflects what hits it, and never lifts or tips it over.
    bool IsBarrier() const { return m_bBarrier; }
    void SetBarrier(bool bBarrier) { m_bBarrier = bBarrier; }

    void SetFriction(float f) { m_fFriction = f; }
    void SetElasticity(float f) { m_fElasticity = f; }
    void SetSecondFriction(float f, bool bEnabled)
    {
        m_fSecondFriction = f;
        m_bSecondFriction = bEnabled;
    }

private:
    std::string m_kName;
    float m_fFriction = 0.5f;
    float m_fElasticity = 0.0f;
    float m_fSecondFriction = 0.5f;
    bool m_bSecondFriction = false;
    bool m_bBarrier = false;
};
