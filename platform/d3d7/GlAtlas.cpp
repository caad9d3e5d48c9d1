// The atlas of small textures: one GL texture of fixed cells, each holding a texture of
// at most kAtlasTexelsMax texels a side inside a one-texel border of its own edge texels.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/d3d7/D3D7Internal.h"
#include "platform/d3d7/GlBackend.h"

namespace d3d7::gl {
namespace {

constexpr int kCell = kAtlasTexelsMax + 2;  // the texels and a border on each side
constexpr int kAtlasSize = 512;
constexpr int kCellsPerRow = kAtlasSize / kCell;
constexpr int kCells = kCellsPerRow * kCellsPerRow;

// Made on the first placement; the contexts share it and live as long as the process.
GLuint g_atlas = 0;
std::vector<int> g_freeCells;

}  // namespace

void ReleaseAtlasCell(GlSurfaceObjects& o) {
    if (o.atlasCell >= 0) g_freeCells.push_back(o.atlasCell);
    o.atlasCell = -1;
}

void PlaceInAtlas(Surface& s, const std::uint8_t* texels, bool bgra) {
    GlSurfaceObjects& o = *s.Gl();
    const int w = int(s.Width()), h = int(s.Height());
    if (w < 1 || h < 1 || w > kAtlasTexelsMax || h > kAtlasTexelsMax) {
        ReleaseAtlasCell(o);
        return;
    }
    if (o.atlasCell < 0) {
        if (!g_atlas) {
            glGenTextures(1, &g_atlas);
            glBindTexture(GL_TEXTURE_2D, g_atlas);
            // Stored as textures are with the 8-bit shading (blue first); GL reads the
            // same values from it either way.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kAtlasSize, kAtlasSize, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            g_freeCells.reserve(kCells);
            for (int c = kCells; c-- > 0;) g_freeCells.push_back(c);
        }
        if (g_freeCells.empty()) return;
        o.atlasCell = g_freeCells.back();
        g_freeCells.pop_back();
    }
    // The texels with their edge repeated around them: a bilinear sample half a texel
    // outside reads what clamping to the edge would.
    const size_t rowTexels = size_t(w) + 2;
    std::vector<std::uint8_t> cell(rowTexels * (size_t(h) + 2) * 4);
    for (int y = -1; y <= h; ++y) {
        const std::uint8_t* row = texels + size_t(std::clamp(y, 0, h - 1)) * size_t(w) * 4;
        std::uint8_t* out = cell.data() + size_t(y + 1) * rowTexels * 4;
        std::memcpy(out, row, 4);
        std::memcpy(out + 4, row, size_t(w) * 4);
        std::memcpy(out + (size_t(w) + 1) * 4, row + (size_t(w) - 1) * 4, 4);
    }
    glBindTexture(GL_TEXTURE_2D, g_atlas);
    glTexSubImage2D(GL_TEXTURE_2D, 0, (o.atlasCell % kCellsPerRow) * kCell, (o.atlasCell / kCellsPerRow) * kCell,
                    w + 2, h + 2, bgra ? GL_BGRA : GL_RGBA, GL_UNSIGNED_BYTE, cell.data());
    o.atlasGeneration = s.GlGeneration();
}

bool AtlasPlaceOf(const Surface& s, AtlasPlace& out) {
    const GlSurfaceObjects* o = s.Gl();
    if (!g_atlas || !o || o->atlasCell < 0 || o->atlasGeneration != s.GlGeneration() || s.m_cpuDirty) return false;
    out.texture = g_atlas;
    out.scale[0] = double(s.Width()) / kAtlasSize;
    out.scale[1] = double(s.Height()) / kAtlasSize;
    out.offset[0] = double((o->atlasCell % kCellsPerRow) * kCell + 1) / kAtlasSize;
    out.offset[1] = double((o->atlasCell / kCellsPerRow) * kCell + 1) / kAtlasSize;
    return true;
}

}  // namespace d3d7::gl
