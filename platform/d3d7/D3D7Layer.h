// What this DirectDraw/Direct3D layer offers beyond the platform's own calls: the choice
// between the OpenGL back end and the recording device, the recording log, a switch that
// makes surfaces lost (to exercise restore paths), the display depth reported to windowed
// callers, and a read-back of the presented picture for tests and screenshots.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/d3d7/d3d.h"

namespace d3d7 {

enum class Backend {
    OpenGL,     // draws real pictures through an OpenGL context
    Recording,  // draws nothing; logs every device call; surfaces are plain memory
};

// Chooses the back end of DirectDraw objects created from now on. Default: OpenGL.
void SetBackend(Backend backend);
Backend GetBackend();

// One logged call of a recording device (or of a surface operation it observes).
// method: the interface method name ("SetRenderState", "DrawIndexedPrimitiveVB", ...);
// args: its scalar arguments in order (pointers to records are logged by their key
// values, see below); text: a readable line, e.g. "SetRenderState(27, 1)".
//   SetTransform(type, 16 float bit patterns)    SetLight(index, type)
//   SetMaterial(5 colours' float bits... power)  SetTexture(stage, surface id or 0)
//   DrawPrimitive(type, fvf, count)              DrawIndexedPrimitive(type, fvf, vcount, icount)
//   DrawPrimitiveVB(type, vb id, start, count)   DrawIndexedPrimitiveVB(type, vb id, start, count, icount, indices...)
//   Clear(count, flags, colour, z bits, stencil) Load(dst id, src id)
// The recording back end also logs surface work: CreateSurface(id, caps, width, height),
// Lock(id, flags), Unlock(id), Blt(dst id, src id, flags), SetColorKey(id, flags, key),
// Present(primary id).
struct RecordedCall {
    std::string method;
    std::vector<std::uint64_t> args;
    std::string text;
};

// The calls logged by every recording device since the last clear, oldest first.
std::vector<RecordedCall> GetRecordedCalls();
void ClearRecordedCalls();
// The calls with this method name only.
std::vector<RecordedCall> GetRecordedCalls(const std::string& method);

// A stable id for a surface or vertex buffer (as logged), 0 for null.
std::uint64_t ObjectId(IUnknown* object);

// Marks every live surface lost: IsLost, Lock, Blt and Flip answer DDERR_SURFACELOST
// until the surface is restored (Restore, or RestoreAllSurfaces on its DirectDraw).
void LoseAllSurfaces();

// The depth of the desktop that windowed DirectDraw objects report (16, 24 or 32; default
// 32). Only for tests of callers that refuse some depths.
void SetDesktopDepth(DWORD bitsPerPixel);

// Texture memory of a DirectDraw object, in bytes of the top levels of its video-memory
// textures: a texture that would pass it is refused with DDERR_OUTOFMEMORY. 0 (the
// default) sets no limit. For tests of callers that evict textures.
void SetTextureMemoryLimit(DWORD bytes);

// Whether the capabilities that GetCaps reports for the driver and for the emulation layer
// carry DDCAPS_3D (default: both). Only for tests of callers that fall back to the
// emulation layer or refuse a DirectDraw without 3D.
void SetCaps3D(bool driver, bool emulation);

// The most back buffers a flipping chain may have (default 3): a primary asking for more
// is refused with DDERR_OUTOFMEMORY, as on cards without room for triple buffering.
void SetMaxFlipBackBuffers(DWORD count);

// A rule that ValidateDevice of every device consults after its own checks: given the
// device (its stage states and bound textures can be read), false refuses the set-up with
// D3DERR_TOOMANYOPERATIONS. For tests of callers that fall back when the device
// cannot draw a combination of stages in one pass. An empty rule (the default) refuses
// nothing.
using ValidateRule = std::function<bool(IDirect3DDevice7* device)>;
void SetValidateRule(ValidateRule rule);

// The picture last presented (Flip, or Blt to the primary surface), after the gamma ramp,
// as 0xAARRGGBB rows top-down. False when nothing was presented yet.
bool ReadPresentedImage(std::vector<std::uint32_t>& pixels, int& width, int& height);
// Writes such a picture (0xAARRGGBB rows top-down) to a file as a 24-bit BMP; false when
// the file cannot be written or the size does not match the pixels.
bool WriteBmp24(const char* path, const std::vector<std::uint32_t>& pixels, int width, int height);

// The entry points of the display driver module ("DDRAW.DLL") by name, as a module look-up
// would give them: "DirectDrawCreateEx", "DirectDrawEnumerateExA", "DirectDrawEnumerateA";
// null for any other name.
void* DdrawExport(const char* name);

// The name the layer's devices carry: what renders, the GL renderer's own name (GL_RENDERER)
// made short enough for a menu row: its details in brackets or after a slash, a semicolon
// or a comma go, so do a leading "Mesa" or "Mesa DRI" and trade marks, and it is cut at a
// blank to at most kRendererNameMax characters. An empty name gives "OpenGL".
constexpr size_t kRendererNameMax = 24;
std::string ShortRendererName(const std::string& renderer);

// Number of GL programs generated so far (one per distinct state combination).
int GeneratedProgramCount();

// What the GL back end did since the last reset, for benchmarks: bytes of vertices and
// indices sent to GL buffers, presents (Flip, Blt to the primary), and the seconds spent
// in the present step: the pixel work of render-target locks (after their wait for the
// drawing) and the presenting calls. With present timing on, a presenting call first
// waits for the drawing queued before it (not counted) and then for its own GL work
// (counted), so that the time is the present's alone. atlasDraws counts the draws that
// sampled a small texture from the atlas (SpeedOptions::smallTextureAtlas).
struct LayerStatistics {
    std::uint64_t bufferBytes = 0;
    std::uint64_t presents = 0;
    double presentSeconds = 0.0;
    std::uint64_t atlasDraws = 0;
};
LayerStatistics GetLayerStatistics();
void ResetLayerStatistics();
void SetPresentTiming(bool on);

// Waits until the presents handed to the layer's presenting thread are shown and makes it
// let go of the window (its GL surface can then be made current elsewhere, e.g. to read
// it). The next present takes the window again.
void FinishPresents();

// Ways in which the GL back end saves work without changing any picture. All are on by
// default; each can be switched off, to measure what it saves or to compare pictures.
struct SpeedOptions {
    // Vertices that change after their first use, and callers' own vertices, are appended
    // to a stream buffer; otherwise they replace the contents of a buffer, which makes the
    // rasteriser finish every queued draw that reads it first.
    bool streamVertices = true;
    // A writing lock of a render target does not wait for the drawing queued on it: it
    // reads nothing of the picture, and what it writes is sent after that drawing anyway.
    bool lockWithoutWait = true;
    // The end of a scene flushes only while several threads hold contexts (as a draw
    // does): the frame's scenes then reach the rasteriser as one batch at the present,
    // instead of one hand-over (and wait) per scene.
    bool sceneEndWithoutFlush = true;
    // On a software rasteriser the heap keeps its freed top and takes blocks below 4 MB
    // itself, so that the rasteriser's per-frame blocks are not faulted in again every
    // frame. Read once, when the first GL context is made.
    bool keepFrameMemory = true;
    // A depth test that passes every fragment and writes nothing (function ALWAYS, z
    // writes off) is switched off in GL: the rasteriser then reads no depth at all.
    bool skipIdleDepthTest = true;
    // A draw of one texture whose fully transparent texels leave the picture as it was
    // (their alpha is discarded by the alpha test, or blended away with nothing else
    // written) is scissored to the screen rectangle that can sample its other texels:
    // the pixels left out would not have changed. Screen-aligned quads only.
    bool scissorTransparentBorder = true;
    // An alpha test that passes alpha above 0 is left out where the blend (source alpha,
    // one minus source alpha, nothing else written) leaves the fragments it would discard
    // as they were: the shader then has no discard.
    bool skipIdleAlphaTest = true;
    // A thread of the layer shows presented pictures in the window: it waits for the
    // picture's drawing, copies it and swaps, while the presenting thread prepares the next
    // frames (at most two presents wait to be shown; a picture's texture is drawn into again
    // only once it has been shown, a flip giving the back buffer a spare picture meanwhile).
    // Callers that read the window's own surface first call FinishPresents.
    bool presentOnOwnThread = true;
    // A draw that tests no depth or stencil is drawn into the target without its z-buffer,
    // and a clear of the whole z-buffer waits until a draw or a lock uses the buffer: a
    // software rasteriser then takes its quicker paths for pictures without depth (the
    // screen's 2D layer) and clears no depth a frame never tests.
    bool attachDepthOnUse = true;
    // Textures are stored blue first, and a last texture stage whose result cannot leave
    // 0..1 is not clamped (the write clamps anyway). GL's values are the same either way;
    // a software rasteriser then shades plain textured draws that test no depth in 8-bit
    // steps, which round their own way: a few levels per channel on some pixels.
    bool eightBitShading = true;
    // Textures of one level and at most 32 texels a side are also copied into cells of
    // one shared texture, and a draw that samples one of them with clamped coordinates
    // within 0..1 samples its cell instead (its coordinates mapped there): runs of draws
    // of different small textures (glyphs of text and digits) then bind one texture, and
    // a software rasteriser stores its per-texture state once per run, not once per draw.
    // The texels are the same; the mapped coordinates may round a filter weight the
    // other way: at most a level or two per channel on a few pixels.
    bool smallTextureAtlas = true;
    // A draw without indices whose vertices go through the stream buffer is placed there
    // at a whole number of vertices from its start and drawn from that first vertex, with
    // the vertex pointers left at the start: consecutive draws of one vertex layout then
    // change no vertex state, which a software rasteriser's vertex stage would otherwise
    // take up anew for every draw.
    bool steadyVertexPointers = true;
    // Linear table fog under a perspective projection: the fog factor, affine in the eye
    // depth, is computed per vertex and interpolated (clamped per pixel) instead of being
    // computed from each pixel's interpolated depth, and the last stage of a fogged
    // program that only multiplies or selects is not clamped. The same values but for
    // float rounding: at most a level on a few pixels.
    bool vertexFog = true;
    // A draw that samples a mipmapped texture magnified at every pixel it covers (its
    // texels per pixel bounded on the processor, with a margin) samples it without
    // mipmaps: only the first level is read either way, and the rasteriser computes no
    // level of detail per pixel.
    bool magnifiedOneLevel = true;
    // The presenting thread holds up to four presents before the drawing thread waits,
    // rather than two. Its own GL work for a present (the copy into the window, the wait
    // that it is done) queues behind whatever the drawing thread sent before, on a
    // software rasteriser that serves every context in turn: with two in hand, a present
    // was shown only once the rasteriser had caught up with the drawing, and the drawing
    // thread, held until then, left the rasteriser idle while it prepared the next frame.
    // The same pictures are drawn and shown; the window is at most four frames behind.
    bool deepPresentQueue = true;
};
void SetSpeedOptions(const SpeedOptions& options);
SpeedOptions GetSpeedOptions();

// The names tools give the ways above, in the order of SPEED_WAY_NAMES: stream-vertices,
// lock-no-wait, batch-scenes, frame-memory, idle-depth, transparent-border, idle-alpha-test,
// present-thread, depth-on-use, eight-bit-shading, texture-atlas, steady-pointers, vertex-fog,
// magnified-one-level, deep-present-queue.
extern const char* const SPEED_WAY_NAMES;
// Switches off the way named; false (options unchanged) for a name that is not one of them.
bool SwitchOffSpeedWay(const std::string& way, SpeedOptions& options);

}  // namespace d3d7
