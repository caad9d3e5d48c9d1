// NiTriTriIntersector: moving triangle pairs by separating axes, with the contact feature
// rules; FindTriangleContact: edge sweeps against the other triangle's plane.
#include "engine/geometry/NiTriTriIntersector.h"

#include <cmath>
#include <utility>

#include "engine/geometry/NiOBBTree.h"

namespace {
constexpr float PARALLEL_EPSILON = 1e-5f;
constexpr float ONE_THIRD = 0.33333334f;
constexpr float NO_TIME = 3.4028235e38f;
// A triangle whose edges are closer to parallel than this (sin² of their angle) has no
// usable barycentric frame.
constexpr float MIN_BARYCENTRIC_DET = 1e-10f;
}  // namespace

NiTriTriIntersector::NiTriTriIntersector(const NiVec3* pkU0, const NiVec3* pkU1,
                                         const NiVec3* pkU2, const NiVec3* pkVelocityA,
                                         const NiVec3* pkV0, const NiVec3* pkV1,
                                         const NiVec3* pkV2, const NiVec3* pkVelocityB)
    : m_apkU{pkU0, pkU1, pkU2},
      m_pkVelocityA(pkVelocityA),
      m_apkV{pkV0, pkV1, pkV2},
      m_pkVelocityB(pkVelocityB) {
    m_kD = *pkV0 - *pkU0;
    m_kW = *pkVelocityB - *pkVelocityA;
    m_kE0 = *pkU1 - *pkU0;
    m_kE1 = *pkU2 - *pkU0;
    m_kF0 = *pkV1 - *pkV0;
    m_kF1 = *pkV2 - *pkV0;
    m_kN = m_kE0.Cross(m_kE1);
    m_kM = m_kF0.Cross(m_kF1);
    m_fNN = m_kN.SqrLength();
    m_fMM = m_kM.SqrLength();
    m_kStartD = m_kD;
    m_kStartW = m_kW;
}

void NiTriTriIntersector::SortThree(const float afIn[3], float afOut[3], int aiOrder[3]) {
    int i0 = 0, i1 = 1, i2 = 2;
    if (afIn[i1] < afIn[i0]) std::swap(i0, i1);
    if (afIn[i2] < afIn[i1]) std::swap(i1, i2);
    if (afIn[i1] < afIn[i0]) std::swap(i0, i1);
    aiOrder[0] = i0;
    aiOrder[1] = i1;
    aiOrder[2] = i2;
    for (int k = 0; k < 3; ++k) afOut[k] = afIn[aiOrder[k]];
}

void NiTriTriIntersector::Project(const NiVec3& kAxis, float afA[3], float afB[3],
                                  float& fSpeed) const {
    afA[0] = 0.0f;
    afA[1] = kAxis.Dot(m_kE0);
    afA[2] = kAxis.Dot(m_kE1);
    afB[0] = kAxis.Dot(m_kD);
    afB[1] = kAxis.Dot(m_kD + m_kF0);
    afB[2] = kAxis.Dot(m_kD + m_kF1);
    fSpeed = kAxis.Dot(m_kW);
}

template <class Visit>
bool NiTriTriIntersector::ForEachAxis(Visit&& kVisit) {
    if (!kVisit(m_kN, AXIS_N)) return false;
    if (!kVisit(m_kM, AXIS_M)) return false;
    const NiVec3 kE[3] = {m_kE0, m_kE1, m_kE1 - m_kE0};
    const NiVec3 kF[3] = {m_kF0, m_kF1, m_kF1 - m_kF0};
    if (m_kN.Cross(m_kM).SqrLength() > PARALLEL_EPSILON) {
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                if (!kVisit(kE[i].Cross(kF[j]), static_cast<uint32_t>(AXIS_E0F0) << (3 * i + j))) {
                    return false;
                }
            }
        }
        return true;
    }
    // Parallel planes: bring the pair to the moment the planes coincide, then the in-plane
    // axes decide without motion.
    const float fNW = m_kN.Dot(m_kW);
    if (std::fabs(fNW) > PARALLEL_EPSILON) {
        m_kD = m_kD - m_kW * (m_kN.Dot(m_kD) / fNW);
        m_kW = NiVec3::Zero;
    }
    for (int j = 0; j < 3; ++j) {
        if (!kVisit(m_kM.Cross(kF[j]), static_cast<uint32_t>(AXIS_MF0) << j)) return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (!kVisit(m_kN.Cross(kE[i]), static_cast<uint32_t>(AXIS_NE0) << i)) return false;
    }
    return true;
}

bool NiTriTriIntersector::IntervalsMeet(const float afA[3], const float afB[3], float fSpeed,
                                        float fStep) {
    const float a0 = std::fmin(afA[0], std::fmin(afA[1], afA[2]));
    const float a1 = std::fmax(afA[0], std::fmax(afA[1], afA[2]));
    const float b0 = std::fmin(afB[0], std::fmin(afB[1], afB[2]));
    const float b1 = std::fmax(afB[0], std::fmax(afB[1], afB[2]));
    if (b0 > a1) return a1 >= b0 + fSpeed * fStep;  // B beyond A
    if (b1 >= a0) return true;                      // overlapping now
    return a0 <= b1 + fSpeed * fStep;               // B below A
}

bool NiTriTriIntersector::Test(float fStep) {
    m_fStep = fStep;
    m_kD = m_kStartD;
    m_kW = m_kStartW;
    return ForEachAxis([&](const NiVec3& kAxis, uint32_t) {
        float afA[3], afB[3], fSpeed;
        Project(kAxis, afA, afB, fSpeed);
        return IntervalsMeet(afA, afB, fSpeed, fStep);
    });
}

bool NiTriTriIntersector::RecordFirstContact(const NiVec3& kAxis, uint32_t uiAxis) {
    float afA[3], afB[3], fSpeed;
    Project(kAxis, afA, afB, fSpeed);
    float a[3], b[3];
    int aiA[3], aiB[3];
    SortThree(afA, a, aiA);
    SortThree(afB, b, aiB);
    float t;
    if (b[0] > a[2]) {
        if (b[0] + fSpeed * m_fStep > a[2]) return false;
        t = (a[2] - b[0]) / fSpeed;
    } else if (b[2] >= a[0]) {
        return true;  // overlapping at time 0
    } else {
        if (b[2] + fSpeed * m_fStep < a[0]) return false;
        t = (a[0] - b[2]) / fSpeed;
    }
    if (t > m_fT) {
        m_fT = t;
        m_uiContactAxis = uiAxis;
        for (int k = 0; k < 3; ++k) {
            m_afA[k] = a[k];
            m_afB[k] = b[k];
            m_aiA[k] = aiA[k];
            m_aiB[k] = aiB[k];
        }
    }
    return true;
}

bool NiTriTriIntersector::Find(float fStep, float& fTime, NiVec3& kPoint, bool bWantNormals,
                               NiVec3& kNormalA, NiVec3& kNormalB) {
    m_fStep = fStep;
    m_fT = 0.0f;
    m_uiContactAxis = AXIS_NONE;
    m_kD = m_kStartD;
    m_kW = m_kStartW;
    if (!ForEachAxis([&](const NiVec3& kAxis, uint32_t uiAxis) {
            return RecordFirstContact(kAxis, uiAxis);
        })) {
        return false;
    }
    ComputeContactPoint();
    fTime = m_fT;
    kPoint = m_kPoint;
    if (bWantNormals) {
        kNormalA = m_kN;
        kNormalA.NormalizeInPlace();
        kNormalB = m_kM;
        kNormalB.NormalizeInPlace();
    }
    return true;
}

// ------------------------------------------------------------------------------ contact point

NiVec3 NiTriTriIntersector::BOffset(int k) const {
    return k == 0 ? NiVec3::Zero : (k == 1 ? m_kF0 : m_kF1);
}

NiVec3 NiTriTriIntersector::BRelative(int k) const {
    return A(0) + m_kD + BOffset(k) + m_kW * m_fT;
}

NiVec3 NiTriTriIntersector::AAtContact(int k) const { return A(k) + *m_pkVelocityA * m_fT; }

NiVec3 NiTriTriIntersector::BAtContact(int k) const { return B(k) + *m_pkVelocityB * m_fT; }

// Edge coordinates α = ((P − X0) × edge1)·n and β = (edge0 × (P − X0))·n are the weights
// of edge0 and edge1 scaled by |n|²; the triangle is α ≥ 0, β ≥ 0, α + β ≤ |n|².
// α is taken as (P − X0) × edge1, not edge1 × (P − X0): that order gives minus the weight,
// negative for every point inside, so no inside point would ever pass the test.
bool NiTriTriIntersector::InsideA(const NiVec3& kP) const {
    const NiVec3 d = kP - A(0);
    const float fAlpha = d.Cross(m_kE1).Dot(m_kN);
    const float fBeta = m_kE0.Cross(d).Dot(m_kN);
    return fAlpha >= 0.0f && fBeta >= 0.0f && fAlpha + fBeta <= m_fNN;
}

bool NiTriTriIntersector::InsideB(const NiVec3& kP) const {
    const NiVec3 d = kP - BRelative(0);
    const float fAlpha = d.Cross(m_kF1).Dot(m_kM);
    const float fBeta = m_kF0.Cross(d).Dot(m_kM);
    return fAlpha >= 0.0f && fBeta >= 0.0f && fAlpha + fBeta <= m_fMM;
}

void NiTriTriIntersector::ComputeContactPoint() {
    if (m_uiContactAxis == AXIS_NONE) {
        // Already touching at time 0: the centroid of the smaller triangle.
        m_kPoint = m_fMM >= m_fNN ? (A(0) + A(1) + A(2)) * ONE_THIRD
                                  : (B(0) + B(1) + B(2)) * ONE_THIRD;
        return;
    }
    enum Feature { VERTEX, EDGE, FACE };
    const float* a = m_afA;
    const float* b = m_afB;
    Feature eA, eB;
    int iA0, iA1, iB0, iB1;  // feature vertices (an edge's two, or a vertex twice)
    if (b[0] > a[2]) {       // B beyond A: A's top meets B's bottom
        eA = a[0] == a[2] ? FACE : (a[1] == a[2] ? EDGE : VERTEX);
        iA0 = eA == VERTEX ? m_aiA[2] : m_aiA[1];
        iA1 = m_aiA[2];
        eB = b[0] == b[2] ? FACE : (b[0] == b[1] ? EDGE : VERTEX);
        iB0 = m_aiB[0];
        iB1 = eB == VERTEX ? m_aiB[0] : m_aiB[1];
    } else {  // B below A: A's bottom meets B's top
        eA = a[0] == a[2] ? FACE : (a[0] == a[1] ? EDGE : VERTEX);
        iA0 = m_aiA[0];
        iA1 = eA == VERTEX ? m_aiA[0] : m_aiA[1];
        eB = b[0] == b[2] ? FACE : (b[1] == b[2] ? EDGE : VERTEX);
        iB0 = eB == VERTEX ? m_aiB[2] : m_aiB[1];
        iB1 = m_aiB[2];
    }
    if (eA == VERTEX) {
        m_kPoint = AAtContact(iA0);
    } else if (eB == VERTEX) {
        m_kPoint = BAtContact(iB0);
    } else if (eA == EDGE && eB == EDGE) {
        m_kPoint = EdgeEdgeContact(iA0, iA1, iB0, iB1);
    } else if (eA == EDGE) {
        m_kPoint = EdgeFaceContact(iA0, iA1);
    } else if (eB == EDGE) {
        m_kPoint = FaceEdgeContact(iB0, iB1);
    } else {
        m_kPoint = FaceFaceContact();
    }
}

NiVec3 NiTriTriIntersector::EdgeEdgeContact(int iP0, int iP1, int iQ0, int iQ1) const {
    const NiVec3 e = A(iP1) - A(iP0);
    const NiVec3 r = BRelative(iQ0) - A(iP0);
    const float fDen = e.Dot(m_kM);
    if (std::fabs(fDen) > PARALLEL_EPSILON) {
        return AAtContact(iP0) + e * (r.Dot(m_kM) / fDen);  // A's edge line meets B's plane
    }
    // A's edge parallel to B's plane: an endpoint of one edge stands for the contact.
    const float v = r.Dot(e);
    const float w = (BRelative(iQ1) - A(iP1)).Dot(e);
    if (v <= w) return v < 0.0f ? AAtContact(iP0) : BAtContact(iQ0);
    return w < 0.0f ? AAtContact(iP0) : BAtContact(iQ1);
}

NiVec3 NiTriTriIntersector::EdgeFaceContact(int iP0, int iP1) const {
    if (InsideB(A(iP0))) return AAtContact(iP0);
    if (InsideB(A(iP1))) return AAtContact(iP1);
    // B's edges from V0 against A's plane. Without any crossing the edge's first endpoint
    // stands for the contact.
    NiVec3 kPoint = AAtContact(iP0);
    const NiVec3 d = A(iP0) - BRelative(0);
    const float l = m_kN.Dot(d);
    for (const NiVec3& kF : {m_kF0, m_kF1}) {
        const float g = m_kN.Dot(kF);
        if ((g > PARALLEL_EPSILON && l >= 0.0f && l <= g) ||
            (g < -PARALLEL_EPSILON && l >= g && l <= 0.0f)) {
            return BAtContact(0) + kF * (l / g);
        }
        if (std::fabs(g) <= PARALLEL_EPSILON && std::fabs(m_kM.Dot(d)) <= PARALLEL_EPSILON) {
            kPoint = BAtContact(0);
        }
    }
    return kPoint;
}

NiVec3 NiTriTriIntersector::FaceEdgeContact(int iQ0, int iQ1) const {
    if (InsideA(BRelative(iQ0))) return BAtContact(iQ0);
    if (InsideA(BRelative(iQ1))) return BAtContact(iQ1);
    NiVec3 kPoint = BAtContact(iQ0);
    const NiVec3 d = BRelative(iQ0) - A(0);
    const float l = m_kM.Dot(d);
    for (const NiVec3& kE : {m_kE0, m_kE1}) {
        const float g = m_kM.Dot(kE);
        if ((g > PARALLEL_EPSILON && l >= 0.0f && l <= g) ||
            (g < -PARALLEL_EPSILON && l >= g && l <= 0.0f)) {
            return AAtContact(0) + kE * (l / g);
        }
        if (std::fabs(g) <= PARALLEL_EPSILON && std::fabs(m_kN.Dot(d)) <= PARALLEL_EPSILON) {
            kPoint = AAtContact(0);
        }
    }
    return kPoint;
}

NiVec3 NiTriTriIntersector::FaceFaceContact() const {
    const NiVec3 kOrigin = AAtContact(0);
    float afAlpha[3], afBeta[3];
    for (int k = 0; k < 3; ++k) {
        const NiVec3 kP = BRelative(k) - A(0);
        afAlpha[k] = kP.Cross(m_kE1).Dot(m_kN);
        afBeta[k] = m_kE0.Cross(kP).Dot(m_kN);
    }
    for (int k = 0; k < 3; ++k) {
        if (afAlpha[k] >= 0.0f && afBeta[k] >= 0.0f && afAlpha[k] + afBeta[k] <= m_fNN) {
            return BAtContact(k);
        }
    }
    // The crossings below divide by |N|²: when it is not above 0 (triangle A without area,
    // or not finite) U0 stands for the contact instead of an inf or NaN point.
    if (!(m_fNN > 0.0f)) return kOrigin;
    // Where the lines of B's edges cross A's edges U0U1 (β = 0) and U0U2 (α = 0).
    auto Crossing = [&](float fP, float fQ, float fDeltaP, float fDeltaQ, float& fC) {
        if (fDeltaQ != 0.0f) {
            fC = fP - fQ * fDeltaP / fDeltaQ;
        } else {
            if (std::fabs(fQ) > PARALLEL_EPSILON) return false;
            fC = fP;
            if ((fDeltaP > 0.0f && fP < 0.0f) || (fDeltaP < 0.0f && fP > m_fNN)) fC = fP + fDeltaP;
        }
        return fC >= 0.0f && fC <= m_fNN;
    };
    const int aiEdge[3][2] = {{0, 1}, {0, 2}, {2, 1}};
    for (const auto& kEdge : aiEdge) {
        const int s = kEdge[0], e = kEdge[1];
        const float fDA = afAlpha[e] - afAlpha[s], fDB = afBeta[e] - afBeta[s];
        float fC;
        if (Crossing(afAlpha[s], afBeta[s], fDA, fDB, fC)) return kOrigin + m_kE0 * (fC / m_fNN);
        if (Crossing(afBeta[s], afAlpha[s], fDB, fDA, fC)) return kOrigin + m_kE1 * (fC / m_fNN);
    }
    return kOrigin;
}

// ------------------------------------------------------------------------------ edge sweeps

bool SweepSegmentAgainstPlane(const NiVec3& kP0, const NiVec3& kP1, const NiVec3& kU, float fStep,
                              const NiVec3& kN, float fK, float& fT0, NiVec3& kQ0, float& fT1,
                              NiVec3& kQ1) {
    const NiVec3 kMove = kU * fStep;
    const float S0 = kN.Dot(kP0) - fK, S1 = kN.Dot(kP1) - fK;
    const float E0 = kN.Dot(kP0 + kMove) - fK, E1 = kN.Dot(kP1 + kMove) - fK;
    float afT[2];
    NiVec3 akQ[2];
    int iCount = 0;
    auto Finish = [&](float fA, const NiVec3& kA, float fB, const NiVec3& kB) {
        if (fB < fA) {
            fT0 = fB, kQ0 = kB, fT1 = fA, kQ1 = kA;
        } else {
            fT0 = fA, kQ0 = kA, fT1 = fB, kQ1 = kB;
        }
        return true;
    };
    auto Add = [&](float fT, const NiVec3& kQ) {
        afT[iCount] = fT;
        akQ[iCount] = kQ;
        return ++iCount == 2;
    };

    if (S0 * S1 <= 0.0f) {  // the segment crosses the plane at time 0
        if (S0 == 0.0f && S1 == 0.0f) return Finish(0.0f, kP0, 0.0f, kP1);
        Add(0.0f, kP0 + (kP1 - kP0) * (S0 / (S0 - S1)));
    }
    const float afS[2] = {S0, S1}, afE[2] = {E0, E1};
    const NiVec3* apkP[2] = {&kP0, &kP1};
    for (int v = 0; v < 2; ++v) {  // each endpoint's path
        if (afS[v] * afE[v] > 0.0f) continue;
        if (afS[v] == 0.0f && afE[v] == 0.0f) {
            return Finish(0.0f, *apkP[v], fStep, *apkP[v] + kMove);
        }
        const float fT = afS[v] * fStep / (afS[v] - afE[v]);
        if (Add(fT, *apkP[v] + kU * fT)) return Finish(afT[0], akQ[0], afT[1], akQ[1]);
    }
    // The end of the step.
    if (E0 * E1 > 0.0f) {
        if (iCount == 0) return false;
        return Finish(afT[0], akQ[0], afT[0], akQ[0]);
    }
    if (E0 == 0.0f && E1 == 0.0f) return Finish(fStep, kP0 + kMove, fStep, kP1 + kMove);
    const float f = E0 / (E0 - E1);
    const NiVec3 kQ = kP0 * (1.0f - f) + kP1 * f + kMove;
    if (iCount == 0) return Finish(fStep, kQ, fStep, kQ);
    return Finish(afT[0], akQ[0], fStep, kQ);
}

bool ComputeBarycentric(const NiVec3& kY0, const NiVec3& kY1, const NiVec3& kY2,
                        const NiVec3& kP, float afWeight[3]) {
    const NiVec3 e0 = kY0 - kY2, e1 = kY1 - kY2, q = kP - kY2;
    const float a = e0.Dot(e0), b = e0.Dot(e1), c = e1.Dot(e1);
    const float fDet = a * c - b * b;
    if (!(fDet > MIN_BARYCENTRIC_DET * a * c) || !(fDet > 0.0f)) return false;
    const float f0 = e0.Dot(q), f1 = e1.Dot(q);
    afWeight[0] = (c * f0 - b * f1) / fDet;
    afWeight[1] = (a * f1 - b * f0) / fDet;
    afWeight[2] = 1.0f - afWeight[0] - afWeight[1];
    return true;
}

int SweepEdgeAgainstTriangle(const NiVec3& kP0, const NiVec3& kP1, const NiVec3& kU, float fStep,
                             const NiVec3 akY[3], const NiVec3& kN, float fK, float& fBestTime,
                             NiVec3& kBestPoint) {
    float fT0, fT1;
    NiVec3 kQ0, kQ1;
    if (!SweepSegmentAgainstPlane(kP0, kP1, kU, fStep, kN, fK, fT0, kQ0, fT1, kQ1)) return 0;
    float afB0[3], afB1[3];
    if (!ComputeBarycentric(akY[0], akY[1], akY[2], kQ0, afB0) ||
        !ComputeBarycentric(akY[0], akY[1], akY[2], kQ1, afB1)) {
        return 0;  // a triangle of no area is never hit
    }
    float fTime;
    NiVec3 kPoint;
    if (afB0[0] >= 0.0f && afB0[1] >= 0.0f && afB0[2] >= 0.0f) {
        fTime = fT0;
        kPoint = kQ0;
    } else {
        // Walk from the first event towards the second until the weight that was
        // negative reaches 0; the other two must be inside there.
        int k = afB0[0] < 0.0f ? 0 : (afB0[1] < 0.0f ? 1 : 2);
        if (afB1[k] < 0.0f) return 0;
        const float fLambda = afB0[k] / (afB0[k] - afB1[k]);
        for (int i = 0; i < 3; ++i) {
            if (i != k && (1.0f - fLambda) * afB0[i] + fLambda * afB1[i] < 0.0f) return 0;
        }
        fTime = (1.0f - fLambda) * fT0 + fLambda * fT1;
        kPoint = kQ0 * (1.0f - fLambda) + kQ1 * fLambda;
    }
    if (fTime < fBestTime) {
        fBestTime = fTime;
        kBestPoint = kPoint;
    }
    return 1;
}

int SweepEdgesAgainstTriangle(const NiVec3 akX[3], const NiVec3& kU, float fStep,
                              const NiVec3 akY[3], float& fBestTime, NiVec3& kBestPoint) {
    const NiVec3 kN = (akY[1] - akY[0]).Cross(akY[2] - akY[0]);
    const float fK = kN.Dot(akY[0]);
    const int aiEdge[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    int iHit = 0;
    for (const auto& kEdge : aiEdge) {
        if (SweepEdgeAgainstTriangle(akX[kEdge[0]], akX[kEdge[1]], kU, fStep, akY, kN, fK,
                                     fBestTime, kBestPoint)) {
            iHit = 1;
        }
    }
    return iHit;
}

int FindTriangleContact(const NiOBBTreeLeaf& kA, const NiOBBTreeLeaf& kB, float& fTime,
                        NiVec3& kPoint) {
    for (int v = 0; v < 3; ++v) {
        if (!kA.m_apkVertex[v] || !kB.m_apkVertex[v]) return 0;
    }
    const NiVec3 akA[3] = {*kA.m_apkVertex[0], *kA.m_apkVertex[1], *kA.m_apkVertex[2]};
    const NiVec3 akB[3] = {*kB.m_apkVertex[0], *kB.m_apkVertex[1], *kB.m_apkVertex[2]};
    const float fStep = kA.m_kBox.TimeStep();
    const NiVec3 kVA = kA.m_kBox.Velocity();
    const NiVec3 kVB = kB.m_kBox.Velocity();

    float fTA = NO_TIME, fTB = NO_TIME;
    NiVec3 kPA, kPB;
    const int iHitA = SweepEdgesAgainstTriangle(akA, kVA - kVB, fStep, akB, fTA, kPA);
    const int iHitB = SweepEdgesAgainstTriangle(akB, kVB - kVA, fStep, akA, fTB, kPB);
    if (!iHitA && !iHitB) return 0;
    // Each sweep holds the other triangle at its start: its motion is added back.
    if (iHitA && (!iHitB || fTA <= fTB)) {
        fTime = fTA;
        kPoint = kPA + kVB * fTA;
    } else {
        fTime = fTB;
        kPoint = kPB + kVA * fTB;
    }
    return 1;
}
