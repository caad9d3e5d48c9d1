// Helpers of the widget controls (text box, list, progress bar, bitmap texts): their
// four-vertex rectangles laid out like every GUI quad (lower left, lower right, upper
// right, upper left; texture row 0 at the top), their render properties, the state image
// a control shows, and float-to-count conversions that stay defined for any input.
#pragma once

#include <cstdint>

#include "engine/core/NiImage.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/render/NiScreenPolygon.h"

class BaseGUI;

namespace widget {

// Texture coordinates of a whole image on a quad.
extern const NiVec2 WHOLE_IMAGE[4];

// A four-vertex polygon over the rectangle with the texture coordinates, and opaque white
// vertex colours when asked for.
NiScreenPolygon* MakeQuad(float fX, float fY, float fZ, float fWidth, float fHeight, const NiVec2 akTexture[4],
                          bool bColours);
// Moves the four vertices onto the rectangle (nothing for another vertex count).
void PlaceQuad(NiScreenPolygon* pkQuad, float fX, float fY, float fZ, float fWidth, float fHeight);
// All vertex colours (1, 1, 1, a), when the polygon has colours.
void SetQuadAlpha(NiScreenPolygon* pkQuad, float fAlpha);

// The properties of a widget's image quad, in this order: the texture property, a
// modulating, clamped, bilinear texture mode, vertex colours as emissive colour, blending
// with the alpha test "greater than 0", and, when asked for, depth test and write.
void AttachImageProperties(NiScreenPolygon* pkQuad, NiTextureProperty* pkTexture, bool bDepth);

// The state image of a control: the over image while the pointer is over it, else the
// select image while it is pressed or selected, else the initial image; null when the
// chosen one is missing and there is no initial image.
NiImage* StateImage(const BaseGUI& kControl);

// The size of an image in pixels: that of its pixels when it keeps them, else the size
// the renderer gave it.
void ImagePixelSize(const NiImage* pkImage, uint32_t& ruiWidth, uint32_t& ruiHeight);

// trunc(f) held to [iLow, iHigh]; a value that is not a number gives iLow.
int TruncHeld(float f, int iLow, int iHigh);

}  // namespace widget
