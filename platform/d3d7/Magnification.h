// Whether a draw samples a texture magnified at every pixel it covers. Such a draw reads
// only the texture's first level whatever its mip filter, so a sampler without mipmaps
// draws the same picture and spares the rasteriser the level of detail of every pixel.
#pragma once

#include "platform/d3d7/Device.h"

namespace d3d7 {

struct MagnificationQuery {
    D3DMATRIX world, view, proj;
    // The viewport's size in pixels.
    float width = 0.0f, height = 0.0f;
    DWORD texCoordSet = 0;  // the vertices' coordinate set the stage reads (two components)
    float texWidth = 0.0f, texHeight = 0.0f;  // texels of the first level
    float lodBias = 0.0f;
};

// True when, for every triangle of the draw (points and lines: never), the texels per pixel
// along x and along y stay below the level of detail at which the second level would start
// to be read (log2 of it plus the bias at most 0), with a margin for the rasteriser's own
// approximations; the bound holds a few pixels beyond each triangle, where the rasteriser
// takes its differences. Triangles clipped away by the near plane or the viewport count
// for what remains of them. Conservative: false whenever it cannot tell.
bool DrawIsMagnified(const DrawCall& call, const MagnificationQuery& query);

}  // namespace d3d7
