// NiScreenPolygon: a two-dimensional overlay drawn after the 3D scene: screen-space
// vertices with optional texture coordinates and colours, and its own property state.
#pragma once

#include <cstdint>

#include "engine/core/NiObject.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiRgba.h"
#include "engine/core/NiVec2.h"
#include "engine/core/NiVec3.h"

class NiRender;

class NiScreenPolygon : public NiObject {
    NI_DECLARE_CLASS(NiScreenPolygon)
    NI_DECLARE_CREATE_FUNCTION

public:
    // No vertices, a default property state (what the stream's create function starts from).
    NiScreenPolygon();
    // Copies the given arrays (texture coordinates and colours may be null) and makes a
    // default property state.
    NiScreenPolygon(uint16_t usVertices, const NiVec3* pkVertex, const NiVec2* pkTexture,
                    const NiRgba* pkColor);
    // Frees the three arrays and releases the property state.
    ~NiScreenPolygon() override;

    // The renderer's property state becomes the polygon's, its effect state none (no
    // lights or effects on overlays), then the renderer draws the vertices. A polygon
    // without vertices sets the states only.
    virtual void Draw(NiRender* pkRender);

    // The polygon's own properties: change them through the state (SetProperty).
    NiPropertyState* GetPropertyState() const { return m_spPropertyState; }

    // --- Object protocol.
    // A new polygon with copies of the arrays and a copy of the property state (its own
    // references to the same fifteen properties).
    NiObject* CreateCopy() override;
    // Record after the link id: u16 vertex count, the positions (3 f32 each), u32
    // has-texture-coordinates and the pairs, u32 has-colours and the colours (r, g, b, a),
    // u32 property link count and the ids. The links are kept in the link record.
    void ReadFromStream(NiStream& kStream) override;
    // Walks the property links from the last to the first and stores each in the slot of
    // its type, so that of two properties of one type the first listed stays. A link to
    // an object that is not a property fails the load.
    void ResolveLinks(NiStream& kStream) override;
    // The polygon, then the property in each of the fifteen slots.
    bool CollectForWrite(NiStream& kStream) override;
    // Always fifteen property links, in type order, 0 for an empty slot.
    void WriteToStream(NiStream& kStream) const override;
    // Vertex counts, positions, texture coordinates and colours (present in both or in
    // neither, and equal), then each property slot: the same object, or both present and
    // equal (so that a polygon read back from its own record equals the original).
    bool IsEqualTo(const NiObject* pkOther) const override;
    // NiObject's lines, the class header, the vertex count, the three arrays as addresses,
    // then one line per filled property slot named by the property's class.
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    // --- The vertex arrays (changed in place by their owner).
    uint16_t m_usVertices = 0;
    NiVec3* m_pVertex = nullptr;
    NiVec2* m_pTexture = nullptr;
    NiRgba* m_pColor = nullptr;

private:
    // Replaces the arrays with copies of the given ones.
    void SetArrays(uint16_t usVertices, const NiVec3* pkVertex, const NiVec2* pkTexture,
                   const NiRgba* pkColor);
    void FreeArrays();

    NiRef<NiPropertyState> m_spPropertyState;
};
