// NiScreenPolygon: a two-dimensional overlay a camera draws after its scene. This is the
// part the camera uses (the class, its type record and Draw); the vertex data, the stream
// record and the drawing itself belong to the full screen-polygon class.
#pragma once

#include "engine/core/NiObject.h"

class NiRender;

class NiScreenPolygon : public NiObject {
    NI_DECLARE_CLASS(NiScreenPolygon)

public:
    NiScreenPolygon() = default;
    ~NiScreenPolygon() override = default;

    // Draws the polygon through the renderer. Without vertex data there is nothing to draw.
    virtual void Draw(NiRender* pkRender);
};
