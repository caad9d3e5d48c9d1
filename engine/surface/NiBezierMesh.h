// NiBezierMesh: a node whose child patches share one set of control points (with optional
// texture coordinates and colours), the derived quartic points of its listed cubic edges,
// and the tessellation level of its patches.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/NiNode.h"
#include "engine/core/NiRgba.h"
#include "engine/core/NiVec2.h"
#include "engine/core/NiVec3.h"

class NiBezierPatch;

class NiBezierMesh : public NiNode {
    NI_DECLARE_CLASS(NiBezierMesh)
    NI_DECLARE_CREATE_FUNCTION
public:
    static constexpr uint16_t ADAPTIVE_BIT = 6;
    static constexpr uint16_t COMPARED_BIT = 5;

    NiBezierMesh();

    uint16_t GetCtrlPointCount() const { return static_cast<uint16_t>(m_kCtrlPoints.size()); }
    NiVec3* GetCtrlPoints() { return m_kCtrlPoints.empty() ? nullptr : m_kCtrlPoints.data(); }
    NiVec2* GetCtrlTexture() { return m_kCtrlTexture.empty() ? nullptr : m_kCtrlTexture.data(); }
    NiRgba* GetCtrlColors() { return m_kCtrlColors.empty() ? nullptr : m_kCtrlColors.data(); }
    uint16_t GetEdgeCount() const { return static_cast<uint16_t>(m_kEdges.size() / 4); }
    uint8_t GetLevel() const { return m_ucLevel; }
    uint8_t GetMaxLevel() const { return m_ucMaxLevel; }
    void SetMaxLevel(uint8_t ucLevel) { m_ucMaxLevel = ucLevel; }
    bool IsAdaptive() const { return (m_usFlags >> ADAPTIVE_BIT) & 1u; }

    // The shared arrays (copied; texture coordinates and colours may be empty) and the
    // edge records (four control-point indices each). False, changing nothing, when an
    // index is outside the points or the points cannot hold the derived edge points.
    bool SetControlData(std::vector<NiVec3> kPoints, std::vector<NiVec2> kTexture,
                        std::vector<NiRgba> kColors, std::vector<uint16_t> kEdges);
    // Binds every child patch to the shared arrays and tessellates it at the mesh's level.
    // False when a child's index list reaches outside the points (nothing is bound then).
    bool BindPatches();

    // Every child patch at the level, when it differs and is at most the maximum.
    virtual void SetTessellationLevel(uint8_t ucLevel);
    // Every child patch tessellated again at its own level.
    void RetessellatePatches();
    // The three inner points of the quartic equal to each listed cubic edge, written at
    // the end of the arrays: 1/4 P0 + 3/4 P1, 1/2 P1 + 1/2 P2, 3/4 P2 + 1/4 P3.
    void ElevateEdges();
    void SetAdaptive(bool bOn);
    // After the control points changed (skinning, morphing): edges, patches, bound.
    void ControlPointsChanged();

    // The ray goes to every child patch (other children are not picked, the mesh's own
    // bound is not tested first).
    bool PickWithRay(const NiVec3& kOrigin, const NiVec3& kDirection, NiPickQuery& kQuery) override;

    NiObject* CreateCopy() override;
    void FinishCopy(NiObject* pkCopy) override;
    // Record: the node's, then N, level, maximum level, positions, texture flag and
    // coordinates, colour flag and colours, E and the edge records. Edge and patch
    // indices outside the points fail the load.
    void ReadFromStream(NiStream& kStream) override;
    void ResolveLinks(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // The node's comparison, the adaptive and compared bits, the levels and the arrays
    // (not the edge list).
    bool IsEqualTo(const NiObject* pkOther) const override;

private:
    template <class TVisit>
    void ForEachPatch(TVisit kVisit);

    std::vector<NiVec3> m_kCtrlPoints;
    std::vector<NiVec2> m_kCtrlTexture;
    std::vector<NiRgba> m_kCtrlColors;
    std::vector<uint16_t> m_kEdges;
    uint8_t m_ucLevel = 0;
    uint8_t m_ucMaxLevel = 0;
};
