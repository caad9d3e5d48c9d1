// CKartShadowCaster: the shadow rays of one kart.
#include "game/race/CKartShadowCaster.h"

#include "game/shell/DebugTextOverlay.h"

#include <cmath>

void CKartShadowCaster::Setup(KitObject* pkBody, const NiVec3& kBoxSize, const NiVec3& kLight,
                              const std::vector<const KitObject*>& kGround)
{
    m_pkBody = pkBody;
    m_adLight[0] = kLight.x;
    m_adLight[1] = LIGHT_HEIGHT;
    m_adLight[2] = kLight.z;
    for (int i = 0; i < CORNERS; ++i) {
        const float fX = kBoxSize.x * 0.5f * 1.1f;
        const float fZ = kBoxSize.z * 0.5f * 0.97f;
        m_akCorner[i] = {(i == 1 || i == 2) ? -fX : fX, kBoxSize.y / 4.0f,
                         (i == 2 || i == 3) ? -fZ : fZ};
    }
    m_kGround = kGround;
}

bool CKartShadowCaster::Cast(const KitWorld& kWorld)
{
    if (!m_pkBody)
        return true;
    KitRay akRays[CORNERS];
    double aadDir[CORNERS][3];
    for (int i = 0; i < CORNERS; ++i) {
        const NiVec3& c = m_akCorner[i];
        const KitVec3 p = m_pkBody->ToWorldPoint({c.x, c.y, c.z});
        double d[3] = {p.x - m_adLight[0], p.y - m_adLight[1], p.z - m_adLight[2]};
        const double dLength = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (double& v : d)
            v = dLength > 0.0 ? v / dLength : 0.0;
        for (int k = 0; k < 3; ++k)
            aadDir[i][k] = d[k];
        akRays[i].kStart = {static_cast<float>(m_adLight[0]), static_cast<float>(m_adLight[1]),
                            static_cast<float>(m_adLight[2])};
        akRays[i].kDirection = {static_cast<float>(d[0]), static_cast<float>(d[1]),
                                static_cast<float>(d[2])};
        akRays[i].fLength = RAY_LENGTH;
    }
    // The ground list only: an empty list would test the whole world.
    if (m_kGround.empty()) {
        for (int i = 0; i < CORNERS; ++i)
            akRays[i].bHit = false;
    } else {
        kWorld.CastRays(akRays, CORNERS, m_kGround, {});
    }
    for (int i = 0; i < CORNERS; ++i) {
        if (!akRays[i].bHit) {
            m_adHit[i] = NO_HIT;
            if (DebugTextOverlay* pkOverlay = GetDebugTextOverlay())
                pkOverlay->Printf("Shadow hit missed the ground !! for ray %d", i);
            continue;
        }
        const double h = akRays[i].fDistance;
        m_adHit[i] = h;
        m_akPoint[i] = {static_cast<float>(m_adLight[0] + aadDir[i][0] * h),
                        static_cast<float>(m_adLight[1] + aadDir[i][1] * h),
                        static_cast<float>(m_adLight[2] + aadDir[i][2] * h)};
    }
    return true;
}
