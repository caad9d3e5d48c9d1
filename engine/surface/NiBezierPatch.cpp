// NiBezierPatch: control data, kernels, uniform tessellation hand-over; record.
#include "engine/surface/NiBezierPatch.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>
#include <cmath>
#include <cstring>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/geometry/NiPickQuery.h"
#include "engine/geometry/NiTriBasedGeom.h"
#include "engine/render/NiCamera.h"
#include "engine/render/NiRender.h"

NI_IMPLEMENT_CLASS(NiBezierPatch, NiAVObject)
NI_IMPLEMENT_ABSTRACT_LOADER(NiBezierPatch)

namespace {

constexpr float MIN_NORMAL_LENGTH = 0.000001f;

// One vertex of the attributes in MASK: one weight pass over the control points.
template <uint16_t MASK>
uint16_t EvaluateKernel(NiBezierPatch& p) {
    const uint16_t n = p.m_usCtrlPoints;
    const float* pfB = p.m_kBasis.data();
    auto Place = [&](uint32_t i) -> uint32_t {
        if constexpr ((MASK & NiBezierPatch::KERNEL_INDEXED) != 0) return p.m_kCtrlIndex[i];
        else return i;
    };
    NiVec3 kPos;
    for (uint32_t i = 0; i < n; ++i) kPos += p.m_pCtrlPoint[Place(i)] * pfB[i];
    if constexpr ((MASK & NiBezierPatch::KERNEL_NORMAL) != 0) {
        NiVec3 kDu, kDv;
        for (uint32_t i = 0; i < n; ++i) {
            kDu += p.m_pCtrlPoint[Place(i)] * p.m_kBasisDu[i];
            kDv += p.m_pCtrlPoint[Place(i)] * p.m_kBasisDv[i];
        }
        NiVec3 kNormal = kDu.Cross(kDv);
        const float fLength = kNormal.Length();
        kNormal = fLength > MIN_NORMAL_LENGTH ? kNormal / fLength : NiVec3();
        p.m_kTessNormals.Append(kNormal);
    }
    if constexpr ((MASK & NiBezierPatch::KERNEL_TEXTURE) != 0) {
        p.EnsureTextureRoom();
        for (uint32_t j = 0; j < p.m_usTexSets; ++j) {
            NiVec2 kTex;
            for (uint32_t i = 0; i < n; ++i) {
                kTex = kTex + p.m_pCtrlTexture[j * p.m_usTexStride + Place(i)] * pfB[i];
            }
            p.m_kTessTexture[j * p.m_uiTexCapacity + p.m_uiTexUsed] = kTex;
        }
        ++p.m_uiTexUsed;
    }
    if constexpr ((MASK & NiBezierPatch::KERNEL_COLOR) != 0) {
        NiRgba kColor(0, 0, 0, 0);
        for (uint32_t i = 0; i < n; ++i) kColor = kColor + p.m_pCtrlColor[Place(i)] * pfB[i];
        p.m_kTessColors.Append(kColor);
    }
    return static_cast<uint16_t>(p.m_kTessPoints.Append(kPos));
}

template <uint16_t... MASKS>
constexpr auto MakeKernelTable(std::integer_sequence<uint16_t, MASKS...>) {
    return std::array<NiBezierPatch::Kernel, sizeof...(MASKS)>{&EvaluateKernel<MASKS>...};
}
constexpr auto KERNELS = MakeKernelTable(std::make_integer_sequence<uint16_t, 16>());

}  // namespace

NiBezierPatch::NiBezierPatch() { SetFlagBit(NORMALS_BIT, false); }

NiBezierPatch::~NiBezierPatch() {
    if (AdaptiveOwner() == this) AdaptiveOwner() = nullptr;
    // The data only refers to the output arrays: they are taken back so that it never frees
    // them. Mend: its triangle and active counts go to 0 with them; left as they were, data
    // still held elsewhere would name vertices and triangles past the arrays it has.
    if (m_spTriData) {
        m_spTriData->m_usTriangles = 0;
        m_spTriData->SetTriangleList(nullptr);
        m_spTriData->SetArrays(0, nullptr, nullptr, nullptr, nullptr);
        m_spTriData->m_usActiveVertices = 0;
        m_spTriData->m_usActiveTriangles = 0;
    }
}

void NiBezierPatch::SetFlagBit(uint16_t usBit, bool bOn) {
    if (bOn) m_usFlags = static_cast<uint16_t>(m_usFlags | (1u << usBit));
    else m_usFlags = static_cast<uint16_t>(m_usFlags & ~(1u << usBit));
}

void NiBezierPatch::AllocateWeights() {
    m_kBasis.assign(m_usCtrlPoints, 0.0f);
    m_kBasisDu.assign(m_usCtrlPoints, 0.0f);
    m_kBasisDv.assign(m_usCtrlPoints, 0.0f);
}

void NiBezierPatch::SetOwnControlPoints(uint16_t usCount, const NiVec3* pkPoints,
                                        const NiVec2* pkTexture, const NiRgba* pkColors) {
    m_kCtrlIndex.clear();
    m_usCtrlPoints = usCount;
    m_kOwnPoints.assign(pkPoints, pkPoints + usCount);
    m_kOwnTexture.clear();
    m_kOwnColors.clear();
    if (pkTexture) m_kOwnTexture.assign(pkTexture, pkTexture + usCount);
    if (pkColors) m_kOwnColors.assign(pkColors, pkColors + usCount);
    m_pCtrlPoint = m_kOwnPoints.data();
    m_pCtrlTexture = pkTexture ? m_kOwnTexture.data() : nullptr;
    m_pCtrlColor = pkColors ? m_kOwnColors.data() : nullptr;
    if (pkTexture) m_usTexSets = 1;
    AllocateWeights();
}

void NiBezierPatch::SetControlIndices(uint16_t usCount, const uint16_t* pusIndices) {
    m_kOwnPoints.clear();
    m_kOwnTexture.clear();
    m_kOwnColors.clear();
    m_pCtrlPoint = nullptr;
    m_pCtrlTexture = nullptr;
    m_pCtrlColor = nullptr;
    m_usCtrlPoints = usCount;
    m_kCtrlIndex.assign(pusIndices, pusIndices + usCount);
    AllocateWeights();
}

void NiBezierPatch::SetControlArrays(NiVec3* pkPoints, NiVec2* pkTexture, NiRgba* pkColors) {
    // Mend: a standalone patch under a mesh keeps its own arrays: read by position, the
    // mesh's could be shorter than its N.
    if (!IsIndexed()) return;
    m_pCtrlPoint = pkPoints;
    m_pCtrlTexture = pkTexture;
    m_pCtrlColor = pkColors;
}

void NiBezierPatch::SetAdaptive(bool bOn) {
    if (IsAdaptive() == bOn) return;
    SetFlagBit(ADAPTIVE_BIT, bOn);
    if (m_pCtrlPoint) Tessellate(m_ucLevel);
}

void NiBezierPatch::SetTessellationLevel(uint8_t ucLevel) {
    if (ucLevel == m_ucLevel || ucLevel > GetMaxTessellationLevel()) return;
    Tessellate(ucLevel);
    m_ucLevel = ucLevel;
}

void NiBezierPatch::Tessellate(uint8_t ucLevel) {
    // Nothing to evaluate until the control data is bound, and never beyond the grid.
    if (!m_pCtrlPoint || m_usCtrlPoints == 0 || m_usCtrlPoints != ExpectedCtrlPoints()) return;
    const uint8_t ucClamped = std::min(ucLevel, GetMaxTessellationLevel());
    if (IsAdaptive()) TessellateAdaptive(ucClamped);
    else TessellateUniform(ucClamped);
    m_kModelBound.ComputeFromPoints(static_cast<int>(m_kTessPoints.size()), m_kTessPoints.begin());
    HandOver();
}

bool NiBezierPatch::AcceptsShape(NiStream&) const { return true; }

bool NiBezierPatch::QueryNeighbourEdge(uint16_t, uint16_t, uint8_t, uint8_t, uint8_t, int16_t) {
    return false;
}

NiVec3 NiBezierPatch::SurfacePoint(float fU, float fV) {
    EvaluateBasis(fU, fV);
    NiVec3 kPos;
    for (uint32_t i = 0; i < m_usCtrlPoints; ++i) {
        kPos += m_pCtrlPoint[IsIndexed() ? m_kCtrlIndex[i] : i] * m_kBasis[i];
    }
    return kPos;
}

void NiBezierPatch::EnsureTextureRoom() {
    if (m_uiTexUsed < m_uiTexCapacity) return;
    // Sets lie one after the other: a larger capacity moves every set.
    const uint32_t uiNew = std::max<uint32_t>(m_uiTexUsed * 2, 1);
    std::vector<NiVec2> kMoved(size_t(m_usTexSets) * uiNew);
    for (uint32_t j = 0; j < m_usTexSets; ++j) {
        std::copy_n(m_kTessTexture.begin() + j * m_uiTexCapacity, m_uiTexUsed, kMoved.begin() + j * uiNew);
    }
    m_kTessTexture = std::move(kMoved);
    m_uiTexCapacity = uiNew;
}

bool NiBezierPatch::IsLargeOnScreen(const NiVec3& kModel0, const NiVec3& kModel1) const {
    NiCamera* pkCamera = m_pCamera;
    NiRender* pkRender = pkCamera ? pkCamera->GetRenderer() : nullptr;
    if (!pkRender) return false;
    float afX[2], afY[2], afW[2];
    bool bInside = false;
    const NiVec3 akModel[2] = {kModel0, kModel1};
    for (int i = 0; i < 2; ++i) {
        const NiVec3 kWorld = (m_worldRotate * akModel[i]) * m_worldScale + m_worldTranslate;
        afX[i] = pkCamera->ClipCoordinate(NiCamera::CLIP_X, kWorld);
        afY[i] = pkCamera->ClipCoordinate(NiCamera::CLIP_Y, kWorld);
        afW[i] = pkCamera->ClipCoordinate(NiCamera::CLIP_W, kWorld);
        bInside |= -afW[i] <= afX[i] && afX[i] <= afW[i] && -afW[i] <= afY[i] && afY[i] <= afW[i];
    }
    if (!bInside) return false;
    const NiViewport& kPort = pkCamera->GetViewport();
    const float fDx = std::fabs(float(pkRender->GetScreenWidth()) * (kPort.m_fRight - kPort.m_fLeft) *
                                (afX[1] - afX[0]));
    const float fDy = std::fabs(float(pkRender->GetScreenHeight()) * (kPort.m_fTop - kPort.m_fBottom) *
                                (afY[0] - afY[1]));
    const float fLimit = (afW[0] + afW[1]) * m_fPixelTol;
    return fDx > fLimit || fDy > fLimit;
}

NiBezierPatch::WorkEntry* NiBezierPatch::WorkBuffer() {
    static std::vector<WorkEntry> s_kBuffer(WORK_ENTRIES);
    return s_kBuffer.data();
}

namespace {
uint16_t g_usStamp = 1;
NiBezierPatch* g_pkAdaptiveOwner = nullptr;
}  // namespace

uint16_t NiBezierPatch::CurrentStamp() { return g_usStamp; }

uint16_t NiBezierPatch::AdvanceStamp() {
    // Mend: after 65,535 passes the stamp comes round to a value of an entry written that
    // many passes ago and not since, which would count as current and hand out a vertex
    // number of that old pass. The buffer is cleared when the stamp wraps (stamp 0, which
    // no pass uses, then marks every entry stale).
    if (++g_usStamp == 0) {
        std::fill_n(WorkBuffer(), WORK_ENTRIES, WorkEntry{});
        g_usStamp = 1;
    }
    return g_usStamp;
}

NiBezierPatch*& NiBezierPatch::AdaptiveOwner() { return g_pkAdaptiveOwner; }

uint16_t NiBezierPatch::EvaluatePoint(float fU, float fV) {
    EvaluateBasis(fU, fV);
    return m_pfnKernel(*this);
}

void NiBezierPatch::AllocateTessBuffers(uint32_t uiVerts, uint32_t uiTris) {
    m_kTessPoints.Create(uiVerts);
    m_kTessNormals.Release();
    m_kTessColors.Release();
    m_kTessTexture.clear();
    m_uiTexCapacity = m_kTessPoints.Capacity();
    m_uiTexUsed = 0;
    m_usKernelMask = 0;
    if (m_pCtrlTexture && m_usTexSets > 0) {
        m_usKernelMask |= KERNEL_TEXTURE;
        m_kTessTexture.assign(size_t(m_usTexSets) * m_uiTexCapacity, NiVec2());
    }
    if (m_pCtrlColor) {
        m_usKernelMask |= KERNEL_COLOR;
        m_kTessColors.Create(uiVerts);
    }
    if (WantsNormals()) {
        m_usKernelMask |= KERNEL_NORMAL;
        m_kTessNormals.Create(uiVerts);
    }
    if (IsIndexed()) m_usKernelMask |= KERNEL_INDEXED;
    m_pfnKernel = KERNELS[m_usKernelMask];
    m_kTessTris.Create(3 * uiTris);
}

void NiBezierPatch::HandOver() {
    // The triangle data refers to the output arrays, which stay the patch's. Its vertex
    // count is the position buffer's capacity, which every other buffer shares (they grow
    // together), so texture set j starts at j x capacity as the data reads it; only the
    // active counts are drawn.
    const uint16_t usCapacity = static_cast<uint16_t>(m_kTessPoints.Capacity());
    const uint16_t usVerts = GetTessVertexCount();
    const uint16_t usTris = GetTessTriangleCount();
    NiVec3* pkPoints = m_kTessPoints.data();
    NiVec3* pkNormals = m_kTessNormals.data();
    NiRgba* pkColors = m_kTessColors.data();
    NiVec2* pkTexture = m_kTessTexture.empty() ? nullptr : m_kTessTexture.data();
    uint16_t* pusTris = m_kTessTris.data();
    if (!m_spTriData) {
        m_spTriData = new NiTriShapeDynamicData(usCapacity, pkPoints, pkNormals, pkColors, pkTexture,
                                                usTris, pusTris, usVerts, usTris);
    } else {
        m_spTriData->SetArrays(usCapacity, pkPoints, pkNormals, pkColors, pkTexture);
        m_spTriData->m_usTriangles = usTris;
        m_spTriData->SetTriangleList(pusTris);
        m_spTriData->m_usActiveVertices = usVerts;
        m_spTriData->m_usActiveTriangles = usTris;
        m_spTriData->MarkChanged();
    }
    m_spTriData->SetTextureSets(pkTexture ? m_usTexSets : 0);
}

void NiBezierPatch::RecomputeWorldBound() {
    m_worldBound.SetTransformed(m_kModelBound, m_worldRotate, m_worldTranslate, m_worldScale);
}

void NiBezierPatch::ApplyPropertyState(NiPropertyState* pkState) {
    m_spPropertyState = MergePropertyState(pkState, true);
}

void NiBezierPatch::ApplyEffectState(NiEffectState* pkState) {
    // Equal states share one object, as triangle shapes share them.
    NiEffectState* pkShared = NiEffectState::LastShared;
    if (pkState && pkShared && pkState->Equals(pkShared)) {
        m_spEffectState = pkShared;
        return;
    }
    m_spEffectState = pkState;
    if (pkState) NiEffectState::LastShared = pkState;
}

void NiBezierPatch::PrepareForDraw(NiCamera* pkCamera) {
    NiAVObject::PrepareForDraw(pkCamera);
    if (!pkCamera) return;
    if (!m_pCamera) m_pCamera = pkCamera;
    NiRender* pkRender = pkCamera->GetRenderer();
    if (!pkRender) return;
    if (m_spPropertyState && pkRender->GetPropertyState() != m_spPropertyState) {
        pkRender->SetPropertyState(m_spPropertyState);
    }
    pkRender->SetEffectState(m_spEffectState);
}

void NiBezierPatch::DrawSelf(NiCamera* pkCamera) {
    NiRender* pkRender = pkCamera ? pkCamera->GetRenderer() : nullptr;
    if (!pkRender || !m_spTriData) return;
    if (pkRender->OfferToAccumulator(this)) return;
    NiCamera::SubmitClipPlanesOf(pkCamera);
    pkRender->SetModelTransform(m_worldTranslate, m_worldRotate, m_worldScale);
    pkRender->DrawTriShape(m_spTriData, m_worldBound);
}

bool NiBezierPatch::PickWithRay(const NiVec3& kOrigin, const NiVec3& kDirection,
                                NiPickQuery& kQuery) {
    if (kQuery.skipAppCulled && GetAppCulledFlag()) return false;
    if (!RayHitsBound(kOrigin, kDirection)) return false;
    if (kQuery.triangleMode == 0) {
        auto* pkRecord = new NiPickRecord;
        pkRecord->object = this;
        kQuery.AddRecord(pkRecord);
        return true;
    }
    // Mend: a zero world scale has no model-space ray (the division gives inf and NaN).
    if (m_worldScale == 0.0f) return false;
    // The ray in model space, the direction scaled like the origin.
    const NiMat3 kInvRotate = m_worldRotate.Transpose();
    const NiVec3 kO = kInvRotate * (kOrigin - m_worldTranslate) / m_worldScale;
    const NiVec3 kD = kInvRotate * kDirection / m_worldScale;
    const NiBezierBuffer<NiVec3>& kV = m_kTessPoints;
    bool bHit = false;
    for (size_t t = 0; t + 2 < m_kTessTris.size(); t += 3) {
        const uint16_t i0 = m_kTessTris[t], i1 = m_kTessTris[t + 1], i2 = m_kTessTris[t + 2];
        NiVec3 kP;
        float fT = 0.0f, fU = 0.0f, fV = 0.0f;
        if (!NiRayTriangleIntersect(kO, kD, kV[i0], kV[i1], kV[i2], kQuery.cullBackFaces != 0, kP,
                                    fT, fU, fV)) {
            continue;
        }
        bHit = true;
        const float fW = 1.0f - fU - fV;
        auto* pkRecord = new NiPickRecord;
        pkRecord->object = this;
        pkRecord->point = kQuery.worldResults == 1 ? m_worldRotate * kP * m_worldScale + m_worldTranslate : kP;
        pkRecord->distance = fT;
        pkRecord->triangle = static_cast<uint16_t>(t / 3);
        pkRecord->vertex0 = i0;
        pkRecord->vertex1 = i1;
        pkRecord->vertex2 = i2;
        if (kQuery.wantTexCoord && !m_kTessTexture.empty()) {
            pkRecord->texCoord = m_kTessTexture[i0] * fW + m_kTessTexture[i1] * fU + m_kTessTexture[i2] * fV;
        }
        if (kQuery.wantNormal) {
            NiVec3 kNormal = kQuery.interpolateNormal && m_kTessNormals.Exists()
                                 ? m_kTessNormals[i0] * fW + m_kTessNormals[i1] * fU + m_kTessNormals[i2] * fV
                                 : (kV[i1] - kV[i0]).Cross(kV[i2] - kV[i1]);
            const float fLength = kNormal.Length();
            kNormal = fLength > MIN_NORMAL_LENGTH ? kNormal / fLength : NiVec3();
            pkRecord->normal = kQuery.worldResults == 1 ? m_worldRotate * kNormal : kNormal;
        }
        pkRecord->color = kQuery.wantColor && m_kTessColors.Exists()
                              ? m_kTessColors[i0] * fW + m_kTessColors[i1] * fU + m_kTessColors[i2] * fV
                              : NiRgba(1, 1, 1, 1);
        kQuery.AddRecord(pkRecord);
        if (kQuery.firstHitMode == 1 && kQuery.orderMode == 1) return true;
    }
    return bHit;
}

// ------------------------------------------------------------------------ copy and record

void NiBezierPatch::CopyMembers(NiBezierPatch* pkCopy) {
    NiAVObject::CopyMembers(pkCopy);
    pkCopy->m_usShapeParam = m_usShapeParam;
    pkCopy->m_usTexSets = m_usTexSets;
    pkCopy->m_usTexStride = m_usTexStride;
    pkCopy->m_ucLevel = std::min(m_ucLevel, GetMaxTessellationLevel());
    if (IsIndexed()) {
        pkCopy->SetControlIndices(m_usCtrlPoints, m_kCtrlIndex.data());
    } else if (m_pCtrlPoint) {
        pkCopy->SetOwnControlPoints(m_usCtrlPoints, m_pCtrlPoint, m_pCtrlTexture, m_pCtrlColor);
        pkCopy->m_usTexSets = m_usTexSets;
        pkCopy->m_usTexStride = m_usTexStride;
    }
}

void NiBezierPatch::ReadFromStream(NiStream& kStream) {
    NiAVObject::ReadFromStream(kStream);
    uint16_t usCount = 0;
    kStream.ReadUInt16(m_usShapeParam);
    kStream.ReadUInt16(usCount);
    kStream.ReadUInt16(m_usTexSets);
    kStream.ReadUInt16(m_usTexStride);
    kStream.ReadUInt8(m_ucLevel);
    if (kStream.HasFailed() || !AcceptsShape(kStream)) return;
    // The basis writes one weight per control point of the family.
    if (usCount == 0 || usCount != ExpectedCtrlPoints()) {
        kStream.Fail(NI_STREAM_BAD_VALUE, "Bezier patch control-point count does not match its kind");
        return;
    }
    m_ucLevel = std::min(m_ucLevel, GetMaxTessellationLevel());
    uint32_t uiIndexed = 0;
    kStream.ReadUInt32(uiIndexed);
    if (uiIndexed != 0) {
        std::vector<uint16_t> kIndices(usCount);
        if (!kStream.ReadUInt16Array(kIndices.data(), usCount)) return;
        SetControlIndices(usCount, kIndices.data());
        return;
    }
    std::vector<NiVec3> kPoints;
    std::vector<NiVec2> kTexture;
    std::vector<NiRgba> kColors;
    NiReadBezierControlArrays(kStream, usCount, kPoints, kTexture, kColors);
    if (kStream.HasFailed()) return;
    SetOwnControlPoints(usCount, kPoints.data(), kTexture.empty() ? nullptr : kTexture.data(),
                        kColors.empty() ? nullptr : kColors.data());
}

void NiBezierPatch::WriteToStream(NiStream& kStream) const {
    NiAVObject::WriteToStream(kStream);
    kStream.WriteUInt16(m_usShapeParam);
    kStream.WriteUInt16(m_usCtrlPoints);
    kStream.WriteUInt16(m_usTexSets);
    kStream.WriteUInt16(m_usTexStride);
    kStream.WriteUInt8(m_ucLevel);
    kStream.WriteUInt32(IsIndexed() ? 1u : 0u);
    if (IsIndexed()) {
        kStream.WriteUInt16Array(m_kCtrlIndex.data(), m_usCtrlPoints);
        return;
    }
    std::vector<NiVec3> kZero;
    const NiVec3* pkPoints = m_pCtrlPoint;
    if (!pkPoints) {
        kZero.assign(m_usCtrlPoints, NiVec3());
        pkPoints = kZero.data();
    }
    NiWriteBezierControlArrays(kStream, m_usCtrlPoints, pkPoints, m_pCtrlTexture, m_pCtrlColor);
}

void NiReadBezierControlArrays(NiStream& kStream, uint16_t usCount, std::vector<NiVec3>& rkPoints,
                               std::vector<NiVec2>& rkTexture, std::vector<NiRgba>& rkColors) {
    rkPoints.assign(usCount, NiVec3());
    rkTexture.clear();
    rkColors.clear();
    kStream.ReadFloatArray(reinterpret_cast<float*>(rkPoints.data()), usCount * 3u);
    uint32_t uiFlag = 0;
    kStream.ReadUInt32(uiFlag);
    if (uiFlag != 0) {
        rkTexture.resize(usCount);
        kStream.ReadFloatArray(reinterpret_cast<float*>(rkTexture.data()), usCount * 2u);
    }
    kStream.ReadUInt32(uiFlag);
    if (uiFlag != 0) {
        rkColors.resize(usCount);
        kStream.ReadFloatArray(reinterpret_cast<float*>(rkColors.data()), usCount * 4u);
    }
}

void NiWriteBezierControlArrays(NiStream& kStream, uint16_t usCount, const NiVec3* pkPoints,
                                const NiVec2* pkTexture, const NiRgba* pkColors) {
    kStream.WriteFloatArray(reinterpret_cast<const float*>(pkPoints), usCount * 3u);
    kStream.WriteUInt32(pkTexture ? 1u : 0u);
    if (pkTexture) kStream.WriteFloatArray(reinterpret_cast<const float*>(pkTexture), usCount * 2u);
    kStream.WriteUInt32(pkColors ? 1u : 0u);
    if (pkColors) kStream.WriteFloatArray(reinterpret_cast<const float*>(pkColors), usCount * 4u);
}

bool NiBezierPatch::IsEqualTo(const NiObject* pkOther) const {
    if (!NiAVObject::IsEqualTo(pkOther)) return false;
    const auto* pkP = NiCastTo<NiBezierPatch>(pkOther);
    if (!pkP || m_usShapeParam != pkP->m_usShapeParam || IsAdaptive() != pkP->IsAdaptive() ||
        m_usCtrlPoints != pkP->m_usCtrlPoints || WantsNormals() != pkP->WantsNormals() ||
        m_usTexSets != pkP->m_usTexSets || m_usTexStride != pkP->m_usTexStride ||
        m_ucLevel != pkP->m_ucLevel || IsIndexed() != pkP->IsIndexed())
        return false;
    if (IsIndexed()) return m_kCtrlIndex == pkP->m_kCtrlIndex;
    if ((m_pCtrlTexture == nullptr) != (pkP->m_pCtrlTexture == nullptr) ||
        (m_pCtrlColor == nullptr) != (pkP->m_pCtrlColor == nullptr) ||
        (m_pCtrlPoint == nullptr) != (pkP->m_pCtrlPoint == nullptr))
        return false;
    const size_t n = m_usCtrlPoints;
    if (m_pCtrlPoint && !std::equal(m_pCtrlPoint, m_pCtrlPoint + n, pkP->m_pCtrlPoint)) return false;
    if (m_pCtrlTexture && !std::equal(m_pCtrlTexture, m_pCtrlTexture + n, pkP->m_pCtrlTexture)) return false;
    if (m_pCtrlColor && !std::equal(m_pCtrlColor, m_pCtrlColor + n, pkP->m_pCtrlColor)) return false;
    return true;
}
