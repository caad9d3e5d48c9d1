// The layer lock, interface ids, clippers, palettes, vertex buffers and the recording log.
#include <cstring>
#include <sstream>

#include "platform/d3d7/D3D7Internal.h"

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

std::recursive_mutex& LayerMutex() {
    static std::recursive_mutex mutex;
    return mutex;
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
        switch ((fvf >> (16 + 2 * i)) & 3u) {
        case D3DFVF_TEXTUREFORMAT1: size += 4; break;
        case D3DFVF_TEXTUREFORMAT2: size += 8; break;
        case D3DFVF_TEXTUREFORMAT3: size += 12; break;
        case D3DFVF_TEXTUREFORMAT4: size += 16; break;
        }
    }
    return size;
}

VertexBuffer::VertexBuffer(const D3DVERTEXBUFFERDESC& desc)
    : m_id(NextObjectId()), m_desc(desc), m_stride(FvfStride(desc.dwFVF)) {
    m_desc.dwSize = sizeof m_desc;
    m_data.assign(size_t(m_stride) * desc.dwNumVertices, 0);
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

HRESULT VertexBuffer::Lock(DWORD, LPVOID* lplpData, LPDWORD lpdwSize) {
    if (!lplpData) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    if (m_desc.dwCaps & D3DVBCAPS_OPTIMIZED) return D3DERR_VERTEXBUFFEROPTIMIZED;
    if (m_locked) return D3DERR_VERTEXBUFFERLOCKED;
    m_locked = true;
    *lplpData = m_data.data();
    if (lpdwSize) *lpdwSize = DWORD(m_data.size());
    return D3D_OK;
}

HRESULT VertexBuffer::Unlock() {
    D3D7_LOCK;
    if (!m_locked) return DDERR_NOTLOCKED;
    m_locked = false;
    return D3D_OK;
}

HRESULT VertexBuffer::ProcessVertices(DWORD, DWORD, DWORD, LPDIRECT3DVERTEXBUFFER7, DWORD,
                                      LPDIRECT3DDEVICE7, DWORD) {
    // No caller transforms vertices in software through this layer.
    return DDERR_UNSUPPORTED;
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
