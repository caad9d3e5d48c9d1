// NiBezierCylinder: ruled surface evaluation, uniform tessellation, record, copy.
#include "engine/surface/NiBezierCylinder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiBezierCylinder, NiBezierPatch)
NI_IMPLEMENT_CONCRETE_LOADER(NiBezierCylinder)

namespace {
constexpr float MIN_NORMAL_LENGTH = 0.000001f;
}

uint32_t NiBezierCylinder::ExpectedCtrlPoints() const {
    return GetDegree() == 0 || GetDegree() > MAX_DEGREE ? 0 : 2 * (GetDegree() + 1);
}

bool NiBezierCylinder::AcceptsShape(NiStream& kStream) const {
    if (GetDegree() >= 1 && GetDegree() <= MAX_DEGREE) return true;
    char acText[96];
    std::snprintf(acText, sizeof(acText), "NiBezierCylinder curve degree %u outside 1..%u", GetDegree(),
                  MAX_DEGREE);
    kStream.Fail(NI_STREAM_BAD_VALUE, acText);
    return false;
}

uint8_t NiBezierCylinder::GetMaxTessellationLevel() const {
    return static_cast<uint8_t>(std::trunc(15.0 - std::log2(3.0 * (m_ucStations + 1.0))));
}

void NiBezierCylinder::DeriveArrays() {
    // Rows of binomial coefficients, row by row up to n; rows n - 2 and n are kept.
    const uint32_t n = GetDegree();
    std::vector<float> kRow = {1.0f};
    m_kBinomial2.clear();
    for (uint32_t r = 1; r <= n; ++r) {
        if (r + 1 == n) m_kBinomial2 = kRow;
        std::vector<float> kNext(r + 1, 1.0f);
        for (uint32_t i = 1; i < r; ++i) kNext[i] = kRow[i - 1] + kRow[i];
        kRow = std::move(kNext);
    }
    m_kBinomial = kRow;
    // The power work arrays, entry 0 = 1.
    m_kPowT.assign(n + 1, 0.0f);
    m_kPowOneMinusT.assign(n + 1, 0.0f);
    m_kPowT[0] = m_kPowOneMinusT[0] = 1.0f;
}

void NiBezierCylinder::EvaluateBasis(float fU, float) {
    const uint32_t n = GetDegree();
    if (m_kBinomial.size() != n + 1) DeriveArrays();
    const float t = fU, s = 1.0f - fU;
    // Powers t^i and s^i built up from entry 0 = 1.
    for (uint32_t i = 1; i <= n; ++i) {
        m_kPowT[i] = m_kPowT[i - 1] * t;
        m_kPowOneMinusT[i] = m_kPowOneMinusT[i - 1] * s;
    }
    for (uint32_t i = 0; i <= n; ++i) m_kBasis[i] = m_kBinomial[i] * m_kPowT[i] * m_kPowOneMinusT[n - i];
    if (!WantsNormals()) return;
    const float fN = static_cast<float>(n);
    m_kBasisDu[0] = -fN * m_kPowOneMinusT[n - 1];
    m_kBasisDu[n] = fN * m_kPowT[n - 1];
    for (uint32_t j = 1; j < n; ++j) {
        m_kBasisDu[j] = (float(j) * s - float(n - j) * t) * m_kPowT[j - 1] * m_kPowOneMinusT[n - j - 1] *
                        m_kBinomial[j];
    }
}

uint16_t NiBezierCylinder::EvaluatePoint(float fU, float fV) {
    EvaluateBasis(fU, fV);
    const uint32_t n = GetDegree();
    NiVec3 kA, kB;
    for (uint32_t i = 0; i <= n; ++i) {
        kA += m_pCtrlPoint[Place(i)] * m_kBasis[i];
        kB += m_pCtrlPoint[Place(n + 1 + i)] * m_kBasis[i];
    }
    if (HasOutputNormal()) {
        // Along the curves: the first curve's derivative; across: the rulings.
        NiVec3 kDu, kDv;
        for (uint32_t i = 0; i <= n; ++i) {
            kDu += m_pCtrlPoint[Place(i)] * m_kBasisDu[i];
            kDv += (m_pCtrlPoint[Place(n + 1 + i)] - m_pCtrlPoint[Place(i)]) * m_kBasis[i];
        }
        NiVec3 kNormal = kDu.Cross(kDv);
        const float fLength = kNormal.Length();
        m_kTessNormals.Append(fLength > MIN_NORMAL_LENGTH ? kNormal / fLength : NiVec3());
    }
    if (HasOutputTexture()) {
        EnsureTextureRoom();
        for (uint32_t j = 0; j < m_usTexSets; ++j) {
            NiVec2 kTa, kTb;
            for (uint32_t i = 0; i <= n; ++i) {
                kTa = kTa + m_pCtrlTexture[j * m_usTexStride + Place(i)] * m_kBasis[i];
                kTb = kTb + m_pCtrlTexture[j * m_usTexStride + Place(n + 1 + i)] * m_kBasis[i];
            }
            PutTexture(j, kTa * (1.0f - fV) + kTb * fV);
        }
        ++m_uiTexUsed;
    }
    if (HasOutputColor()) {
        NiRgba kCa(0, 0, 0, 0), kCb(0, 0, 0, 0);
        for (uint32_t i = 0; i <= n; ++i) {
            kCa = kCa + m_pCtrlColor[Place(i)] * m_kBasis[i];
            kCb = kCb + m_pCtrlColor[Place(n + 1 + i)] * m_kBasis[i];
        }
        m_kTessColors.Append(kCa * (1.0f - fV) + kCb * fV);
    }
    return static_cast<uint16_t>(m_kTessPoints.Append(kA * (1.0f - fV) + kB * fV));
}

void NiBezierCylinder::TessellateUniform(uint8_t ucLevel) {
    const uint32_t c = 1u << ucLevel;
    const uint32_t uiRows = m_ucStations + 2u;
    AllocateTessBuffers(uiRows * (c + 1), 2 * c * (uiRows - 1));
    // Texture sets of the mesh's arrays may be laid out with a stride; own ones are one set.
    if (m_kBasis.size() < m_usCtrlPoints) m_kBasis.resize(m_usCtrlPoints);
    for (uint32_t a = 0; a < uiRows; ++a) {
        const float fV = static_cast<float>(a) / static_cast<float>(uiRows - 1);
        for (uint32_t i = 0; i <= c; ++i) EvaluatePoint(static_cast<float>(i) / c, fV);
    }
    for (uint32_t r = 0; r + 1 < uiRows; ++r) {
        for (uint32_t i = 0; i < c; ++i) {
            const uint16_t a = static_cast<uint16_t>(r * (c + 1) + i);
            const uint16_t b = static_cast<uint16_t>(a + c + 1);
            AddTriangle(a, a + 1, b);
            AddTriangle(a + 1, b + 1, b);
        }
    }
}

void NiBezierCylinder::ReadFromStream(NiStream& kStream) {
    NiBezierPatch::ReadFromStream(kStream);
    kStream.ReadUInt8(m_ucStations);
    if (kStream.HasFailed()) return;
    m_ucLevel = std::min(m_ucLevel, GetMaxTessellationLevel());
    DeriveArrays();
    Tessellate(m_ucLevel);
}

void NiBezierCylinder::WriteToStream(NiStream& kStream) const {
    NiBezierPatch::WriteToStream(kStream);
    kStream.WriteUInt8(m_ucStations);
}

bool NiBezierCylinder::IsEqualTo(const NiObject* pkOther) const {
    if (!NiBezierPatch::IsEqualTo(pkOther)) return false;
    const auto* pkC = NiCastTo<NiBezierCylinder>(pkOther);
    return pkC && m_ucStations == pkC->m_ucStations;
}

NiObject* NiBezierCylinder::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    auto* pkCopy = new NiBezierCylinder;
    pkCopy->m_ucStations = m_ucStations;
    CopyMembers(pkCopy);
    pkCopy->DeriveArrays();
    pkCopy->Tessellate(pkCopy->m_ucLevel);
    return pkCopy;
}

// ------------------------------------------------------------------------ adaptive

uint16_t NiBezierCylinder::GridVertex(uint32_t uiEntry, float fU, float fV) {
    WorkEntry& rkEntry = WorkBuffer()[uiEntry];
    if (rkEntry.usStamp == CurrentStamp() && rkEntry.usVertex != NOT_SPLIT) return rkEntry.usVertex;
    rkEntry.usVertex = EvaluatePoint(fU, fV);
    rkEntry.usStamp = CurrentStamp();
    return rkEntry.usVertex;
}

void NiBezierCylinder::TessellateAdaptive(uint8_t ucLevel) {
    const uint32_t c = 1u << ucLevel;
    const uint32_t uiRows = RowCount();
    AllocateTessBuffers(uiRows * (c + 1), 2 * c * (uiRows - 1));
    const uint32_t R = RowLength();
    AdvanceStamp();
    for (uint32_t i = 0; i < 2 * uiRows; ++i) {
        const uint32_t j = i / 2;
        GridVertex(R * j + ((i & 1) ? R - 1 : 0), (i & 1) ? 1.0f : 0.0f,
                   float(j) / float(uiRows - 1));
    }
    SubdivideSpan(0, ucLevel, 0);
}

bool NiBezierCylinder::NeedsSubdivision(uint32_t u0, uint32_t j, uint32_t u1) {
    const uint32_t R = RowLength();
    const uint32_t k = (u0 + u1) / 2;
    if (WorkBuffer()[R * j + k].usStamp == CurrentStamp()) return true;
    const uint32_t n = GetDegree();
    const float t = float(k) / float(R - 1);
    const float s = float(j) / float(RowCount() - 1);
    NiVec3 kSecond;
    if (n >= 2) {
        // Second derivative of the row's curve: Bernstein weights of degree n - 2 over the
        // second differences of both curves.
        if (m_kBinomial2.size() != n - 1) DeriveArrays();
        const std::vector<float>& kBinomial2 = m_kBinomial2;
        NiVec3 kA, kB;
        for (uint32_t i = 0; i + 2 <= n; ++i) {
            const float b = kBinomial2[i] * std::pow(t, float(i)) * std::pow(1.0f - t, float(n - 2 - i));
            kA += (m_pCtrlPoint[Place(i + 2)] - m_pCtrlPoint[Place(i + 1)] * 2.0f + m_pCtrlPoint[Place(i)]) * b;
            kB += (m_pCtrlPoint[Place(n + 1 + i + 2)] - m_pCtrlPoint[Place(n + 1 + i + 1)] * 2.0f +
                   m_pCtrlPoint[Place(n + 1 + i)]) * b;
        }
        kSecond = (kA * (1.0f - s) + kB * s) * float(n * (n - 1));
    }
    const NiVec3 kChord = m_kTessPoints[WorkBuffer()[R * j + u1].usVertex] -
                          m_kTessPoints[WorkBuffer()[R * j + u0].usVertex];
    const float w = float(u1 - u0) / float(R - 1);
    if (w * w * w * w * kSecond.SqrLength() > m_fFlatnessTol * kChord.SqrLength()) {
        GridVertex(R * j + k, t, s);
        return true;
    }
    return false;
}

void NiBezierCylinder::SubdivideSpan(uint8_t ucDepth, uint8_t ucLevel, uint32_t uiColumn) {
    const uint8_t ucMax = GetMaxTessellationLevel();
    const uint32_t R = RowLength();
    const uint32_t uiRows = RowCount();
    const uint32_t w = 1u << (ucMax - ucDepth);
    const uint32_t uiMid = uiColumn + w / 2, uiEnd = uiColumn + w;
    auto Split = [&]() {
        SubdivideSpan(uint8_t(ucDepth + 1), ucLevel, uiColumn);
        SubdivideSpan(uint8_t(ucDepth + 1), ucLevel, uiMid);
    };
    uint32_t d = 0, p = uiRows - 1;
    if (ucDepth < ucLevel) {
        for (uint32_t j = 0; j < uiRows; ++j) {
            GridVertex(R * j + uiMid, float(uiMid) / float(R - 1), float(j) / float(uiRows - 1));
        }
        Split();
        return;
    }
    if (ucDepth < ucMax) {
        d = 0;
        while (d < uiRows && NeedsSubdivision(uiColumn, d, uiEnd)) ++d;
        if (d == uiRows) {
            Split();
            return;
        }
        p = uiRows - 1;
        while (p > d && NeedsSubdivision(uiColumn, p, uiEnd)) --p;
    }
    // Rows below d and above p have their midpoint; rows d..p have none.
    auto HasMid = [&](uint32_t j) { return ucDepth < ucMax && (j < d || j > p); };
    auto S = [&](uint32_t j) { return WorkBuffer()[R * j + uiColumn].usVertex; };
    auto M = [&](uint32_t j) { return WorkBuffer()[R * j + uiMid].usVertex; };
    auto E = [&](uint32_t j) { return WorkBuffer()[R * j + uiEnd].usVertex; };
    for (uint32_t r = 0; r + 1 < uiRows; ++r) {
        const bool bLow = HasMid(r), bHigh = HasMid(r + 1), bOdd = (r & 1) != 0;
        if (bLow && bHigh) {
            if (bOdd) {
                AddTriangle(S(r), M(r), S(r + 1));
                AddTriangle(M(r + 1), S(r + 1), M(r));
                AddTriangle(M(r + 1), M(r), E(r + 1));
                AddTriangle(E(r), E(r + 1), M(r));
            } else {
                AddTriangle(S(r + 1), S(r), M(r + 1));
                AddTriangle(M(r), M(r + 1), S(r));
                AddTriangle(M(r), E(r), M(r + 1));
                AddTriangle(E(r + 1), M(r + 1), E(r));
            }
        } else if (bLow) {
            AddTriangle(S(r), M(r), S(r + 1));
            AddTriangle(E(r + 1), S(r + 1), M(r));
            AddTriangle(E(r), E(r + 1), M(r));
        } else if (bHigh) {
            AddTriangle(S(r + 1), S(r), M(r + 1));
            AddTriangle(E(r), M(r + 1), S(r));
            AddTriangle(E(r + 1), M(r + 1), E(r));
        } else if (bOdd) {
            AddTriangle(S(r), E(r), S(r + 1));
            AddTriangle(E(r + 1), S(r + 1), E(r));
        } else {
            AddTriangle(S(r + 1), S(r), E(r + 1));
            AddTriangle(E(r), E(r + 1), S(r));
        }
    }
}
