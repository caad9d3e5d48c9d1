// NiOBBox: world update, separating-axis overlap and first contact of two translating
// boxes, contact normal, ray slab test.
#include "engine/geometry/NiOBBox.h"

#include <cmath>
#include <utility>

#include "engine/geometry/NiOBBTree.h"

namespace {
constexpr int AXIS_COUNT = 15;
constexpr float PARALLEL_EDGES = 1e-6f;
constexpr float FLAT_RATIO = 0.0001f;
constexpr float MIN_LENGTH = 1e-6f;
constexpr float RAY_PARALLEL = 1e-7f;
constexpr float RAY_FAR = 3.4e38f;

float Sign(float f) { return f > 0.0f ? 1.0f : (f < 0.0f ? -1.0f : 0.0f); }

// Everything the fifteen axes need, computed once per call: R_ij = A_i·B_j, and the centre
// offset D projected on each axis at the start (D) and at the end of the step (D + V).
struct AxisFrame {
    float R[3][3];
    float DA0[3], DB0[3], DA1[3], DB1[3];
    const float* a;
    const float* b;

    AxisFrame(const NiOBBox& kA, const NiOBBox& kB) : a(kA.m_afExtent), b(kB.m_afExtent) {
        const NiVec3 kD = kB.m_kCenter - kA.m_kCenter;
        const NiVec3 kV = (kB.Velocity() - kA.Velocity()) * kA.TimeStep();
        const NiVec3 kD1 = kD + kV;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) R[i][j] = kA.m_akAxis[i].Dot(kB.m_akAxis[j]);
            DA0[i] = kD.Dot(kA.m_akAxis[i]);
            DA1[i] = kD1.Dot(kA.m_akAxis[i]);
            DB0[i] = kD.Dot(kB.m_akAxis[i]);
            DB1[i] = kD1.Dot(kB.m_akAxis[i]);
        }
    }

    // Axis numbers 1-15 in the order of the tests: A's faces, B's faces, then the nine
    // edge pairs A_i × B_j (unnormalised; d and r carry the same scale).
    void Values(int iAxis, float& d0, float& d1, float& r) const {
        if (iAxis <= 3) {
            const int i = iAxis - 1;
            d0 = DA0[i];
            d1 = DA1[i];
            r = std::fabs(a[i]);
            for (int j = 0; j < 3; ++j) r += std::fabs(b[j] * R[i][j]);
        } else if (iAxis <= 6) {
            const int j = iAxis - 4;
            d0 = DB0[j];
            d1 = DB1[j];
            r = std::fabs(b[j]);
            for (int i = 0; i < 3; ++i) r += std::fabs(a[i] * R[i][j]);
        } else {
            const int i = (iAxis - 7) / 3, j = (iAxis - 7) % 3;
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            d0 = DA0[i2] * R[i1][j] - DA0[i1] * R[i2][j];
            d1 = DA1[i2] * R[i1][j] - DA1[i1] * R[i2][j];
            r = std::fabs(a[i1] * R[i2][j]) + std::fabs(a[i2] * R[i1][j]) +
                std::fabs(b[j1] * R[i][j2]) + std::fabs(b[j2] * R[i][j1]);
        }
    }
};
}  // namespace

float NiOBBox::TimeStep() const { return m_pkTree ? m_pkTree->m_fTimeStep : 0.0f; }

NiVec3 NiOBBox::Velocity() const { return m_pkTree ? m_pkTree->m_kWorldVelocity : NiVec3::Zero; }

void NiOBBox::UpdateWorld(const NiMat3& kRotate, const NiVec3& kTranslate, float fScale) {
    m_kCenter = kRotate.TimesVector(m_kModelCenter) * fScale + kTranslate;
    for (int k = 0; k < 3; ++k) {
        m_akAxis[k] = kRotate.TimesVector(m_akModelAxis[k]);
        m_afExtent[k] = fScale * m_afModelExtent[k];
    }
}

int NiOBBox::TestOverlap(const NiOBBox& kOther) const {
    const AxisFrame kFrame(*this, kOther);
    for (int iAxis = 1; iAxis <= AXIS_COUNT; ++iAxis) {
        float d0, d1, r;
        kFrame.Values(iAxis, d0, d1, r);
        if ((d0 > r && d1 > r) || (d0 < -r && d1 < -r)) return 0;
    }
    return 1;
}

int NiOBBox::FindContact(const NiOBBox& kOther, float& fTime, NiVec3& kPoint) const {
    int iAxis = 0, iSide = 0;
    return FindContactAxis(kOther, fTime, kPoint, iAxis, iSide);
}

int NiOBBox::FindContactAxis(const NiOBBox& kOther, float& fTime, NiVec3& kPoint, int& iAxis,
                             int& iSide) const {
    const AxisFrame kFrame(*this, kOther);
    const float fStep = TimeStep();
    float fT = 0.0f;
    int k = 0;
    float s = 0.0f;
    for (int iCandidate = 1; iCandidate <= AXIS_COUNT; ++iCandidate) {
        float d0, d1, r;
        kFrame.Values(iCandidate, d0, d1, r);
        float t;
        float fSide;
        if (d0 > r) {
            if (d1 > r) return 0;
            t = fStep * (r - d0) / (d1 - d0);
            fSide = 1.0f;
        } else if (d0 < -r) {
            if (d1 < -r) return 0;
            t = fStep * (-r - d0) / (d1 - d0);
            fSide = -1.0f;
        } else {
            continue;  // already overlapping along this axis
        }
        if (t > fT) {
            fT = t;
            k = iCandidate;
            s = fSide;
        }
    }
    fTime = fT;
    iAxis = k;
    iSide = static_cast<int>(s);
    if (k == 0) return 1;

    const float(&R)[3][3] = kFrame.R;
    const float* a = m_afExtent;
    const float* b = kOther.m_afExtent;
    const NiVec3 kCA = m_kCenter + Velocity() * fT;
    const NiVec3 kCB = kOther.m_kCenter + kOther.Velocity() * fT;
    if (k <= 3) {
        // A face of this box: the vertex of the other box nearest to it.
        const int i = k - 1;
        NiVec3 kP = kCB;
        for (int j = 0; j < 3; ++j) kP += kOther.m_akAxis[j] * (-s * Sign(R[i][j]) * b[j]);
        kPoint = kP;
    } else if (k <= 6) {
        // A face of the other box: the vertex of this box nearest to it.
        const int j = k - 4;
        NiVec3 kP = kCA;
        for (int i = 0; i < 3; ++i) kP += m_akAxis[i] * (s * Sign(R[i][j]) * a[i]);
        kPoint = kP;
    } else {
        // Edge against edge: the point of this box's edge line nearest to the other's.
        const int i = (k - 7) / 3, j = (k - 7) % 3;
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
        const NiVec3 kPA = kCA + m_akAxis[i1] * (-s * Sign(R[i2][j]) * a[i1]) +
                           m_akAxis[i2] * (s * Sign(R[i1][j]) * a[i2]);
        const NiVec3 kPB = kCB + kOther.m_akAxis[j1] * (-s * Sign(R[i][j2]) * b[j1]) +
                           kOther.m_akAxis[j2] * (s * Sign(R[i][j1]) * b[j2]);
        const NiVec3 kW = kPB - kPA;
        const float c = R[i][j];
        const float fDen = 1.0f - c * c;
        float fLambda = 0.0f;
        if (std::fabs(fDen) > PARALLEL_EDGES) {
            fLambda = (kW.Dot(m_akAxis[i]) - c * kW.Dot(kOther.m_akAxis[j])) / fDen;
        }
        kPoint = kPA + m_akAxis[i] * fLambda;
    }
    return 1;
}

void NiOBBox::ComputeNormal(const NiVec3& kPoint, NiVec3& kNormal) const {
    const float* e = m_afExtent;
    const float n = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    if (n <= MIN_LENGTH || e[0] / n <= FLAT_RATIO) {
        kNormal = m_akAxis[0];
        return;
    }
    if (e[1] / n <= FLAT_RATIO) {
        kNormal = m_akAxis[1];
        return;
    }
    if (e[2] / n <= FLAT_RATIO) {
        kNormal = m_akAxis[2];
        return;
    }
    const NiVec3 kQ = kPoint - m_kCenter;
    NiVec3 kN = NiVec3::Zero;
    for (int k = 0; k < 3; ++k) kN += m_akAxis[k] * (kQ.Dot(m_akAxis[k]) / (e[k] * e[k]));
    kN.NormalizeInPlace();
    kNormal = kN;
}

bool NiOBBox::TestRay(const NiVec3& kOrigin, const NiVec3& kDirection) const {
    float fMin = -RAY_FAR, fMax = RAY_FAR;
    const NiVec3 kO = m_kCenter - kOrigin;
    for (int k = 0; k < 3; ++k) {
        const float h = std::fabs(m_afExtent[k]);
        const float e = m_akAxis[k].Dot(kO);
        const float f = m_akAxis[k].Dot(kDirection);
        if (std::fabs(f) > RAY_PARALLEL) {
            float t1 = (e + h) / f, t2 = (e - h) / f;
            if (t1 > t2) std::swap(t1, t2);
            if (t1 > fMin) fMin = t1;
            if (t2 < fMax) fMax = t2;
            if (fMin > fMax || fMax < 0.0f) return false;
        } else if (std::fabs(e) > h) {
            return false;
        }
    }
    return true;
}
