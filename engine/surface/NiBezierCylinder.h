// NiBezierCylinder: a ruled Bezier patch: two curves of degree n (the shape value) joined
// by straight lines, cut into m + 2 rows across (stations) and refined along the curves.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/surface/NiBezierPatch.h"

class NiBezierCylinder : public NiBezierPatch {
    NI_DECLARE_CLASS(NiBezierCylinder)
    NI_DECLARE_CREATE_FUNCTION
public:
    // The largest curve degree whose binomials C(n, i) stay finite in a float (C(132, 66)
    // is not): the evaluation of a higher one gives infinite or NaN vertices.
    static constexpr uint32_t MAX_DEGREE = 131;

    uint32_t GetDegree() const { return m_usShapeParam; }
    // 2 (n + 1); none for a degree of 0 or above MAX_DEGREE.
    uint32_t ExpectedCtrlPoints() const override;
    // A record's degree must be 1..MAX_DEGREE.
    bool AcceptsShape(NiStream& kStream) const override;
    // trunc(15 - log2(3 (m + 1))): the grid and the 16-bit counts stay in range.
    uint8_t GetMaxTessellationLevel() const override;
    // Bernstein weights of degree n in u (and their derivatives when normals are wanted).
    void EvaluateBasis(float fU, float fV) override;
    // The ruled surface at (u, v): one vertex appended, its index returned.
    uint16_t EvaluatePoint(float fU, float fV) override;

    // Record: the patch's, then the stations m (u8). The patch is tessellated at once.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    NiObject* CreateCopy() override;

    uint8_t m_ucStations = 0;

protected:
    // (m + 2) rows of 2^level + 1 vertices; two triangles per cell.
    void TessellateUniform(uint8_t ucLevel) override;
    // Spans along u halved down to the level, then further where the rows are curved
    // (rows keep their own midpoints and the strips between them use transition
    // patterns). No camera and no neighbours take part.
    void TessellateAdaptive(uint8_t ucLevel) override;

private:
    void DeriveArrays();
    uint32_t Place(uint32_t i) const { return IsIndexed() ? m_kCtrlIndex[i] : i; }

    uint32_t RowLength() const { return (1u << GetMaxTessellationLevel()) + 1; }
    uint32_t RowCount() const { return m_ucStations + 2u; }
    uint16_t GridVertex(uint32_t uiEntry, float fU, float fV);
    bool NeedsSubdivision(uint32_t uiU0, uint32_t uiRow, uint32_t uiU1);
    void SubdivideSpan(uint8_t ucDepth, uint8_t ucLevel, uint32_t uiColumn);

    std::vector<float> m_kBinomial;   // C(n, i), i = 0..n
    std::vector<float> m_kBinomial2;  // C(n - 2, i), i = 0..n-2
    std::vector<float> m_kPowT, m_kPowOneMinusT;  // work arrays: t^i and (1 - t)^i, i = 0..n
};
