// NiCamera: world frame, frustum planes and projection; scene drawing through the
// renderer; projections of points and spheres; the camera's record.
#include "engine/render/NiCamera.h"

#include <algorithm>
#include <cstddef>
#include <typeinfo>
#include <unordered_set>
#include <vector>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiSystem.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/render/NiScreenPolygon.h"

NI_IMPLEMENT_CLASS(NiCamera, NiAVObject)
NI_IMPLEMENT_CONCRETE_LOADER(NiCamera)

namespace {

// A clip w at or below this counts as at or behind the eye.
constexpr float MIN_CLIP_W = 0.00001f;

// 1/x, or 0 for x = 0: a degenerate frustum (zero width, height or depth) gives zero
// rows instead of infinities.
float SafeReciprocal(float fX) { return fX != 0.0f ? 1.0f / fX : 0.0f; }

NiVec3 Unit(NiVec3 kV) {
    kV.NormalizeInPlace();
    return kV;
}

void SetRow(float afRow[4], const NiVec3& kCoefficients, float fConstant) {
    afRow[0] = kCoefficients.x;
    afRow[1] = kCoefficients.y;
    afRow[2] = kCoefficients.z;
    afRow[3] = fConstant;
}

// Clamps [rfMin, rfMax] into [fLow, fHigh] the way the screen boxes are cut: a minimum
// below the range is raised to its low end and the maximum clamped into the range;
// otherwise a maximum above it is lowered to the high end and the minimum lowered to
// the high end when above it.
void ClampRange(float& rfMin, float& rfMax, float fLow, float fHigh) {
    if (rfMin < fLow) {
        rfMin = fLow;
        rfMax = std::clamp(rfMax, fLow, fHigh);
    } else if (rfMax > fHigh) {
        rfMax = fHigh;
        if (rfMin > fHigh) rfMin = fHigh;
    }
}

}  // namespace

NiCamera::NiCamera() {
    for (uint32_t i = 0; i < FRUSTUM_PLANES; ++i) m_kCullingPlanes.PutAt(i, &m_akFrustumPlanes[i]);
    UpdateWorldTransform();
    m_worldBound.centre = m_worldTranslate;
}

NiCamera::~NiCamera() {
    m_kCullingPlanes.RemoveAll();
    m_kScreenPolygons.RemoveAll();
    delete[] m_ppkClipPlanes;
    m_ppkClipPlanes = nullptr;
    m_spRenderer = nullptr;
    m_spScene = nullptr;
}

// ---------------------------------------------------------------- world frame

void NiCamera::UpdateWorldTransform() {
    NiAVObject::UpdateWorldTransform();
    m_wLoc = m_worldTranslate;
    m_wDir = m_worldRotate.GetColumn(0);
    m_wUp = m_worldRotate.GetColumn(1);
    m_wRight = m_worldRotate.GetColumn(2);
    UpdateFrustumPlanes();
    UpdateProjection();
}

void NiCamera::RecomputeWorldBound() { m_worldBound.centre = m_worldTranslate; }

void NiCamera::SetFrustum(const NiFrustum& kFrustum) {
    m_frustum = kFrustum;
    UpdateFrustumPlanes();
    UpdateProjection();
}

void NiCamera::UpdateFrustumPlanes() {
    const NiFrustum& f = m_frustum;
    // Every normal points into the frustum.
    m_akFrustumPlanes[PLANE_NEAR] = NiPlaneEq(m_wDir, m_wLoc + m_wDir * f.m_fNear);
    m_akFrustumPlanes[PLANE_FAR] = NiPlaneEq(-m_wDir, m_wLoc + m_wDir * f.m_fFar);
    m_akFrustumPlanes[PLANE_LEFT] =
        NiPlaneEq(Unit((m_wDir + m_wRight * f.m_fLeft).Cross(m_wUp)), m_wLoc);
    m_akFrustumPlanes[PLANE_RIGHT] =
        NiPlaneEq(Unit((m_wDir + m_wRight * f.m_fRight).Cross(-m_wUp)), m_wLoc);
    m_akFrustumPlanes[PLANE_TOP] =
        NiPlaneEq(Unit((m_wDir + m_wUp * f.m_fTop).Cross(m_wRight)), m_wLoc);
    m_akFrustumPlanes[PLANE_BOTTOM] =
        NiPlaneEq(Unit((m_wDir + m_wUp * f.m_fBottom).Cross(-m_wRight)), m_wLoc);
}

void NiCamera::UpdateProjection() {
    const NiFrustum& f = m_frustum;
    float fInvWidth = SafeReciprocal(f.m_fRight - f.m_fLeft);
    float fInvHeight = SafeReciprocal(f.m_fTop - f.m_fBottom);
    float fInvDepth = SafeReciprocal(f.m_fFar - f.m_fNear);
    m_fHorizontalFactor = 2.0f * fInvWidth;
    m_fVerticalFactor = 2.0f * fInvHeight;

    // Each clip coordinate is a · (p - loc) + b, stored as the row (a, b - a · loc).
    NiVec3 kX = m_wRight * m_fHorizontalFactor - m_wDir * ((f.m_fRight + f.m_fLeft) * fInvWidth);
    NiVec3 kY = m_wUp * m_fVerticalFactor - m_wDir * ((f.m_fTop + f.m_fBottom) * fInvHeight);
    float fZScale = f.m_fFar * fInvDepth;
    NiVec3 kZ = m_wDir * fZScale;
    float fZConstant = -(f.m_fNear * f.m_fFar * fInvDepth);
    SetRow(m_aafWorldToClip[CLIP_X], kX, -kX.Dot(m_wLoc));
    SetRow(m_aafWorldToClip[CLIP_Y], kY, -kY.Dot(m_wLoc));
    SetRow(m_aafWorldToClip[CLIP_Z], kZ, fZConstant - kZ.Dot(m_wLoc));
    SetRow(m_aafWorldToClip[CLIP_W], m_wDir, -m_wDir.Dot(m_wLoc));
}

// ---------------------------------------------------------------- culling planes

bool NiCamera::AddCullingPlane(NiPlaneEq* pkPlane) {
    if (!pkPlane || m_uiPlaneCount >= MAX_PLANES) return false;
    m_kCullingPlanes.PutAtGrowing(m_uiPlaneCount, pkPlane);
    ClearPlaneInactive(m_uiPlaneCount);
    ++m_uiPlaneCount;
    return true;
}

void NiCamera::SubmitClipPlanes() { SubmitClipPlanesOf(this); }

// ---------------------------------------------------------------- drawing

void NiCamera::DrawScene() { Draw(true); }

void NiCamera::DrawScreenPolygons() { Draw(false); }

void NiCamera::Draw(bool bWithScene) {
    NiRef<NiRender> spRenderer = m_spRenderer;  // held for the whole draw
    if (!spRenderer) return;
    spRenderer->SetViewFrame(m_wLoc, m_wDir, m_wUp, m_wRight, m_frustum, m_port);
    spRenderer->StartScene(this);

    NiRef<NiAVObject> spScene = bWithScene ? m_spScene : nullptr;
    if (spScene && spScene->ContributesToBound()) {
        // An accumulator already collecting for another camera is left out of this draw.
        NiRef<NiAccumulator> spAccumulator = spRenderer->GetAccumulator();
        if (spAccumulator && !spAccumulator->BeginCollect(this))
            spRenderer->SetAccumulator(nullptr);
        spScene->CullAndDraw(this);
        if (NiAccumulator* pkCollecting = spRenderer->GetAccumulator())
            pkCollecting->EndCollect();
        spRenderer->SetAccumulator(spAccumulator);
    }

    DrawPolygonList(spRenderer);
    spRenderer->FinishScene();
}

namespace {

bool g_bGroupScreenPolygons = true;

// A polygon's screen box, widened by a margin far above a pixel's rasterisation snap: two
// polygons whose widened boxes do not meet share no pixel.
struct PolygonSlot {
    NiScreenPolygon* pkPolygon;
    const void* pvTexture;  // the texture property's image (null: none)
    float afBox[4];         // left, top, right, bottom in screen units
    bool bMovable;          // a plain polygon with vertices (its draw is the renderer's)
};

constexpr float BOX_MARGIN = 0.002f;

bool BoxesMeet(const float* a, const float* b) {
    return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
}

// How far back a polygon looks for a group of its texture, and how many boxes it tests on
// the way: bound the work per frame on long lists.
constexpr size_t MAX_GROUPS_BACK = 32;
constexpr size_t MAX_BOX_TESTS = 256;

}  // namespace

void NiCamera::SetGroupScreenPolygons(bool bOn) { g_bGroupScreenPolygons = bOn; }
bool NiCamera::GetGroupScreenPolygons() { return g_bGroupScreenPolygons; }

void NiCamera::DrawPolygonList(NiRender* pkRenderer) {
    const uint32_t uiCount = m_kScreenPolygons.GetSize();
    if (!g_bGroupScreenPolygons || uiCount < 3) {
        for (uint32_t i = 0; i < uiCount; ++i) {
            if (NiScreenPolygon* pkPolygon = m_kScreenPolygons.GetAt(i)) pkPolygon->Draw(pkRenderer);
        }
        return;
    }
    // Each polygon joins the latest group of its texture when no polygon of a later group
    // meets it: a pixel covered by two polygons still sees them in list order, and a pixel
    // covered by one alone does not depend on the order, so the picture is unchanged.
    thread_local std::vector<PolygonSlot> tkSlots;
    thread_local std::vector<std::vector<uint32_t>> tkGroups;
    tkSlots.clear();
    size_t uiGroups = 0;
    for (uint32_t i = 0; i < uiCount; ++i) {
        NiScreenPolygon* pkPolygon = m_kScreenPolygons.GetAt(i);
        if (!pkPolygon) continue;
        PolygonSlot kSlot{pkPolygon, nullptr, {0.0f, 0.0f, 0.0f, 0.0f}, false};
        if (typeid(*pkPolygon) == typeid(NiScreenPolygon) && pkPolygon->m_usVertices && pkPolygon->m_pVertex) {
            kSlot.bMovable = true;
            float* b = kSlot.afBox;
            b[0] = b[2] = pkPolygon->m_pVertex[0].x;
            b[1] = b[3] = pkPolygon->m_pVertex[0].y;
            for (uint16_t v = 0; v < pkPolygon->m_usVertices; ++v) {
                const NiVec3& kV = pkPolygon->m_pVertex[v];
                b[0] = std::min(b[0], kV.x);
                b[1] = std::min(b[1], kV.y);
                b[2] = std::max(b[2], kV.x);
                b[3] = std::max(b[3], kV.y);
                // Behind the eye the renderer's projection no longer keeps a polygon
                // inside its box (and NaN corners would meet nothing): such a polygon
                // keeps its place.
                if (!(kV.z >= 0.0f)) kSlot.bMovable = false;
            }
            if (!(b[0] <= b[2] && b[1] <= b[3])) kSlot.bMovable = false;
            b[0] -= BOX_MARGIN;
            b[1] -= BOX_MARGIN;
            b[2] += BOX_MARGIN;
            b[3] += BOX_MARGIN;
            if (NiPropertyState* pkState = pkPolygon->GetPropertyState()) {
                if (auto* pkTexture = static_cast<NiTextureProperty*>(pkState->GetProperty(NiProperty::TEXTURE)))
                    kSlot.pvTexture = pkTexture->GetImage();
            }
        }
        const uint32_t uiSlot = static_cast<uint32_t>(tkSlots.size());
        tkSlots.push_back(kSlot);
        size_t uiJoin = uiGroups;
        if (kSlot.bMovable) {
            // Back from the newest group: stop at the first group holding a polygon that
            // meets this one or one that may draw anything (an unmovable polygon).
            const size_t uiStop = uiGroups > MAX_GROUPS_BACK ? uiGroups - MAX_GROUPS_BACK : 0;
            size_t uiTests = 0;
            for (size_t g = uiGroups; g-- > uiStop;) {
                const std::vector<uint32_t>& kGroup = tkGroups[g];
                const PolygonSlot& kFirst = tkSlots[kGroup.front()];
                if (kFirst.bMovable && kFirst.pvTexture == kSlot.pvTexture) {
                    uiJoin = g;
                    break;
                }
                bool bBlocked = false;
                for (uint32_t uiOther : kGroup) {
                    const PolygonSlot& kOther = tkSlots[uiOther];
                    if (!kOther.bMovable || ++uiTests > MAX_BOX_TESTS || BoxesMeet(kOther.afBox, kSlot.afBox)) {
                        bBlocked = true;
                        break;
                    }
                }
                if (bBlocked) break;
            }
        }
        if (uiJoin == uiGroups) {
            if (tkGroups.size() <= uiGroups) tkGroups.emplace_back();
            tkGroups[uiGroups].clear();
            ++uiGroups;
        }
        tkGroups[uiJoin].push_back(uiSlot);
    }
    // The order is taken out of the scratch lists first: a polygon's own draw may draw
    // another camera, which fills them again. The order list is a scratch too, used as a
    // stack: such a camera appends its own order after this one and takes it off again,
    // so this one's entries are read by index. Each polygon is held while it is drawn.
    thread_local std::vector<NiRef<NiScreenPolygon>> tkOrder;
    const size_t uiFirst = tkOrder.size();
    for (size_t g = 0; g < uiGroups; ++g) {
        for (uint32_t uiSlot : tkGroups[g]) tkOrder.emplace_back(tkSlots[uiSlot].pkPolygon);
    }
    const size_t uiEnd = tkOrder.size();
    for (size_t i = uiFirst; i < uiEnd; ++i) tkOrder[i]->Draw(pkRenderer);
    tkOrder.erase(tkOrder.begin() + static_cast<std::ptrdiff_t>(uiFirst), tkOrder.end());
}

void NiCamera::ApplyViewFrame() {
    if (m_spRenderer) m_spRenderer->SetViewFrame(m_wLoc, m_wDir, m_wUp, m_wRight, m_frustum, m_port);
}

void NiCamera::DrawSceneWithin() {
    NiRef<NiRender> spRenderer = m_spRenderer;
    if (!spRenderer) return;
    ApplyViewFrame();
    NiRef<NiAVObject> spScene = m_spScene;
    if (!spScene || !spScene->ContributesToBound()) return;
    NiRef<NiAccumulator> spAccumulator = spRenderer->GetAccumulator();
    spRenderer->SetAccumulator(nullptr);
    spScene->CullAndDraw(this);
    spRenderer->SetAccumulator(spAccumulator);
}

void NiCamera::ClearTargets(uint32_t uiFlags) {
    if (m_spRenderer) m_spRenderer->ClearTargets(&m_port, uiFlags);
}

void NiCamera::PresentFrame() {
    if (m_spRenderer) m_spRenderer->PresentFrame();
}

// ---------------------------------------------------------------- scene root

namespace {

// True when the camera can be reached from the root through the references that scene
// objects hold: node children and the scene roots of cameras. Such a root would close a
// reference loop through the camera that is never freed. Each object is visited once,
// without recursion, so trees of any depth and roots shared by cameras cost no more than
// the objects reached.
bool LeadsBackTo(const NiCamera* pkCamera, const NiAVObject* pkRoot) {
    if (!pkRoot) return false;
    std::vector<const NiAVObject*> kPending = {pkRoot};
    std::unordered_set<const NiAVObject*> kSeen = {pkRoot};
    auto Visit = [&](const NiAVObject* pkObject) {
        if (pkObject && kSeen.insert(pkObject).second) kPending.push_back(pkObject);
    };
    while (!kPending.empty()) {
        const NiAVObject* pkObject = kPending.back();
        kPending.pop_back();
        if (pkObject == pkCamera) return true;
        if (const NiNode* pkNode = NiCastTo<NiNode>(pkObject)) {
            for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i) Visit(pkNode->GetChildAt(i));
        } else if (const NiCamera* pkOther = NiCastTo<NiCamera>(pkObject)) {
            Visit(pkOther->GetScene());
        }
    }
    return false;
}

}  // namespace

bool NiCamera::SetScene(NiAVObject* pkScene) {
    if (LeadsBackTo(this, pkScene)) return false;
    m_spScene = pkScene;
    return true;
}

NiSortNode* NiCamera::MakeSortNode(NiAVObject* pkObject) const {
    return NiSortNode::Make(pkObject, m_auiInactivePlanes);
}

void NiCamera::DrawCollected(NiSortNode* pkNode, bool bApplyResults) {
    if (!m_spRenderer || !pkNode) return;
    uint32_t auiSaved[MAX_PLANES / 32];
    std::copy(std::begin(m_auiInactivePlanes), std::end(m_auiInactivePlanes), auiSaved);
    std::copy(std::begin(pkNode->m_auiInactivePlanes), std::end(pkNode->m_auiInactivePlanes),
              m_auiInactivePlanes);
    m_spRenderer->DrawCollected(this, pkNode, bApplyResults);
    std::copy(std::begin(auiSaved), std::end(auiSaved), m_auiInactivePlanes);
}

// ---------------------------------------------------------------- projections

bool NiCamera::WorldToScreen(const NiVec3& kPoint, float& fX, float& fY) const {
    float fW = ClipCoordinate(CLIP_W, kPoint);
    if (fW <= MIN_CLIP_W) return false;
    float fClipX = ClipCoordinate(CLIP_X, kPoint) / fW;
    float fClipY = ClipCoordinate(CLIP_Y, kPoint) / fW;
    if (fClipX < -1.0f || fClipX > 1.0f || fClipY < -1.0f || fClipY > 1.0f) return false;
    fX = (m_port.m_fLeft + m_port.m_fRight) * 0.5f +
         fClipX * (m_port.m_fRight - m_port.m_fLeft) * 0.5f;
    fY = (m_port.m_fBottom + m_port.m_fTop) * 0.5f +
         fClipY * (m_port.m_fTop - m_port.m_fBottom) * 0.5f;
    return true;
}

bool NiCamera::AimAt(const NiVec3& kTarget, const NiVec3& kUp) {
    NiVec3 kV = m_wLoc - kTarget;  // from the target back to the eye
    if (kV.SqrLength() < 1e-10f) return false;
    kV.NormalizeInPlace();
    NiVec3 kR = Unit(kUp.Cross(kV));
    if (kR.SqrLength() < 0.5f) return false;
    NiVec3 kU = Unit(kV.Cross(kR));
    if (kU.SqrLength() < 0.5f) return false;

    if (NiAVObject* pkParent = GetParent()) {
        const NiMat3& kParentRotate = pkParent->m_worldRotate;
        kV = NiMat3::VectorTimes(kV, kParentRotate);
        kR = NiMat3::VectorTimes(kR, kParentRotate);
        kU = NiMat3::VectorTimes(kU, kParentRotate);
    }
    // View direction -v, up u, right r: a proper rotation, since (-v) × u = r.
    m_localRotate = NiMat3(-kV, kU, kR);
    UpdateWorldTransform();
    RecomputeWorldBound();
    return true;
}

void NiCamera::SphereScreenBox(const NiBoundSphere& kBound, NiVec3& kMin, NiVec3& kMax) const {
    const NiVec3& kC = kBound.centre;
    float fR = kBound.radius;
    NiVec3 kD = kC - m_wLoc;
    float fInvDepth = SafeReciprocal(m_frustum.m_fFar - m_frustum.m_fNear);
    float fW = m_wDir.Dot(kD) - m_frustum.m_fNear;
    kMin.z = (fW - fR) * fInvDepth;
    kMax.z = (fW + fR) * fInvDepth;

    NiVec3 kS = Unit(kD.Cross(m_wUp));
    NiVec3 kT = Unit(m_wRight.Cross(kD));
    const NiVec3 akPoints[4] = {kC - kS * fR, kC + kS * fR, kC - kT * fR, kC + kT * fR};
    float afW[4];
    bool bBehind = false;
    for (int i = 0; i < 4; ++i) {
        afW[i] = ClipCoordinate(CLIP_W, akPoints[i]);
        if (afW[i] <= MIN_CLIP_W) bBehind = true;
    }
    if (bBehind) {
        kMin.x = kMin.y = -1.0f;
        kMax.x = kMax.y = 1.0f;
    } else {
        kMin.x = ClipCoordinate(CLIP_X, akPoints[0]) / afW[0];
        kMax.x = ClipCoordinate(CLIP_X, akPoints[1]) / afW[1];
        kMin.y = ClipCoordinate(CLIP_Y, akPoints[2]) / afW[2];
        kMax.y = ClipCoordinate(CLIP_Y, akPoints[3]) / afW[3];
    }
    ClampRange(kMin.x, kMax.x, -1.0f, 1.0f);
    ClampRange(kMin.y, kMax.y, -1.0f, 1.0f);
    ClampRange(kMin.z, kMax.z, 0.0f, 1.0f);
}

void NiCamera::NodeScreenBox(const NiSortNode* pkNode, NiVec3& kMin, NiVec3& kMax) const {
    if (!pkNode || !pkNode->m_pkObject) {
        kMin = kMax = NiVec3();
        return;
    }
    SphereScreenBox(*pkNode->m_pkObject->GetWorldBound(), kMin, kMax);
}

// ---------------------------------------------------------------- object protocol

NiObject* NiCamera::CreateCopy() {
    NiCamera* pkCopy = new NiCamera;
    CopyMembers(pkCopy);
    return pkCopy;
}

void NiCamera::CopyMembers(NiCamera* pkCopy) {
    NiAVObject::CopyMembers(pkCopy);
    pkCopy->m_wLoc = m_wLoc;
    pkCopy->m_wDir = m_wDir;
    pkCopy->m_wUp = m_wUp;
    pkCopy->m_wRight = m_wRight;
    std::copy(&m_aafWorldToClip[0][0], &m_aafWorldToClip[0][0] + 16,
              &pkCopy->m_aafWorldToClip[0][0]);
    pkCopy->m_fHorizontalFactor = m_fHorizontalFactor;
    pkCopy->m_fVerticalFactor = m_fVerticalFactor;
    pkCopy->m_frustum = m_frustum;
    pkCopy->m_port = m_port;
    pkCopy->lodScale = lodScale;
    std::copy(std::begin(m_akFrustumPlanes), std::end(m_akFrustumPlanes),
              pkCopy->m_akFrustumPlanes);
}

// Link fields after the AV object's: scene root, renderer, polygon count, polygon ids.
namespace {
enum : uint32_t { LINK_ROOT = 0, LINK_RENDERER = 1, LINK_POLYGON_COUNT = 2, LINK_POLYGONS = 3 };
}

void NiCamera::ReadFromStream(NiStream& kStream) {
    NiAVObject::ReadFromStream(kStream);
    float afFrustum[6];
    float afPort[4];
    kStream.ReadFloatArray(afFrustum, 6);
    kStream.ReadFloatArray(afPort, 4);
    kStream.ReadFloat(lodScale);
    uint32_t uiRoot = 0;
    uint32_t uiRenderer = 0;
    uint32_t uiPolygons = 0;
    kStream.ReadLinkId(uiRoot);
    kStream.ReadLinkId(uiRenderer);
    kStream.ReadUInt32(uiPolygons);
    if (!kStream.CheckCount(uiPolygons, sizeof(uint32_t), "NiCamera screen polygon count"))
        return;
    m_frustum = {afFrustum[0], afFrustum[1], afFrustum[2],
                 afFrustum[3], afFrustum[4], afFrustum[5]};
    m_port = {afPort[0], afPort[1], afPort[2], afPort[3]};

    NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord();
    uint32_t uiBase = pkRecord ? LinkFieldEnd(*pkRecord) : 0;
    for (uint32_t i = 0; i < uiPolygons; ++i) {
        uint32_t uiLink = 0;
        if (!kStream.ReadLinkId(uiLink)) return;
        if (pkRecord) pkRecord->SetLinkId(uiBase + LINK_POLYGONS + i, uiLink);
    }
    if (pkRecord) {
        pkRecord->SetLinkId(uiBase + LINK_ROOT, uiRoot);
        pkRecord->SetLinkId(uiBase + LINK_RENDERER, uiRenderer);
        pkRecord->SetLinkId(uiBase + LINK_POLYGON_COUNT, uiPolygons);
    }
    // The planes and the projection follow the frustum read.
    UpdateFrustumPlanes();
    UpdateProjection();
}

void NiCamera::ResolveLinks(NiStream& kStream) {
    NiAVObject::ResolveLinks(kStream);
    NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord();
    if (!pkRecord) return;
    uint32_t uiBase = LinkFieldEnd(*pkRecord);
    m_spRenderer = kStream.LookupLinkAs<NiRender>(pkRecord->GetLinkId(uiBase + LINK_RENDERER));
    uint32_t uiPolygons = pkRecord->GetLinkId(uiBase + LINK_POLYGON_COUNT);
    // Room for every entry at once: growing by the array's step per store would take time
    // quadratic in the count the file gives. An array that may not grow keeps its size.
    uint32_t uiNeeded = m_kScreenPolygons.GetSize() + uiPolygons;
    if (uiNeeded > m_kScreenPolygons.GetCapacity() && m_kScreenPolygons.GetGrowBy() > 0)
        m_kScreenPolygons.Resize(uiNeeded);
    for (uint32_t i = 0; i < uiPolygons; ++i) {
        uint32_t uiLink = pkRecord->GetLinkId(uiBase + LINK_POLYGONS + i);
        m_kScreenPolygons.Add(kStream.LookupLinkAs<NiScreenPolygon>(uiLink));
    }
}

void NiCamera::AfterLinks(NiStream& kStream) {
    NiAVObject::AfterLinks(kStream);
    NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord();
    if (!pkRecord || kStream.HasFailed()) return;
    // The root is taken only now, when every child link of the file is in place, so that
    // a load failing earlier never leaves the camera holding a loop.
    uint32_t uiBase = LinkFieldEnd(*pkRecord);
    NiAVObject* pkRoot =
        kStream.LookupLinkAs<NiAVObject>(pkRecord->GetLinkId(uiBase + LINK_ROOT));
    if (kStream.HasFailed()) return;
    // The roots of cameras read earlier are already in place, so a loop through several
    // cameras is found when its last camera takes its root.
    // Such a root is dropped rather than failing the load: the rest of the file is sound,
    // and the application sets the scene roots of the cameras it draws with.
    // Every holding link counts (children, controllers, bones, look-at objects, other
    // cameras' scenes), as the writer follows them.
    NiObject* pkHeld = pkRoot;
    if (kStream.HoldsThroughLinks(&pkHeld, 1, this)) {
        NiOutputDebugString(
            "NiCamera: scene root dropped: it leads back to the camera (itself, an ancestor "
            "or a camera whose scene holds it)\n");
        return;
    }
    m_spScene = pkRoot;
}

bool NiCamera::CollectForWrite(NiStream& kStream) {
    if (!NiAVObject::CollectForWrite(kStream)) return false;
    if (m_spScene) m_spScene->CollectForWrite(kStream);
    for (uint32_t i = 0; i < m_kScreenPolygons.GetSize(); ++i) {
        if (NiScreenPolygon* pkPolygon = m_kScreenPolygons.GetAt(i))
            pkPolygon->CollectForWrite(kStream);
    }
    return true;
}

void NiCamera::WriteToStream(NiStream& kStream) const {
    NiAVObject::WriteToStream(kStream);
    const float afFrustum[6] = {m_frustum.m_fLeft, m_frustum.m_fRight, m_frustum.m_fTop,
                                m_frustum.m_fBottom, m_frustum.m_fNear, m_frustum.m_fFar};
    const float afPort[4] = {m_port.m_fLeft, m_port.m_fRight, m_port.m_fTop, m_port.m_fBottom};
    kStream.WriteFloatArray(afFrustum, 6);
    kStream.WriteFloatArray(afPort, 4);
    kStream.WriteFloat(lodScale);
    kStream.WriteLinkId(m_spScene);
    // A renderer is never collected, so its id is written as 0.
    kStream.WriteLinkId(m_spRenderer);
    kStream.WriteUInt32(m_kScreenPolygons.GetSize());
    for (uint32_t i = 0; i < m_kScreenPolygons.GetSize(); ++i)
        kStream.WriteLinkId(m_kScreenPolygons.GetAt(i));
}

bool NiCamera::IsEqualTo(const NiObject* pkOther) const {
    if (!NiAVObject::IsEqualTo(pkOther)) return false;
    const NiCamera* pkCamera = static_cast<const NiCamera*>(pkOther);
    if (!(m_frustum == pkCamera->m_frustum) || !(m_port == pkCamera->m_port) ||
        lodScale != pkCamera->lodScale)
        return false;
    uint32_t uiCount = m_kScreenPolygons.GetSize();
    if (uiCount != pkCamera->m_kScreenPolygons.GetSize()) return false;
    for (uint32_t i = 0; i < uiCount; ++i) {
        const NiScreenPolygon* pkA = m_kScreenPolygons.GetAt(i);
        const NiScreenPolygon* pkB = pkCamera->m_kScreenPolygons.GetAt(i);
        if (!pkA && !pkB) continue;
        if (!pkA || !pkB || !pkA->IsEqualTo(pkB)) return false;
    }
    return true;
}

void NiCamera::AppendDebugStrings(NiDebugLines& kLines) const {
    NiAVObject::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiCamera"));
    const NiFrustum& f = m_frustum;
    NiAppendDebugLine(kLines, NiDebugLineFormat("%s = (N=%f,F=%f,L=%f,R=%f,T=%f,B=%f)",
                                                "m_frustum", f.m_fNear, f.m_fFar, f.m_fLeft,
                                                f.m_fRight, f.m_fTop, f.m_fBottom));
    NiAppendDebugLine(kLines, NiDebugLineFormat("%s = (L=%f,R=%f,T=%f,B=%f)", "m_port",
                                                m_port.m_fLeft, m_port.m_fRight, m_port.m_fTop,
                                                m_port.m_fBottom));
    NiAppendDebugLine(kLines, m_wLoc.FormatDebugLine("m_wLoc"));
    NiAppendDebugLine(kLines, m_wDir.FormatDebugLine("m_wDir"));
    NiAppendDebugLine(kLines, m_wUp.FormatDebugLine("m_wUp"));
    NiAppendDebugLine(kLines, m_wRight.FormatDebugLine("m_wRight"));
}
