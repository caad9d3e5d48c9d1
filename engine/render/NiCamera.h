// NiCamera: the scene-graph object that looks at a scene. It derives six culling planes and
// a world-to-clip projection from its world frame, frustum and viewport, draws its scene
// root through its renderer, and projects points and spheres to the screen.
//
// A camera looks along the first column of its world rotation (local +X); its up vector
// is the second column (+Y) and its right vector the third (+Z).
#pragma once

#include <cstdint>

#include "engine/core/NiAVObject.h"
#include "engine/core/NiBoundSphere.h"
#include "engine/core/NiPlaneEq.h"
#include "engine/core/NiPtrArray.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiRefArray.h"
#include "engine/core/NiVec3.h"
#include "engine/render/NiAccumulator.h"
#include "engine/render/NiFrustum.h"
#include "engine/render/NiRender.h"
#include "engine/render/NiScreenPolygon.h"

class NiCamera : public NiAVObject {
    NI_DECLARE_CLASS(NiCamera)
    NI_DECLARE_CREATE_FUNCTION

public:
    // Indices of the six frustum planes among the culling planes.
    enum : uint32_t {
        PLANE_NEAR = 0,
        PLANE_FAR = 1,
        PLANE_LEFT = 2,
        PLANE_RIGHT = 3,
        PLANE_TOP = 4,
        PLANE_BOTTOM = 5,
        FRUSTUM_PLANES = 6,
        // The inactive-plane mask has room for this many planes.
        MAX_PLANES = 128,
    };
    // Rows of the world-to-clip matrix.
    enum : uint32_t { CLIP_X = 0, CLIP_Y = 1, CLIP_Z = 2, CLIP_W = 3 };
    // What ProjectedBoundSize answers for a sphere centred in the eye plane.
    static constexpr float MAX_SIZE = 3.4028235e38f;

    // Default frustum and viewport, the six frustum planes entered as culling planes, the
    // world transform updated once and the world bound centred on the world translation.
    NiCamera();
    ~NiCamera() override;

    // --- Object protocol.
    NiObject* CreateCopy() override;
    void ReadFromStream(NiStream& kStream) override;
    void ResolveLinks(NiStream& kStream) override;
    // Resolves the scene root once every child link is in place; a root from which the
    // camera can be reached (see SetScene) fails the load.
    void AfterLinks(NiStream& kStream) override;
    bool CollectForWrite(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    // --- Scene-graph slots: cameras do not widen their parents' bounds; the world bound
    // is a point at the world translation.
    bool ContributesToBound() const override { return false; }
    // World = parent ∘ local, then the world frame, the frustum planes and the projection.
    void UpdateWorldTransform() override;
    void RecomputeWorldBound() override;

    // --- Drawing.
    // Sets the renderer's view, starts the scene, culls and draws the scene root (through
    // the renderer's accumulator when it accepts this camera), draws the screen polygons
    // and finishes the scene. Nothing without a renderer.
    void DrawScene();
    // The same without the scene root: the view, the screen polygons, the scene brackets
    // (a 2D layer drawn again over a picture already made with this camera).
    void DrawScreenPolygons();
    // Gives the renderer this camera's view frame (what DrawScene does first).
    void ApplyViewFrame();
    // Screen polygons with the same texture are drawn one after another where every
    // polygon they move past stays clear of their pixels, so the renderer changes texture
    // less often; the picture is the same as in list order. On by default; off draws in
    // list order (for comparing).
    static void SetGroupScreenPolygons(bool bOn);
    static bool GetGroupScreenPolygons();
    // Draws the scene root inside a scene the renderer has already started, through no
    // accumulator: the view frame, then the cull and draw; no scene brackets and no screen
    // polygons. The renderer keeps this camera's view frame afterwards.
    void DrawSceneWithin();
    // Clears the targets within m_port (NiRender::CLEAR_* flags); nothing without a
    // renderer.
    void ClearTargets(uint32_t uiFlags);
    // The renderer presents the frame; nothing without a renderer.
    void PresentFrame();
    // Hands the renderer the culling planes whose inactive bit is clear.
    void SubmitClipPlanes();

    // --- Projections.
    // Viewport coordinates of a world point; false behind the eye or outside the frustum
    // sides (the outputs are then untouched).
    bool WorldToScreen(const NiVec3& kPoint, float& fX, float& fY) const;
    // Turns the camera (its local rotation, through the parent's frame) to look from its
    // world location at the target with the given up vector; false, leaving the camera
    // unchanged, when the target is at the eye or the up vector is parallel to the view.
    bool AimAt(const NiVec3& kTarget, const NiVec3& kUp);
    // The sphere's half-size in normalised screen units horizontally and vertically;
    // MAX_SIZE for both when its centre lies in the eye plane.
    void ProjectedBoundSize(const NiBoundSphere& kBound, float& fX, float& fY) const {
        ProjectedBoundSizeOf(this, kBound, fX, fY);
    }
    // Screen box of a sphere: x and y in -1..1, depth 0 at the near plane to 1 at the far.
    void SphereScreenBox(const NiBoundSphere& kBound, NiVec3& kMin, NiVec3& kMax) const;
    // The same for the world bound of a collected node's object.
    void NodeScreenBox(const NiSortNode* pkNode, NiVec3& kMin, NiVec3& kMax) const;
    // Clip coordinate (row i of the world-to-clip matrix) of a world point.
    float ClipCoordinate(uint32_t uiRow, const NiVec3& kPoint) const {
        const float* pfRow = m_aafWorldToClip[uiRow];
        return pfRow[0] * kPoint.x + pfRow[1] * kPoint.y + pfRow[2] * kPoint.z + pfRow[3];
    }
    const float (&GetWorldToClip() const)[4][4] { return m_aafWorldToClip; }
    float GetHorizontalFactor() const { return m_fHorizontalFactor; }
    float GetVerticalFactor() const { return m_fVerticalFactor; }

    // --- Deferred drawing (accumulators).
    // A collected node holding the object and the current inactive-plane mask.
    NiSortNode* MakeSortNode(NiAVObject* pkObject) const;
    // Draws a collected object with the mask it had when collected (see
    // NiRender::DrawCollected for bApplyResults).
    void DrawCollected(NiSortNode* pkNode, bool bApplyResults = true);

    // --- Frustum and viewport. SetFrustum recomputes the planes and the projection.
    const NiFrustum& GetFrustum() const { return m_frustum; }
    void SetFrustum(const NiFrustum& kFrustum);
    const NiViewport& GetViewport() const { return m_port; }
    void SetViewport(const NiViewport& kPort) { m_port = kPort; }

    // --- Scene root, renderer and screen polygons, set directly by the application.
    NiAVObject* GetScene() const { return m_spScene; }
    // False, leaving the root unchanged, for a root from which the camera can be reached
    // (the camera itself, one of its ancestors, or a tree holding a camera whose scene
    // holds this one): the camera holds a reference to its root, so that root would never
    // be freed. The check walks the root's tree.
    bool SetScene(NiAVObject* pkScene);
    NiRender* GetRenderer() const { return m_spRenderer; }
    void SetRenderer(NiRender* pkRenderer) { m_spRenderer = pkRenderer; }
    NiRefArray<NiScreenPolygon>& GetScreenPolygons() { return m_kScreenPolygons; }
    const NiRefArray<NiScreenPolygon>& GetScreenPolygons() const { return m_kScreenPolygons; }

    // --- Culling planes: the six frustum planes at indices 0 to 5, further clip planes
    // after them. Plane i is bit (i % 32) of word (i / 32) of the inactive-plane mask; a
    // set bit means the object being drawn lies wholly on the plane's inner side, so the
    // plane need not be tested. NiAVObject::CullAndDraw sets and clears the bits.
    uint32_t GetPlaneCount() const { return m_uiPlaneCount; }
    NiPlaneEq* GetPlane(uint32_t uiIndex) const { return m_kCullingPlanes.GetAt(uiIndex); }
    // Appends a further culling plane (not owned; it must outlive its use); false when
    // the mask has no room for it.
    bool AddCullingPlane(NiPlaneEq* pkPlane);
    bool IsPlaneInactive(uint32_t uiIndex) const {
        return (m_auiInactivePlanes[uiIndex >> 5] >> (uiIndex & 31)) & 1u;
    }
    void SetPlaneInactive(uint32_t uiIndex) {
        m_auiInactivePlanes[uiIndex >> 5] |= 1u << (uiIndex & 31);
    }
    void ClearPlaneInactive(uint32_t uiIndex) {
        m_auiInactivePlanes[uiIndex >> 5] &= ~(1u << (uiIndex & 31));
    }
    uint32_t* GetInactivePlaneMask() { return m_auiInactivePlanes; }
    const uint32_t* GetInactivePlaneMask() const { return m_auiInactivePlanes; }

    // --- The same, for engine_core code (see NI_CORE_ACCESS): static accessors that
    // need no type information of this class at the caller.
    NI_CORE_ACCESS static uint32_t PlaneCountOf(const NiCamera* pkCamera) {
        return pkCamera->m_uiPlaneCount;
    }
    NI_CORE_ACCESS static NiPlaneEq* PlaneOf(const NiCamera* pkCamera, uint32_t uiIndex) {
        return pkCamera->m_kCullingPlanes.GetAt(uiIndex);
    }
    NI_CORE_ACCESS static uint32_t* InactivePlaneMaskOf(NiCamera* pkCamera) {
        return pkCamera->m_auiInactivePlanes;
    }
    NI_CORE_ACCESS static const NiVec3& LocationOf(const NiCamera* pkCamera) {
        return pkCamera->m_wLoc;
    }
    NI_CORE_ACCESS static const NiVec3& DirectionOf(const NiCamera* pkCamera) {
        return pkCamera->m_wDir;
    }
    NI_CORE_ACCESS static const NiVec3& UpOf(const NiCamera* pkCamera) { return pkCamera->m_wUp; }
    NI_CORE_ACCESS static const NiVec3& RightOf(const NiCamera* pkCamera) {
        return pkCamera->m_wRight;
    }
    NI_CORE_ACCESS static float LodScaleOf(const NiCamera* pkCamera) { return pkCamera->lodScale; }
    NI_CORE_ACCESS static NiRender* RendererOf(const NiCamera* pkCamera) {
        return pkCamera->m_spRenderer;
    }
    // SubmitClipPlanes for code below this library: the planes whose inactive bit is
    // clear go to the camera's renderer, with the frustum ones (indices 0 to 5) counted
    // and their bits in the frustum mask.
    NI_CORE_ACCESS static void SubmitClipPlanesOf(NiCamera* pkCamera) {
        NiRender* pkRender = pkCamera->m_spRenderer;
        if (!pkRender) return;
        const uint32_t uiPlaneCount = pkCamera->m_uiPlaneCount;
        if (pkCamera->m_uiClipPlaneCapacity < uiPlaneCount) {
            delete[] pkCamera->m_ppkClipPlanes;
            pkCamera->m_uiClipPlaneCapacity = uiPlaneCount + FRUSTUM_PLANES;
            pkCamera->m_ppkClipPlanes = new NiPlaneEq*[pkCamera->m_uiClipPlaneCapacity]();
        }
        uint32_t uiCount = 0;
        uint32_t uiFrustumCount = 0;
        uint32_t uiFrustumMask = 0;
        for (uint32_t i = 0; i < uiPlaneCount; ++i) {
            NiPlaneEq* pkPlane = pkCamera->m_kCullingPlanes.GetAt(i);
            if (!pkPlane || ((pkCamera->m_auiInactivePlanes[i >> 5] >> (i & 31)) & 1u)) continue;
            pkCamera->m_ppkClipPlanes[uiCount++] = pkPlane;
            if (i < FRUSTUM_PLANES) {
                ++uiFrustumCount;
                uiFrustumMask |= 1u << i;
            }
        }
        pkRender->SetClipPlanes(pkCamera->m_ppkClipPlanes, uiCount, uiFrustumCount,
                                uiFrustumMask);
    }
    NI_CORE_ACCESS static void ProjectedBoundSizeOf(const NiCamera* pkCamera,
                                                    const NiBoundSphere& kBound, float& fX,
                                                    float& fY) {
        float fA = pkCamera->m_wDir.Dot(kBound.centre - pkCamera->m_wLoc);
        if (fA > -0.00001f && fA < 0.00001f) {
            fX = fY = MAX_SIZE;
            return;
        }
        if (fA < 0.0f) fA = -fA;
        float fRatio = kBound.radius / fA;
        fX = fRatio * pkCamera->m_fHorizontalFactor;
        fY = fRatio * pkCamera->m_fVerticalFactor;
    }

    // --- The world frame, current as of the last UpdateWorldTransform.
    NiVec3 m_wLoc;                     // world translation
    NiVec3 m_wDir{1.0f, 0.0f, 0.0f};   // world rotation column 0: view direction
    NiVec3 m_wUp{0.0f, 1.0f, 0.0f};    // column 1
    NiVec3 m_wRight{0.0f, 0.0f, 1.0f}; // column 2
    NiFrustum m_frustum;
    NiViewport m_port;
    // Level-of-detail nodes scale squared camera distances by its square.
    float lodScale = 1.0f;

private:
    // The six frustum planes, then the projection, from the world frame and m_frustum.
    void UpdateFrustumPlanes();
    void UpdateProjection();
    void CopyMembers(NiCamera* pkCopy);
    // The view, the scene root when bWithScene, the screen polygons, in the scene brackets.
    void Draw(bool bWithScene);
    // The screen polygons, in list order or grouped by texture (SetGroupScreenPolygons).
    void DrawPolygonList(NiRender* pkRenderer);

    float m_aafWorldToClip[4][4] = {};
    float m_fHorizontalFactor = 2.0f;  // 2 / (right - left)
    float m_fVerticalFactor = 2.0f;    // 2 / (top - bottom)

    NiRef<NiAVObject> m_spScene;
    NiRefArray<NiScreenPolygon> m_kScreenPolygons{5, 5};
    NiRef<NiRender> m_spRenderer;

    NiPtrArray<NiPlaneEq> m_kCullingPlanes{FRUSTUM_PLANES, 3};
    uint32_t m_uiPlaneCount = FRUSTUM_PLANES;
    NiPlaneEq m_akFrustumPlanes[FRUSTUM_PLANES];
    uint32_t m_auiInactivePlanes[MAX_PLANES / 32] = {0, 0, 0, 0};

    // Scratch of SubmitClipPlanes.
    NiPlaneEq** m_ppkClipPlanes = nullptr;
    uint32_t m_uiClipPlaneCapacity = 0;
};
