// CCameraProbe: the camera rays.
#include "game/race/CCameraProbe.h"

#include <cmath>

void CCameraProbe::SetRadius(const Frustum& k)
{
    m_fRadius = k.m_fNear * std::sqrt(k.m_fLeft * k.m_fLeft + k.m_fTop * k.m_fTop + 1.0f) * 1.21f;
}

bool CCameraProbe::Cast(const double adStart[3], const double adDir[3], double dLength,
                        double& dHit) const
{
    KitRay kRay;
    kRay.kStart = {static_cast<float>(adStart[0]), static_cast<float>(adStart[1]),
                   static_cast<float>(adStart[2])};
    kRay.kDirection = {static_cast<float>(adDir[0]), static_cast<float>(adDir[1]),
                       static_cast<float>(adDir[2])};
    kRay.fLength = static_cast<float>(dLength);
    m_pkWorld->CastRays(&kRay, 1, {}, m_kIgnored);
    dHit = kRay.fDistance;
    return kRay.bHit;
}

void CCameraProbe::Adjust(double C[3], const double T[3]) const
{
    if (!m_pkWorld)
        return;
    const double r = m_fRadius;
    double v[3] = {C[0] - T[0], C[1] - T[1], C[2] - T[2]};
    const double dLength2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    const double dLength = std::sqrt(dLength2);
    if (!(dLength > 1e-6) || !std::isfinite(dLength))
        return;
    const double n[3] = {v[0] / dLength, v[1] / dLength, v[2] / dLength};
    double h = 0.0;
    if (Cast(T, n, dLength + r, h)) {
        const double s = h - r;
        C[0] = T[0] + n[0] * s;
        C[2] = T[2] + n[2] * s;
        const double a = n[0] * s;
        const double b = n[2] * s;
        const double dRadicand = 0.03125 * dLength2 + (1.0 - 0.03125) * s * s - (a * a + b * b);
        if (dRadicand >= 0.0)
            C[1] = T[1] + std::sqrt(dRadicand);
    }
    // Side check: u = normalize(v × (0, 1, 0)) = normalize(−v.z, 0, v.x).
    double u[3] = {-v[2], 0.0, v[0]};
    const double dU = std::sqrt(u[0] * u[0] + u[2] * u[2]);
    if (!(dU > 1e-9) || !(r > 0.0))
        return;
    u[0] /= dU;
    u[2] /= dU;
    const double w[3] = {-u[0], 0.0, -u[2]};
    double h1 = 0.0;
    if (Cast(C, u, r, h1)) {
        for (int i = 0; i < 3; ++i)
            C[i] += u[i] * (h1 - r);
    } else if (Cast(C, w, r, h1)) {
        for (int i = 0; i < 3; ++i)
            C[i] += w[i] * (h1 - r);
    }
}
