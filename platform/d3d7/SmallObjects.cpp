// The layer lock, interface ids, clippers, palettes, vertex buffers and the recording log.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "platform/d3d7/D3D7Internal.h"
#include "platform/d3d7/Device.h"

// Interface ids of this layer (values of our own; nothing outside compares them).
#define KART_DEFINE_IID(name, n) \
    const IID name = {0x6b617274u, 0xd3d7, static_cast<WORD>(n), {0x8a, 0x11, 0, 0, 0, 0, 0, static_cast<BYTE>(n)}}
KART_DEFINE_IID(IID_IUnknown, 0);
KART_DEFINE_IID(IID_IDirectDraw7, 1);
KART_DEFINE_IID(IID_IDirectDrawSurface7, 2);
KART_DEFINE_IID(IID_IDirectDrawClipper, 3);
KART_DEFINE_IID(IID_IDirectDrawPalette, 4);
KART_DEFINE_IID(IID_IDirectDrawGammaControl, 5);
KART_DEFINE_IID(IID_IDirect3D7, 6);
KART_DEFINE_IID(IID_IDirect3DDevice7, 7);
KART_DEFINE_IID(IID_IDirect3DVertexBuffer7, 8);
KART_DEFINE_IID(IID_IDirect3DTnLHalDevice, 9);
KART_DEFINE_IID(IID_IDirect3DHALDevice, 10);
KART_DEFINE_IID(IID_IDirect3DRGBDevice, 11);
KART_DEFINE_IID(IID_IDirect3DRefDevice, 12);

namespace d3d7 {

namespace {
// How deep the calling thread is in the layer lock; the outermost level holds the GL work
// lock, unless a GlWorkLetGo let it go.
thread_local int t_layerDepth = 0;
thread_local bool t_glWorkLetGo = false;
}  // namespace

void LayerLock::lock() {
    m_layer.lock();
    if (t_layerDepth++ == 0) m_glWork.lock();
}

void LayerLock::unlock() {
    if (--t_layerDepth == 0) m_glWork.unlock();
    m_layer.unlock();
}

LayerLock& LayerMutex() {
    static LayerLock lock;
    return lock;
}

std::mutex& GlWorkMutex() { return LayerMutex().m_glWork; }

GlWorkLetGo::GlWorkLetGo() : m_held(t_layerDepth > 0 && !t_glWorkLetGo) {
    if (!m_held) return;
    t_glWorkLetGo = true;
    GlWorkMutex().unlock();
}

GlWorkLetGo::~GlWorkLetGo() {
    if (!m_held) return;
    GlWorkMutex().lock();
    t_glWorkLetGo = false;
}

std::uint64_t NextObjectId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

// ---------------------------------------------------------------------------------------
// Recording log
// ---------------------------------------------------------------------------------------
namespace {
std::vector<RecordedCall>& Log() {
    static std::vector<RecordedCall> log;
    return log;
}
}  // namespace

void Record(const char* method, std::vector<std::uint64_t> args) {
    RecordedCall call;
    call.method = method;
    call.args = args;
    std::ostringstream text;
    text << method << '(';
    bool first = true;
    for (std::uint64_t a : args) {
        if (!first) text << ", ";
        text << a;
        first = false;
    }
    text << ')';
    call.text = text.str();
    D3D7_LOCK;
    Log().push_back(std::move(call));
}

std::vector<RecordedCall> GetRecordedCalls() {
    D3D7_LOCK;
    return Log();
}

std::vector<RecordedCall> GetRecordedCalls(const std::string& method) {
    D3D7_LOCK;
    std::vector<RecordedCall> out;
    for (const RecordedCall& c : Log())
        if (c.method == method) out.push_back(c);
    return out;
}

void ClearRecordedCalls() {
    D3D7_LOCK;
    Log().clear();
}

std::uint64_t ObjectId(IUnknown* object) {
    if (!object) return 0;
    if (Surface* s = Surface::From(object)) return s->Id();
    if (VertexBuffer* vb = VertexBuffer::From(object)) return vb->Id();
    return 0;
}

// ---------------------------------------------------------------------------------------
// Clipper and palette
// ---------------------------------------------------------------------------------------
HRESULT Clipper::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return DDERR_INVALIDPARAMS;
    if (riid == IID_IUnknown || riid == IID_IDirectDrawClipper) {
        AddRef();
        *ppv = this;
        return DD_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG Clipper::Release() {
    const ULONG n = --m_refs;
    if (n == 0) delete this;
    return n;
}

HRESULT Clipper::SetHWnd(DWORD, HWND hWnd) {
    D3D7_LOCK;
    m_hwnd = hWnd;
    return DD_OK;
}

HRESULT Clipper::GetHWnd(HWND* lphWnd) {
    if (!lphWnd) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    *lphWnd = m_hwnd;
    return DD_OK;
}

HRESULT Palette::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return DDERR_INVALIDPARAMS;
    if (riid == IID_IUnknown || riid == IID_IDirectDrawPalette) {
        AddRef();
        *ppv = this;
        return DD_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG Palette::Release() {
    const ULONG n = --m_refs;
    if (n == 0) delete this;
    return n;
}

HRESULT Palette::GetCaps(LPDWORD lpdwCaps) {
    if (!lpdwCaps) return DDERR_INVALIDPARAMS;
    *lpdwCaps = m_caps;
    return DD_OK;
}

HRESULT Palette::GetEntries(DWORD, DWORD dwBase, DWORD dwNumEntries, PALETTEENTRY* lpEntries) {
    if (!lpEntries || dwBase > 256 || dwNumEntries > 256 - dwBase) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    std::memcpy(lpEntries, m_entries + dwBase, dwNumEntries * sizeof(PALETTEENTRY));
    return DD_OK;
}

HRESULT Palette::SetEntries(DWORD, DWORD dwStartingEntry, DWORD dwCount,
                            const PALETTEENTRY* lpEntries) {
    if (!lpEntries || dwStartingEntry > 256 || dwCount > 256 - dwStartingEntry)
        return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    std::memcpy(m_entries + dwStartingEntry, lpEntries, dwCount * sizeof(PALETTEENTRY));
    ++m_revision;
    return DD_OK;
}

// ---------------------------------------------------------------------------------------
// Vertex buffers
// ---------------------------------------------------------------------------------------
DWORD FvfTexCoordComponents(DWORD fvf, DWORD set) {
    switch ((fvf >> (16 + 2 * set)) & 3u) {
    case D3DFVF_TEXTUREFORMAT1: return 1;
    case D3DFVF_TEXTUREFORMAT3: return 3;
    case D3DFVF_TEXTUREFORMAT4: return 4;
    default: return 2;
    }
}

bool FvfTexCoordOffset(DWORD fvf, DWORD set, std::size_t& offset) {
    const DWORD pos = fvf & D3DFVF_POSITION_MASK;
    offset = pos == D3DFVF_XYZRHW ? 16 : 12;
    if (pos >= D3DFVF_XYZB1) offset += std::size_t((pos - D3DFVF_XYZB1) / 2 + 1) * 4;
    if (fvf & D3DFVF_NORMAL) offset += 12;
    if (fvf & D3DFVF_RESERVED1) offset += 4;
    if (fvf & D3DFVF_DIFFUSE) offset += 4;
    if (fvf & D3DFVF_SPECULAR) offset += 4;
    if (set >= (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT) return false;
    for (DWORD i = 0; i < set; ++i) offset += std::size_t(FvfTexCoordComponents(fvf, i)) * 4;
    return true;
}

DWORD FvfStride(DWORD fvf) {
    DWORD size = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: size = 12; break;
    case D3DFVF_XYZRHW: size = 16; break;
    case D3DFVF_XYZB1: size = 16; break;
    case D3DFVF_XYZB2: size = 20; break;
    case D3DFVF_XYZB3: size = 24; break;
    case D3DFVF_XYZB4: size = 28; break;
    case D3DFVF_XYZB5: size = 32; break;
    default: return 0;
    }
    if (fvf & D3DFVF_NORMAL) size += 12;
    if (fvf & D3DFVF_RESERVED1) size += 4;
    if (fvf & D3DFVF_DIFFUSE) size += 4;
    if (fvf & D3DFVF_SPECULAR) size += 4;
    const DWORD count = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (count > 8) return 0;
    for (DWORD i = 0; i < count; ++i) {
        size += FvfTexCoordComponents(fvf, i) * 4;
    }
    return size;
}

VertexBuffer::VertexBuffer(const D3DVERTEXBUFFERDESC& desc)
    : m_id(NextObjectId()), m_desc(desc), m_stride(FvfStride(desc.dwFVF)) {
    m_desc.dwSize = sizeof m_desc;
    m_data.assign(size_t(m_stride) * desc.dwNumVertices, 0);
}

VertexBuffer::~VertexBuffer() {
    if (m_gl.buffer) DeleteGlBuffer(m_gl.buffer);
}

VertexBuffer* VertexBuffer::From(IUnknown* p) { return dynamic_cast<VertexBuffer*>(p); }

HRESULT VertexBuffer::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return DDERR_INVALIDPARAMS;
    if (riid == IID_IUnknown || riid == IID_IDirect3DVertexBuffer7) {
        AddRef();
        *ppv = static_cast<IDirect3DVertexBuffer7*>(this);
        return DD_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG VertexBuffer::Release() {
    const ULONG n = --m_refs;
    if (n == 0) {
        D3D7_LOCK;
        delete this;
    }
    return n;
}

HRESULT VertexBuffer::Lock(DWORD dwFlags, LPVOID* lplpData, LPDWORD lpdwSize) {
    if (!lplpData) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    if (m_desc.dwCaps & D3DVBCAPS_OPTIMIZED) return D3DERR_VERTEXBUFFEROPTIMIZED;
    if (m_locked) return D3DERR_VERTEXBUFFERLOCKED;
    m_locked = true;
    m_lockFlags = dwFlags;
    *lplpData = m_data.data();
    if (lpdwSize) *lpdwSize = DWORD(m_data.size());
    return D3D_OK;
}

HRESULT VertexBuffer::Unlock() {
    D3D7_LOCK;
    if (!m_locked) return DDERR_NOTLOCKED;
    m_locked = false;
    if (!(m_lockFlags & DDLOCK_READONLY)) ++m_revision;
    return D3D_OK;
}

namespace {

// Byte offsets of the parts of a vertex of this format (-1: absent).
struct FvfLayout {
    int normal = -1, diffuse = -1, specular = -1;
    int tex[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int texFloats[8] = {};
    DWORD sets = 0;
};

FvfLayout LayoutOf(DWORD fvf) {
    FvfLayout l;
    int at = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW ? 16 : 12;
    if (fvf & D3DFVF_NORMAL) l.normal = at, at += 12;
    if (fvf & D3DFVF_RESERVED1) at += 4;
    if (fvf & D3DFVF_DIFFUSE) l.diffuse = at, at += 4;
    if (fvf & D3DFVF_SPECULAR) l.specular = at, at += 4;
    l.sets = std::min<DWORD>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 8);
    for (DWORD i = 0; i < l.sets; ++i) {
        static const int floats[4] = {2, 3, 4, 1};
        l.tex[i] = at;
        l.texFloats[i] = floats[(fvf >> (16 + 2 * i)) & 3u];
        at += 4 * l.texFloats[i];
    }
    return l;
}

struct Vec4 {
    float v[4];
};
// Row vector times matrix.
Vec4 Mul(const float p[4], const D3DMATRIX& m) {
    Vec4 r{};
    for (int j = 0; j < 4; ++j) r.v[j] = p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j] + p[3] * m.m[3][j];
    return r;
}

D3DCOLORVALUE Unpack(DWORD c) {
    // Each channel is a union of two names: brace each one.
    return {{float((c >> 16) & 255) / 255.0f}, {float((c >> 8) & 255) / 255.0f}, {float(c & 255) / 255.0f},
            {float(c >> 24) / 255.0f}};
}

DWORD Pack(float r, float g, float b, float a) {
    auto byte = [](float f) { return DWORD(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

}  // namespace

HRESULT VertexBuffer::ProcessVertices(DWORD op, DWORD destIndex, DWORD count, LPDIRECT3DVERTEXBUFFER7 srcBuffer,
                                      DWORD srcIndex, LPDIRECT3DDEVICE7 device, DWORD) {
    // Software transform (and lighting) of XYZ vertices into this buffer of screen-space
    // (XYZRHW) vertices. Clipping is left to the draw, which clips pre-transformed
    // vertices itself. Texture sets are copied set by set.
    D3D7_LOCK;
    VertexBuffer* src = From(srcBuffer);
    if (!src || !device || !(op & D3DVOP_TRANSFORM)) return DDERR_INVALIDPARAMS;
    if ((src->Fvf() & D3DFVF_POSITION_MASK) != D3DFVF_XYZ || (Fvf() & D3DFVF_POSITION_MASK) != D3DFVF_XYZRHW)
        return DDERR_INVALIDPARAMS;
    if (srcIndex > src->Count() || count > src->Count() - srcIndex || destIndex > Count() ||
        count > Count() - destIndex)
        return DDERR_INVALIDPARAMS;
    if (m_locked || src->IsLocked()) return D3DERR_VERTEXBUFFERLOCKED;
    D3DMATRIX world{}, view{}, proj{};
    D3DVIEWPORT7 vp{};
    device->GetTransform(D3DTRANSFORMSTATE_WORLD, &world);
    device->GetTransform(D3DTRANSFORMSTATE_VIEW, &view);
    device->GetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj);
    device->GetViewport(&vp);
    const FvfLayout in = LayoutOf(src->Fvf()), out = LayoutOf(Fvf());

    // Lighting set-up: enabled lights, material and its colour sources.
    const bool light = (op & D3DVOP_LIGHT) != 0;
    std::vector<D3DLIGHT7> lights;
    D3DMATERIAL7 material{};
    DWORD ambientState = 0, colorVertex = 0, normalize = 0, sources[4] = {};
    if (light) {
        if (auto* own = dynamic_cast<Device*>(device)) lights = own->EnabledLights();
        device->GetMaterial(&material);
        device->GetRenderState(D3DRENDERSTATE_AMBIENT, &ambientState);
        device->GetRenderState(D3DRENDERSTATE_COLORVERTEX, &colorVertex);
        device->GetRenderState(D3DRENDERSTATE_NORMALIZENORMALS, &normalize);
        device->GetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, &sources[0]);
        device->GetRenderState(D3DRENDERSTATE_AMBIENTMATERIALSOURCE, &sources[1]);
        device->GetRenderState(D3DRENDERSTATE_EMISSIVEMATERIALSOURCE, &sources[2]);
    }
    const D3DCOLORVALUE ambientLevel = Unpack(ambientState);

    ++m_revision;
    for (DWORD i = 0; i < count; ++i) {
        const std::uint8_t* v = src->Data() + size_t(srcIndex + i) * src->Stride();
        std::uint8_t* o = m_data.data() + size_t(destIndex + i) * m_stride;
        float p[4] = {0, 0, 0, 1};
        std::memcpy(p, v, 12);
        const Vec4 w = Mul(p, world);
        const Vec4 c = Mul(Mul(w.v, view).v, proj);
        const float rhw = c.v[3] != 0.0f ? 1.0f / c.v[3] : 1.0f;
        const float screen[4] = {float(vp.dwX) + (1.0f + c.v[0] * rhw) * 0.5f * float(vp.dwWidth),
                                 float(vp.dwY) + (1.0f - c.v[1] * rhw) * 0.5f * float(vp.dwHeight),
                                 vp.dvMinZ + c.v[2] * rhw * (vp.dvMaxZ - vp.dvMinZ), rhw};
        std::memcpy(o, screen, 16);
        DWORD diffuse = 0xFFFFFFFFu, specular = 0xFF000000u;
        if (in.diffuse >= 0) std::memcpy(&diffuse, v + in.diffuse, 4);
        if (in.specular >= 0) std::memcpy(&specular, v + in.specular, 4);
        if (light) {
            // Colours from the vertex where the material says so (colour 1 = diffuse).
            const D3DCOLORVALUE vertexColour = Unpack(diffuse);
            auto pick = [&](DWORD source, const D3DCOLORVALUE& own) {
                return colorVertex && source == D3DMCS_COLOR1 && in.diffuse >= 0 ? vertexColour : own;
            };
            const D3DCOLORVALUE md = pick(sources[0], material.diffuse), ma = pick(sources[1], material.ambient),
                                me = pick(sources[2], material.emissive);
            float n[3] = {0, 0, 0};
            if (in.normal >= 0) {
                float n4[4] = {0, 0, 0, 0};
                std::memcpy(n4, v + in.normal, 12);
                const Vec4 nw = Mul(n4, world);
                std::memcpy(n, nw.v, 12);
                const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                if (normalize && len > 0.0f)
                    for (float& f : n) f /= len;
            }
            float amb[3] = {0, 0, 0}, dif[3] = {0, 0, 0};
            for (const D3DLIGHT7& l : lights) {
                float L[3], att = 1.0f, spot = 1.0f;
                if (l.dltType == D3DLIGHT_DIRECTIONAL) {
                    L[0] = -l.dvDirection.x, L[1] = -l.dvDirection.y, L[2] = -l.dvDirection.z;
                } else {
                    const float d[3] = {l.dvPosition.x - w.v[0], l.dvPosition.y - w.v[1], l.dvPosition.z - w.v[2]};
                    const float dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                    for (int k = 0; k < 3; ++k) L[k] = dist > 0.0f ? d[k] / dist : (k == 2 ? 1.0f : 0.0f);
                    const float den = l.dvAttenuation0 + l.dvAttenuation1 * dist + l.dvAttenuation2 * dist * dist;
                    att = dist > l.dvRange ? 0.0f : (den > 0.0f ? 1.0f / den : 1.0f);
                    if (l.dltType == D3DLIGHT_SPOT) {
                        const float inner = std::cos(l.dvTheta * 0.5f), outer = std::cos(l.dvPhi * 0.5f);
                        const float rho = -(L[0] * l.dvDirection.x + L[1] * l.dvDirection.y + L[2] * l.dvDirection.z);
                        spot = rho > inner ? 1.0f
                               : rho <= outer
                                   ? 0.0f
                                   : std::pow(std::max((rho - outer) / std::max(inner - outer, 1e-6f), 0.0f),
                                              l.dvFalloff);
                    }
                }
                const float f = att * spot;
                const float nl = std::max(n[0] * L[0] + n[1] * L[1] + n[2] * L[2], 0.0f);
                amb[0] += l.dcvAmbient.r * f, amb[1] += l.dcvAmbient.g * f, amb[2] += l.dcvAmbient.b * f;
                dif[0] += l.dcvDiffuse.r * nl * f, dif[1] += l.dcvDiffuse.g * nl * f, dif[2] += l.dcvDiffuse.b * nl * f;
            }
            diffuse = Pack((ambientLevel.r + amb[0]) * ma.r + dif[0] * md.r + me.r,
                           (ambientLevel.g + amb[1]) * ma.g + dif[1] * md.g + me.g,
                           (ambientLevel.b + amb[2]) * ma.b + dif[2] * md.b + me.b, md.a);
            specular = 0xFF000000u;
        }
        if (out.diffuse >= 0) std::memcpy(o + out.diffuse, &diffuse, 4);
        if (out.specular >= 0) std::memcpy(o + out.specular, &specular, 4);
        for (DWORD t = 0; t < out.sets; ++t) {
            float coords[4] = {0, 0, 0, 0};
            if (t < in.sets) std::memcpy(coords, v + in.tex[t], size_t(4 * std::min(in.texFloats[t], out.texFloats[t])));
            std::memcpy(o + out.tex[t], coords, size_t(4 * out.texFloats[t]));
        }
    }
    return D3D_OK;
}

HRESULT VertexBuffer::GetVertexBufferDesc(LPD3DVERTEXBUFFERDESC lpVBDesc) {
    if (!lpVBDesc) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    *lpVBDesc = m_desc;
    return D3D_OK;
}

HRESULT VertexBuffer::Optimize(LPDIRECT3DDEVICE7, DWORD) {
    D3D7_LOCK;
    if (m_locked) return D3DERR_VERTEXBUFFERLOCKED;
    m_desc.dwCaps |= D3DVBCAPS_OPTIMIZED;
    return D3D_OK;
}

}  // namespace d3d7
