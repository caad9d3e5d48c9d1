// NiBezierPatch: one Bezier surface patch: its control data (own arrays, or an index list
// into its mesh's shared arrays), the evaluation kernels, tessellation (uniform, or
// adaptive through the shared work buffer) into a triangle list handed to
// NiTriShapeDynamicData, drawing, picking, bounds, record, copy and comparison.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/NiAVObject.h"
#include "engine/core/NiEffectState.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiRgba.h"
#include "engine/core/NiVec2.h"
#include "engine/geometry/NiTriShapeDynamicData.h"

// A growable output array of a patch: Capacity() entries, of which the first size() were
// appended; appending to a full buffer first raises the capacity to used x 2. Entries past
// the used ones are zero, so a reader of the whole capacity reads defined values.
template <class T>
class NiBezierBuffer {
public:
    using value_type = T;
    using iterator = const T*;
    using const_iterator = const T*;

    // A fresh buffer of the capacity (at least 1), nothing used.
    void Create(uint32_t uiCapacity) {
        m_kData.assign(uiCapacity > 0 ? uiCapacity : 1, T());
        m_uiUsed = 0;
    }
    // No buffer at all (an attribute the patch does not produce).
    void Release() {
        m_kData.clear();
        m_uiUsed = 0;
    }
    bool Exists() const { return !m_kData.empty(); }
    // The index of the new entry.
    uint32_t Append(const T& kValue) {
        if (m_uiUsed == m_kData.size()) m_kData.resize(m_uiUsed > 0 ? size_t(m_uiUsed) * 2 : 1);
        m_kData[m_uiUsed] = kValue;
        return m_uiUsed++;
    }
    uint32_t Capacity() const { return static_cast<uint32_t>(m_kData.size()); }
    uint32_t size() const { return m_uiUsed; }
    T* data() { return m_kData.empty() ? nullptr : m_kData.data(); }
    const T* data() const { return m_kData.empty() ? nullptr : m_kData.data(); }
    const T* begin() const { return m_kData.data(); }
    const T* end() const { return m_kData.data() + m_uiUsed; }
    const T& operator[](size_t i) const { return m_kData[i]; }
    // The used entries only.
    friend bool operator==(const NiBezierBuffer& a, const NiBezierBuffer& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const NiBezierBuffer& a, const std::vector<T>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    std::vector<T> m_kData;
    uint32_t m_uiUsed = 0;
};

class NiBezierPatch : public NiAVObject {
    NI_DECLARE_CLASS(NiBezierPatch)
public:
    // Flag bits of the patch: normals wanted, adaptive tessellation.
    static constexpr uint16_t NORMALS_BIT = 3;
    static constexpr uint16_t ADAPTIVE_BIT = 4;
    // Kernel mask bits.
    enum : uint16_t { KERNEL_TEXTURE = 1, KERNEL_COLOR = 2, KERNEL_NORMAL = 4, KERNEL_INDEXED = 8 };
    using Kernel = uint16_t (*)(NiBezierPatch& kPatch);

    NiBezierPatch();
    ~NiBezierPatch() override;

    // --- Control data.
    uint16_t GetCtrlPointCount() const { return m_usCtrlPoints; }
    const NiVec3* GetCtrlPoints() const { return m_pCtrlPoint; }
    const uint16_t* GetCtrlIndices() const { return m_kCtrlIndex.empty() ? nullptr : m_kCtrlIndex.data(); }
    bool IsIndexed() const { return !m_kCtrlIndex.empty(); }
    uint16_t GetTexSets() const { return m_usTexSets; }
    void SetTexSets(uint16_t usSets) { m_usTexSets = usSets; }
    // A standalone patch's own arrays (copied; texture coordinates and colours may be null).
    void SetOwnControlPoints(uint16_t usCount, const NiVec3* pkPoints, const NiVec2* pkTexture,
                             const NiRgba* pkColors);
    // An indexed patch's list into its mesh's arrays.
    void SetControlIndices(uint16_t usCount, const uint16_t* pusIndices);
    // The mesh's shared arrays for an indexed patch (not owned).
    void SetControlArrays(NiVec3* pkPoints, NiVec2* pkTexture, NiRgba* pkColors);
    // The control points the family's basis expects (0 for a shape the family refuses).
    virtual uint32_t ExpectedCtrlPoints() const = 0;
    // Reading: false, with the stream failed, when the family cannot evaluate the record's
    // shape value.
    virtual bool AcceptsShape(NiStream& kStream) const;

    // --- Tessellation.
    uint8_t GetLevel() const { return m_ucLevel; }
    bool WantsNormals() const { return (m_usFlags >> NORMALS_BIT) & 1u; }
    void SetWantsNormals(bool bOn) { SetFlagBit(NORMALS_BIT, bOn); }
    bool IsAdaptive() const { return (m_usFlags >> ADAPTIVE_BIT) & 1u; }
    // Stores the bit and tessellates again at the current level.
    void SetAdaptive(bool bOn);
    // Tessellates at the level and keeps it, when it differs from the current one and is
    // at most the family's maximum.
    virtual void SetTessellationLevel(uint8_t ucLevel);
    virtual uint8_t GetMaxTessellationLevel() const = 0;
    // Fills the output at the level (adaptively when the adaptive bit is set) and hands
    // it to the triangle data.
    void Tessellate(uint8_t ucLevel);
    // A neighbouring patch asks whether it may split its segment p0..p1 (in its own grid
    // of 2^ucAskerMaxLevel steps) of the edge it shares with this patch; families that
    // do not refine adaptively answer no.
    virtual bool QueryNeighbourEdge(uint16_t usP0, uint16_t usP1, uint8_t ucAskerMaxLevel,
                                    uint8_t ucLevel, uint8_t ucAskerParity, int16_t sEdgeNumber);
    // The surface point at (u, v), without appending a vertex.
    NiVec3 SurfacePoint(float fU, float fV);
    // Basis weights of the family at (u, v) (derivatives only when normals are wanted).
    virtual void EvaluateBasis(float fU, float fV) = 0;
    // Basis, then the kernel: the index of the appended vertex. Families with their own
    // evaluation (the cylinder) replace it.
    virtual uint16_t EvaluatePoint(float fU, float fV);

    // --- Output.
    NiTriShapeDynamicData* GetTriData() const { return m_spTriData; }
    uint16_t GetTessVertexCount() const { return static_cast<uint16_t>(m_kTessPoints.size()); }
    uint16_t GetTessTriangleCount() const { return static_cast<uint16_t>(m_kTessTris.size() / 3); }
    const NiBezierBuffer<NiVec3>& TessPoints() const { return m_kTessPoints; }
    const NiBezierBuffer<NiVec3>& TessNormals() const { return m_kTessNormals; }
    // Set after set, each as long as the position buffer's capacity.
    const std::vector<NiVec2>& TessTexture() const { return m_kTessTexture; }
    const NiBezierBuffer<NiRgba>& TessColors() const { return m_kTessColors; }
    const NiBezierBuffer<uint16_t>& TessTriangles() const { return m_kTessTris; }
    uint16_t GetKernelMask() const { return m_usKernelMask; }
    const NiBoundSphere& GetModelBound() const { return m_kModelBound; }

    // --- Scene object.
    void RecomputeWorldBound() override;
    // Drawing: the states handed down are kept as a triangle shape keeps them; the
    // triangle data is drawn with the world transform (or taken by the accumulator).
    void ApplyPropertyState(NiPropertyState* pkState) override;
    void ApplyEffectState(NiEffectState* pkState) override;
    NiPropertyState* GetPropertyState() const override { return m_spPropertyState; }
    NiEffectState* GetEffectState() const override { return m_spEffectState; }
    void PrepareForDraw(NiCamera* pkCamera) override;
    void DrawSelf(NiCamera* pkCamera) override;
    // Ray picks on the tessellated triangles (as a triangle shape picks its triangles).
    bool PickWithRay(const NiVec3& kOrigin, const NiVec3& kDirection, NiPickQuery& kQuery) override;
    // The camera of the first draw preparation (not counted).
    NiCamera* GetCamera() const { return m_pCamera; }
    // Record: shape value, N, texture sets, texture stride, level, then an index list or
    // positions with optional texture coordinates and colours. N must be the family's
    // count, and a level above the family's maximum is taken as the maximum.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;

    // Room for one more texture coordinate in every set.
    void EnsureTextureRoom();

    // Fast kernels read these.
    uint16_t m_usCtrlPoints = 0;
    uint16_t m_usTexSets = 0;
    uint16_t m_usTexStride = 0;
    NiVec3* m_pCtrlPoint = nullptr;
    NiVec2* m_pCtrlTexture = nullptr;
    NiRgba* m_pCtrlColor = nullptr;
    std::vector<uint16_t> m_kCtrlIndex;
    std::vector<float> m_kBasis, m_kBasisDu, m_kBasisDv;
    // The output. The triangle data refers to these arrays; the patch keeps them.
    NiBezierBuffer<NiVec3> m_kTessPoints, m_kTessNormals;
    std::vector<NiVec2> m_kTessTexture;  // set after set, m_uiTexCapacity entries each
    NiBezierBuffer<NiRgba> m_kTessColors;
    NiBezierBuffer<uint16_t> m_kTessTris;
    uint32_t m_uiTexCapacity = 0;
    uint32_t m_uiTexUsed = 0;

    uint16_t m_usShapeParam = 0;
    uint8_t m_ucLevel = 0;
    float m_fFlatnessTol = 0.1f;
    float m_fPixelTol = 4.0f;

protected:
    // Families: sizes the output for V vertices and T triangles, picks the kernel.
    void AllocateTessBuffers(uint32_t uiVerts, uint32_t uiTris);
    void AddTriangle(uint16_t a, uint16_t b, uint16_t c) {
        m_kTessTris.Append(a);
        m_kTessTris.Append(b);
        m_kTessTris.Append(c);
    }
    virtual void TessellateUniform(uint8_t ucLevel) = 0;
    // Families without a view-dependent refinement tessellate uniformly.
    virtual void TessellateAdaptive(uint8_t ucLevel) { TessellateUniform(ucLevel); }

    // The work buffer shared by every adaptive pass: per grid point a vertex index (or
    // NOT_SPLIT) valid only while its stamp is the current one. Only the patch named by
    // AdaptiveOwner reads or writes it.
    struct WorkEntry {
        uint16_t usVertex = 0;
        uint16_t usStamp = 0;
    };
    static constexpr uint32_t WORK_ENTRIES = 65536;
    static constexpr uint16_t NOT_SPLIT = 0xFFFF;
    static WorkEntry* WorkBuffer();
    static uint16_t CurrentStamp();
    // Starts a pass: a new stamp (never 0), so every older entry stops counting; when the
    // stamp wraps the buffer is cleared.
    static uint16_t AdvanceStamp();
    static NiBezierPatch*& AdaptiveOwner();
    // The screen-size test of adaptive tessellation for two model-space points: false
    // without a camera or renderer, or when neither point is inside the clip square;
    // true when the segment spans more than m_fPixelTol pixels along a screen axis,
    // measured at the mean depth.
    bool IsLargeOnScreen(const NiVec3& kModel0, const NiVec3& kModel1) const;
    // Appends one texture coordinate of set j for the vertex being evaluated.
    void PutTexture(uint32_t j, const NiVec2& kTex) { m_kTessTexture[j * m_uiTexCapacity + m_uiTexUsed] = kTex; }
    bool HasOutputTexture() const { return (m_usKernelMask & KERNEL_TEXTURE) != 0; }
    bool HasOutputColor() const { return (m_usKernelMask & KERNEL_COLOR) != 0; }
    bool HasOutputNormal() const { return (m_usKernelMask & KERNEL_NORMAL) != 0; }
    // The patch part of a copy; a standalone copy is tessellated by the family.
    void CopyMembers(NiBezierPatch* pkCopy);
    void SetFlagBit(uint16_t usBit, bool bOn);

private:
    void HandOver();
    void AllocateWeights();

    std::vector<NiVec3> m_kOwnPoints;
    std::vector<NiVec2> m_kOwnTexture;
    std::vector<NiRgba> m_kOwnColors;
    uint16_t m_usKernelMask = 0;
    Kernel m_pfnKernel = nullptr;
    NiRef<NiTriShapeDynamicData> m_spTriData;
    NiBoundSphere m_kModelBound;
    NiRef<NiPropertyState> m_spPropertyState;
    NiRef<NiEffectState> m_spEffectState;
    NiCamera* m_pCamera = nullptr;
};

// Control arrays as a patch and a mesh store them: the positions, then a u32 flag and
// (when set) the texture coordinates, then a flag and (when set) the colours; usCount
// entries each. Reading leaves the texture and colour arrays empty when their flag is 0.
void NiReadBezierControlArrays(NiStream& kStream, uint16_t usCount, std::vector<NiVec3>& rkPoints,
                               std::vector<NiVec2>& rkTexture, std::vector<NiRgba>& rkColors);
void NiWriteBezierControlArrays(NiStream& kStream, uint16_t usCount, const NiVec3* pkPoints,
                                const NiVec2* pkTexture, const NiRgba* pkColors);
