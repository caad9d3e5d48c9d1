// NiGeometryData: model-space vertex arrays (positions, normals, colours, texture
// coordinates) with their bound, an identifier and a change count for renderer caches.
#pragma once

#include <cstdint>

#include "engine/core/NiBoundSphere.h"
#include "engine/core/NiObject.h"
#include "engine/core/NiRgba.h"
#include "engine/core/NiVec2.h"
#include "engine/core/NiVec3.h"

// The identifier the next data object takes; 1 at start, wraps from 65535 to 0.
extern uint16_t NiGeometryDataIdCounter;

class NiGeometryData : public NiObject {
    NI_DECLARE_CLASS(NiGeometryData)

public:
    // Counts 0, no arrays, an unset bound; an identifier from the counter; change count 0.
    NiGeometryData();
    // Takes over the arrays (allocated with NiAllocArray; each may be null). One
    // texture set when texture coordinates are given. The bound is computed from the
    // vertices when there are any.
    NiGeometryData(uint16_t usVertices, NiVec3* pkVertex, NiVec3* pkNormal, NiRgba* pkColor,
                   NiVec2* pkTexture);
    // Tells every renderer to forget the data, then frees the arrays.
    ~NiGeometryData() override;

    // For data without arrays: installs the arrays (taken over; the current ones are not
    // freed) and recomputes the bound when the count is non-zero.
    void SetArrays(uint16_t usVertices, NiVec3* pkVertex, NiVec3* pkNormal, NiRgba* pkColor,
                   NiVec2* pkTexture);
    // Frees the current arrays, then does what SetArrays does. Callers that keep several
    // texture sets set m_usTextureSets again afterwards.
    void ReplaceArrays(uint16_t usVertices, NiVec3* pkVertex, NiVec3* pkNormal,
                       NiRgba* pkColor, NiVec2* pkTexture);
    // Allocates the normals when missing; with bZero every normal becomes (0,0,0).
    void CreateNormals(bool bZero);
    // Set iSet of the texture coordinates; null when absent or beyond m_usTextureSets.
    NiVec2* TexCoordSet(uint16_t usSet) const;
    // Texture coordinates in all: vertices × sets, never cut to 16 bits.
    uint32_t TexCoordCount() const {
        return static_cast<uint32_t>(m_usVertices) * m_usTextureSets;
    }
    // Every writer of vertex data calls this after a change: the change count goes up by
    // one and skips 0, which keeps meaning "never changed".
    void MarkChanged() {
        if (++m_usChangeCount == 0) m_usChangeCount = 1;
    }

    uint16_t GetVertexCount() const { return m_usVertices; }
    uint16_t GetTextureSets() const { return m_usTextureSets; }
    void SetTextureSets(uint16_t usSets) { m_usTextureSets = usSets; }
    uint16_t GetDataId() const { return m_usDataId; }
    uint16_t GetChangeCount() const { return m_usChangeCount; }
    NiVec3* GetVertices() const { return m_pVertex; }
    NiVec3* GetNormals() const { return m_pNormal; }
    NiRgba* GetColors() const { return m_pColor; }
    NiVec2* GetTextures() const { return m_pTexture; }
    NiBoundSphere& GetBound() { return m_bound; }
    const NiBoundSphere& GetBound() const { return m_bound; }

    // --- Active counts: the leading vertices in use. Drawing, bounds, transforms and
    // statistics use them; allocation, copies, equality and the record use the full ones.
    virtual void ChangeActiveVertexCount(uint16_t usCount);
    virtual uint16_t ActiveVertexCount() const { return m_usVertices; }
    virtual void RebuildNormals() = 0;
    virtual void SpareHook();

    // --- Object protocol. Data is shared by copies: concrete classes answer themselves.
    NiObject* CreateCopy() override;
    // Record: u16 vertices; presence + positions; presence + normals; bound; presence +
    // colours; u16 texture sets; presence + vertices × sets coordinates. Counts are
    // checked against the bytes left before anything is allocated.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    uint16_t m_usVertices = 0;
    uint16_t m_usTextureSets = 0;
    NiBoundSphere m_bound;

protected:
    // Here, in the bound's tail, rather than after the arrays: the object ends on a 4-byte
    // boundary, so a derived class's counts fill its last 8 bytes.
    uint16_t m_usDataId = 0;
    uint16_t m_usChangeCount = 0;

public:
    NiVec3* m_pVertex = nullptr;
    NiVec3* m_pNormal = nullptr;
    NiRgba* m_pColor = nullptr;
    NiVec2* m_pTexture = nullptr;  // set-major: set s starts at s × m_usVertices

protected:
    void FreeArrays();
};
