// CKartShadowCaster: four rays from the light through the kart body's corners onto the
// track's ground objects give the corners of the kart's shadow.
#pragma once

#include "engine/core/NiVec3.h"
#include "platform/physkit/KitWorld.h"

#include <vector>

class CKartShadowCaster {
public:
    static constexpr int CORNERS = 4;
    static constexpr double LIGHT_HEIGHT = 1000.0;
    static constexpr float RAY_LENGTH = 1500.0f;
    static constexpr double NO_HIT = 1e20;

    // The light point's height becomes 1000; the corners come from the box size; the
    // ground list is the set of objects the rays test.
    void Setup(KitObject* pkBody, const NiVec3& kBoxSize, const NiVec3& kLight,
               const std::vector<const KitObject*>& kGround);
    // Casts the four rays; a ray that hits moves its point, one that misses keeps the
    // previous point and prints "Shadow hit missed the ground !! for ray %d" on the debug
    // text overlay. Always true.
    bool Cast(const KitWorld& kWorld);

    const NiVec3& GetPoint(int i) const { return m_akPoint[i]; }
    const NiVec3& GetCorner(int i) const { return m_akCorner[i]; }
    double GetHitDistance(int i) const { return m_adHit[i]; }

private:
    KitObject* m_pkBody = nullptr;
    double m_adLight[3] = {};
    NiVec3 m_akCorner[CORNERS];
    NiVec3 m_akPoint[CORNERS];
    double m_adHit[CORNERS] = {NO_HIT, NO_HIT, NO_HIT, NO_HIT};
    std::vector<const KitObject*> m_kGround;
};
