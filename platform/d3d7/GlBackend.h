// The OpenGL side of the layer: one shared GL context per calling thread (taken from a
// pool made at start-up), the GL objects behind surfaces, render-target binding, pixel
// transfers, blits and the present pass that applies the gamma ramp.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/d3d7/D3D7Internal.h"

namespace d3d7 {

struct GlSurfaceObjects {
    GLuint colorTex = 0;  // primary, render targets, textures (RGBA8, row 0 = top)
    // A number no other colour texture ever has: framebuffers remember their attachment by
    // it, since a surface's texture may be exchanged with another's (Flip).
    std::uint64_t colorTexId = 0;
    GLuint depthRb = 0;   // z-buffers
    int levels = 0;       // texture levels allocated
    // Colour-keyed textures: one byte per texel, 255 where the texel matches the key, at
    // the texture's levels. Sampled with the texture's filter, a value above 0 means the
    // pixel's samples touch a keyed texel.
    GLuint keyMaskTex = 0;
    bool keyMaskValid = false;
    std::uint32_t keyMaskRgb = 0;
    // Texels of level 0 whose alpha is above 0 lie in [x0, x1) x [y0, y1): taken when the
    // texture is uploaded, valid while the surface's GL picture is that upload's
    // (alphaBoxGeneration is the surface's GL generation then).
    bool alphaBoxValid = false;
    int alphaBox[4] = {0, 0, 0, 0};
    std::uint64_t alphaBoxGeneration = 0;
    // Small textures of one level: the cell of the shared atlas that holds a copy of the
    // upload (-1: none), current while the surface's GL picture is that upload's
    // (atlasGeneration is the surface's GL generation then).
    int atlasCell = -1;
    std::uint64_t atlasGeneration = 0;
    // z-buffers: a clear of the whole buffer not sent to GL yet (GL clear bits, 0 when
    // none) and its values. It is sent when GL next uses the buffer, so a frame that tests
    // no depth neither clears nor attaches it.
    GLbitfield heldClear = 0;
    double heldDepth = 1.0;
    GLint heldStencil = 0;
};

namespace gl {

// Makes a GL context current on the calling thread (call under the layer lock). False
// when no GL is available (no video driver, or the context pool is used up).
bool EnsureContext();
// Ends a stretch of GL work: flushes when several threads hold contexts (or when always),
// so that objects changed here are seen by the other contexts. Uploads, blits and
// presents always flush: another thread that starts using the layer later then finds
// everything before them done (a context made current elsewhere is flushed too). Draws,
// and the end of a scene (SpeedOptions::sceneEndWithoutFlush), flush only while several
// threads hold contexts: each flush hands the rasteriser a batch of its own.
void EndWork(bool always = false);

// What the device's draws last set on a context, so that a draw skips the GL calls that
// would not change anything. Any other GL work on the context (clears, blits, uploads,
// presents: everything ending with EndWork) and the deletion of a GL object anywhere
// forget it; the next draw then sets everything again.
struct DrawShadow {
    bool valid = false;
    std::uint64_t generation = 0;  // object deletions seen when it was made valid
    bool framebufferBound = false;
    GLuint program = 0;
    GLint viewport[4]{};
    double depthRange[2]{};
    GLenum activeTexture = GL_TEXTURE0;
    GLuint textures[32]{};
    GLuint samplers[32]{};
    bool depthTest = false, depthMask = false, stencilTest = false, blend = false;
    bool cullFace = false, polygonOffset = false;
    GLenum depthFunc = 0, blendSrc = 0, blendDst = 0, frontFace = 0, cullMode = 0, polygonMode = 0;
    GLint stencilFunc[3]{};  // function, reference, mask
    GLuint stencilWriteMask = 0;
    GLenum stencilOps[3]{};
    float polygonOffsetUnits = 0;
    bool colorMaskSet = false, scissorOff = false;
    GLuint arrayBuffer = 0, elementBuffer = 0;
    std::uint32_t enabledAttribs = 0;  // bit per attribute index
    bool attribsSet = false;
    DWORD attribFvf = 0, attribStride = 0;  // layout the attribute pointers describe
    GLuint attribBuffer = 0;                // the buffer they point into
    size_t attribBase = 0;                  // and the offset of the first vertex in it
};

// Per-context objects.
struct ContextState {
    GLuint drawFbo = 0;
    GLuint readFbo = 0;
    std::uint64_t drawColor = 0;  // colour texture id attached to drawFbo
    std::uint64_t drawDepth = 0;  // z-buffer surface id attached to drawFbo
    GLuint quadVbo = 0;
    GLuint replaceVbo = 0;  // callers' vertices when they are not streamed
    // The stream ring: vertices that change between draws are appended here (see
    // StreamVertices) instead of replacing a buffer a queued draw still reads.
    GLuint ringVbo = 0;
    std::size_t ringSize = 0;
    std::size_t ringUsed = 0;
    std::uint64_t ringGeneration = 0;  // unique across contexts; new with every ring buffer
    DrawShadow shadow;
};
ContextState& Current();
// The current context's draw shadow, valid only when nothing forgot it since it was made.
DrawShadow& Shadow();
// Ends the GL work of a device draw: like EndWork, but what the draw set stays known.
void EndDrawWork();

// Vertices copied into the current context's stream ring: the GL buffer and the offset they
// start at, and the ring generation that keeps them (they stay readable until the ring is
// replaced, which a later StreamVertices call may do). Replacing the contents of a buffer
// that queued draws still read makes a software rasteriser finish those draws first; the
// ring only ever writes where no queued draw reads (unsynchronised maps of unused ranges,
// and a new buffer when it is full), so streaming never waits. Leaves the ring bound as
// the array buffer. The offset is a multiple of 16 bytes, or of the unit given (a vertex
// size, multiple of 4, so that a draw can name its first vertex from the ring's start).
struct StreamSpan {
    GLuint buffer = 0;
    std::size_t offset = 0;
    std::uint64_t generation = 0;
};
StreamSpan StreamVertices(const void* data, std::size_t bytes, std::size_t unit = 16);

void CreateObjects(Surface& s);
void DestroyObjects(GlSurfaceObjects& o);

// Binds the draw framebuffer to a colour target and optional z-buffer.
void BindTarget(Surface& color, Surface* depth);
// Whether the current context's draw framebuffer has this z-buffer attached.
bool DepthAttached(const Surface& z);
// Holds back a clear of the whole z-buffer (GL depth and/or stencil bits) until GL next
// uses the buffer; bits already held and not cleared again keep their values.
void HoldDepthClear(Surface& z, GLbitfield bits, double depth, GLint stencil);
// Binds the colour target with the z-buffer and sends the z-buffer's held clear, if any.
// Forgets the draw shadow when it sends one.
void SendHeldClear(Surface& color, Surface& z);
// Uploads every mip level of a texture chain from its memory when it changed.
void UploadTexture(Surface& root);

// The atlas of small textures (SpeedOptions::smallTextureAtlas): a texture of one level
// and at most kAtlasTexelsMax texels a side is copied at upload into a cell of one shared
// texture, inside a border of one texel that repeats its edge. Sampled with clamped
// coordinates within 0..1 and one filter for magnification and minification, the copy
// gives the texture's own texels, so that draws of different small textures in a row
// (glyphs) all bind the atlas: a software rasteriser then stores its per-texture state
// once for the whole run instead of once per draw.
constexpr int kAtlasTexelsMax = 32;
// Copies level 0 of an uploaded texture (its texels, 4 bytes each in upload order, blue
// first when bgra) into its cell, taking a free one when it has none. A texture of other
// size gives its cell back; a full atlas leaves the texture out.
void PlaceInAtlas(Surface& s, const std::uint8_t* texels, bool bgra);
// Gives a texture's cell back (its GL objects go, or it no longer fits).
void ReleaseAtlasCell(GlSurfaceObjects& o);
// Where a texture's copy lies: the atlas texture and the map of the texture's
// coordinates into it (u' = u * scale[0] + offset[0], v' likewise). False when the
// texture has no current copy.
struct AtlasPlace {
    GLuint texture = 0;
    double scale[2]{};
    double offset[2]{};
};
bool AtlasPlaceOf(const Surface& s, AtlasPlace& out);
// Brings the key mask of an uploaded texture up to date for the key colour (0x00RRGGBB,
// as the texture's layout expands it).
void UploadKeyMask(Surface& root, std::uint32_t keyRgb);
// Reads a colour surface into RGBA bytes, rows top-down.
void ReadColor(Surface& s, int x, int y, int w, int h, std::uint8_t* rgba);
void WriteColor(Surface& s, int x, int y, int w, int h, const std::uint8_t* rgba);
// Reads a rectangle of a z-buffer into its memory in Direct3D's integer form (the rest of
// the memory is left as it was).
void ReadDepth(Surface& z, const RECT& r);
// Fills a rectangle of a colour surface.
void FillColor(Surface& s, const RECT& r, std::uint32_t argb);
// Copies (and scales) a rectangle of RGBA pixels into a colour surface; black-keyed
// texels (matching key, when useKey) are left out.
void DrawRGBA(Surface& dst, const RECT& dr, const std::uint8_t* rgba, int w, int h, bool useKey,
              std::uint32_t keyRgb);
// Copies between two GL colour surfaces.
void CopyColor(Surface& dst, const RECT& dr, Surface& src, const RECT& sr);
// Exchanges the colour textures of two surfaces of the same size (a flip without a copy).
// When a present still reads the texture b gets, b takes a spare picture instead (its
// picture comes back from a anyway), so that drawing into b does not wait for the present.
void SwapColor(Surface& a, Surface& b);
// Puts a surface's colour texture aside while a present still reads it, giving the surface
// a spare of its size (the layer keeps a few).
void TakeSpareWhileRead(Surface& s);
// Shows a primary surface in the window (none: nothing is drawn) through the gamma ramp:
// one pass straight into the window, or a blit when the ramp changes nothing; a window of
// another size gets the picture scaled as the presented picture would be. With
// SpeedOptions::presentOnOwnThread a thread of the layer does it, and a present whose
// ramp changes nothing returns without waiting for the picture's drawing (or for the
// present before it). The presented
// picture itself (ReadPresented) is made from the primary's texture when asked for, or
// when that texture is about to change (PresentedSourceChanging).
void Present(Surface& primary, HWND window);
// Called before a surface's colour texture is changed or deleted otherwise than by a
// present: keeps the presented picture when it was to be made from that texture.
void PresentedSourceChanging(const Surface& s);
// Called when a present to a primary begins: the picture of the last one will not be
// asked for any more.
void PresentBeginning();
// Waits until the presenting thread has read a colour texture it was handed (by its id):
// called before the texture is drawn into, written or deleted. Cheap when nothing waits.
void WaitUntilPresentRead(std::uint64_t colorTexId);
// Ends the presenting thread (it lets go of the window): when a primary goes away, and
// for callers that read the window themselves. The next present starts it again.
void StopPresenting();
bool ReadPresented(std::vector<std::uint32_t>& pixels, int& width, int& height);

// The renderer's name as GL gives it (GL_RENDERER); empty without GL. Call under the
// layer lock.
std::string RendererString();

// Compiles and links a program; 0 on failure (the log is printed to stderr).
GLuint BuildProgram(const char* vs, const char* fs);

// Benchmark counters (LayerStatistics): bytes sent to GL buffers.
void CountBufferBytes(std::size_t bytes);
// Benchmark counters: a draw that samples the atlas.
void CountAtlasDraw();

// The GL buffer holding an index list a draw uses, bound as the element buffer when it was
// filled. One is kept per list (found by its address and length); the list is compared
// with what the buffer holds at every use and sent again only when it changed. Lists not
// drawn for a while are let go (at presents).
GLuint IndexBufferFor(const WORD* indices, DWORD count);

// Times a stretch of the present step into LayerStatistics while present timing is on:
// the GL work queued before it is waited for first (not counted), its own at its end.
// A presenting stretch also counts one present. Needs a current context.
class PresentStopwatch {
public:
    explicit PresentStopwatch(bool presenting);
    ~PresentStopwatch();
    PresentStopwatch(const PresentStopwatch&) = delete;
    PresentStopwatch& operator=(const PresentStopwatch&) = delete;

private:
    bool m_timing;
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace gl
}  // namespace d3d7
