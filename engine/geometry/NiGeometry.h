// NiGeometry: the drawable shape in the scene graph: its model data, the property and
// effect states that reach it, world-space vertex and normal arrays on demand, the shape
// draw sequence and the global draw statistics.
#pragma once

#include <cstdint>

#include "engine/core/NiAVObject.h"
#include "engine/core/NiEffectState.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiRef.h"
#include "engine/geometry/NiGeometryData.h"

class NiLinesData;
class NiParticlesData;
class NiRender;
class NiTriShapeData;
class NiTrianglesData;
class NiTriStripData;
class NiTriStripsData;

// Draw statistics, all 0 at start.
extern uint32_t NiDrawnObjects;
extern uint32_t NiDrawnTriangles;
extern uint32_t NiDrawnVertices;
void ResetDrawStatistics();
void GetDrawStatistics(uint32_t& ruiObjects, uint32_t& ruiTriangles, uint32_t& ruiVertices);

class NiGeometry : public NiAVObject {
    NI_DECLARE_CLASS(NiGeometry)

public:
    NiGeometry();
    // Holds a reference to the data (null allowed).
    explicit NiGeometry(NiGeometryData* pkData);
    ~NiGeometry() override;

    // --- Model data.
    virtual NiVec3* VertexArray() const;
    virtual NiVec3* NormalArray() const;
    virtual NiRgba* ColorArray() const;
    virtual NiVec2* TexCoordArray() const;
    // Null is ignored, and so is data of a class this shape cannot draw (see
    // ModelDataType). World arrays are re-made for a new vertex count and recomputed.
    virtual void ReplaceModelData(NiGeometryData* pkData);
    NiGeometryData* ModelData() const { return m_pModelData; }
    virtual void RebuildNormals();
    // The class the model data must derive from; a loaded link to anything else fails the
    // load. Shapes that read their data as a particular class narrow it.
    virtual const NiTypeRecord* ModelDataType() const { return &NiGeometryData::ms_kTypeRecord; }

    // --- World-space arrays (allocated on demand, recomputed when stale).
    void AllocWorldVertexArray() override;
    void TransformWorldVertices() override;
    void FreeWorldVertexArray() override;
    void AllocWorldNormalArray() override;
    void TransformWorldNormals() override;
    void FreeWorldNormalArray() override;
    NiVec3* GetWorldVertices() const { return m_pWorldVertex; }
    NiVec3* GetWorldNormals() const { return m_pWorldNormal; }
    uint16_t GetWorldVertexCount() const { return m_pWorldVertex ? m_usWorldVertexCount : 0; }
    uint16_t GetWorldNormalCount() const { return m_pWorldNormal ? m_usWorldNormalCount : 0; }
    bool AreWorldVerticesStale() const { return m_bWorldVerticesStale != 0; }
    bool AreWorldNormalsStale() const { return m_bWorldNormalsStale != 0; }

    // --- Scene-graph slots.
    void ApplyTransformToData(const NiMat3& kRotate, const NiVec3& kTranslate,
                              bool bInLocalFrame) override;
    void ApplyPropertyState(NiPropertyState* pkState) override;
    void ApplyEffectState(NiEffectState* pkState) override;
    // The states themselves (no reference added).
    NiPropertyState* GetPropertyState() const override { return m_pPropertyState; }
    NiEffectState* GetEffectState() const override { return m_pEffectState; }
    void PrepareForDraw(NiCamera* pkCamera) override;
    // NiAVObject's, then both world arrays are marked stale.
    void UpdateWorldTransform() override;
    void RecomputeWorldBound() override;

    // --- Object protocol.
    void ReadFromStream(NiStream& kStream) override;
    void ResolveLinks(NiStream& kStream) override;
    bool CollectForWrite(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    // --- The renderer side of drawing, for the concrete shapes' DrawSelf. Every call on
    // the camera or its renderer goes through these, so that the geometry library needs
    // nothing of the render library but its headers.
    // The camera's renderer (null without camera or renderer).
    static NiRender* RendererOf(NiCamera* pkCamera);
    // The camera's world location.
    static const NiVec3& CameraLocationOf(NiCamera* pkCamera);
    // Offers the shape to the renderer's accumulator; true when it was taken.
    bool OfferToAccumulator(NiRender* pkRender);
    // Hands the renderer the camera's active culling planes, then the world transform.
    void SubmitPlanesAndTransform(NiCamera* pkCamera, NiRender* pkRender);
    // ClearAppliedFlags on the first controller (it passes the call down the chain).
    void ClearControllerFlags();
    // The renderer's draw call for each kind of data.
    static void DrawData(NiRender* pkRender, NiTriShapeData* pkData, const NiBoundSphere& kBound);
    static void DrawData(NiRender* pkRender, NiTrianglesData* pkData, const NiBoundSphere& kBound);
    static void DrawData(NiRender* pkRender, NiTriStripData* pkData, const NiBoundSphere& kBound);
    static void DrawData(NiRender* pkRender, NiTriStripsData* pkData, const NiBoundSphere& kBound);
    static void DrawData(NiRender* pkRender, NiParticlesData* pkData, const NiBoundSphere& kBound);
    static void DrawData(NiRender* pkRender, NiLinesData* pkData, const NiBoundSphere& kBound);
    // The statistics of one drawn shape.
    static void CountDrawn(uint32_t uiTriangles, uint32_t uiVertices);
    // The plain draw of a shape's data: offered to the accumulator, else the planes and
    // transform submitted, the data drawn and its active triangles and vertices counted.
    template <class TData>
    void DrawDataCounted(NiRender* pkRender, NiCamera* pkCamera, TData* pkData) {
        if (OfferToAccumulator(pkRender)) return;
        SubmitPlanesAndTransform(pkCamera, pkRender);
        DrawData(pkRender, pkData, m_worldBound);
        CountDrawn(pkData->ActiveTriangleCount(), pkData->ActiveVertexCount());
    }

protected:
    // NiAVObject's members, then the copy takes the model data's CreateCopy (the same
    // object for every concrete data class). States and world arrays are not copied.
    void CopyMembers(NiGeometry* pkCopy);

    NiPropertyState* m_pPropertyState = nullptr;  // counted
    NiEffectState* m_pEffectState = nullptr;      // counted
    NiGeometryData* m_pModelData = nullptr;       // counted
    NiVec3* m_pWorldVertex = nullptr;
    NiVec3* m_pWorldNormal = nullptr;
    uint8_t m_bWorldVerticesStale = 0;
    uint8_t m_bWorldNormalsStale = 0;
    // Entries the world arrays were made with; an array too small for the current data is
    // made again before it is filled.
    uint16_t m_usWorldVertexCount = 0;
    uint16_t m_usWorldNormalCount = 0;
};
