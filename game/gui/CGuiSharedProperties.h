// The render properties that every GUI quad, button and text has in common: one instance
// each, made on first use and let go in the program's shut-down (before the renderer).
#pragma once

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiDitherProperty.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiTextureModeProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/NiZBufferProperty.h"

class CGuiSharedProperties {
public:
    // Modulate, bilinear, clamped on both axes; parameters 0 and -75.
    static NiTextureModeProperty* GetTextureMode();
    static NiDitherProperty* GetDither();
    // Vertex colours as the emissive colour, no lighting.
    static NiVertexColorProperty* GetVertexColour();
    // Blending source alpha over inverse source alpha; alpha test "greater than 0".
    static NiAlphaProperty* GetBlending();
    // Depth test and write on (buttons, texts, translucent tiles).
    static NiZBufferProperty* GetDepthTested();
    // Depth test off, write on (opaque tiles, drawn behind everything).
    static NiZBufferProperty* GetDepthWriteOnly();

    // Fresh instances of the texture-mode and vertex-colour settings above, for owners
    // that keep their own (texts, the fade polygon).
    static NiTextureModeProperty* MakeTextureMode();
    static NiVertexColorProperty* MakeVertexColour(NiVertexColorProperty::SourceVertexMode eSource);

    // Lets go of the shared instances (a later use makes new ones).
    static void Release();
};
