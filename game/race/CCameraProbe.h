// CCameraProbe: keeps a race camera out of the track between it and its target, and off
// walls at its sides, by casting rays into the physics world.
#pragma once

#include "platform/physkit/KitWorld.h"

#include <vector>

class CCameraProbe {
public:
    // The camera's frustum: left, right, top, bottom, near, far.
    struct Frustum {
        float m_fLeft, m_fRight, m_fTop, m_fBottom, m_fNear, m_fFar;
    };

    // Null: the probe moves nothing.
    void SetWorld(const KitWorld* pkWorld) { m_pkWorld = pkWorld; }
    // Objects the rays never test (the karts).
    void SetIgnored(std::vector<const KitObject*> kIgnored) { m_kIgnored = std::move(kIgnored); }
    // radius = near × sqrt(left² + top² + 1) × 1.21.
    void SetRadius(const Frustum& kFrustum);
    float GetRadius() const { return m_fRadius; }
    // The camera point is replaced by the probe's result. A camera at its target, or one
    // whose new height has no real value, keeps what it cannot compute.
    void Adjust(double adCamera[3], const double adTarget[3]) const;

private:
    bool Cast(const double adStart[3], const double adDir[3], double dLength, double& dHit) const;

    const KitWorld* m_pkWorld = nullptr;
    float m_fRadius = 0.0f;
    std::vector<const KitObject*> m_kIgnored;
};
