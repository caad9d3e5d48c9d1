// The Direct3D device's kept state, argument checks and call recording, and the recording
// device (which draws nothing).
#include "platform/d3d7/Device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace d3d7 {

D3DMATRIX IdentityMatrix() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

namespace {

std::uint64_t Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

bool TransformIndex(D3DTRANSFORMSTATETYPE type, DWORD& stage) {
    if (type >= D3DTRANSFORMSTATE_TEXTURE0 && type <= D3DTRANSFORMSTATE_TEXTURE7) {
        stage = type - D3DTRANSFORMSTATE_TEXTURE0;
        return true;
    }
    return false;
}

}  // namespace

Device::Device(Direct3D* d3d, REFIID guid, Surface* target, bool record)
    : m_record(record), m_d3d(d3d), m_guid(guid), m_desc(DeviceDescription(guid)), m_target(target) {
    m_d3d->AddRef();
    m_target->AddRef();
    SetDefaults();
}

Device::~Device() {
    for (Surface*& t : m_textures)
        if (t) t->Release();
    m_target->Release();
    m_d3d->Release();
}

void Device::SetDefaults() {
    m_rs[D3DRENDERSTATE_TEXTUREPERSPECTIVE] = TRUE;
    m_rs[D3DRENDERSTATE_ZENABLE] = m_target->AttachedZ() ? D3DZB_TRUE : D3DZB_FALSE;
    m_rs[D3DRENDERSTATE_FILLMODE] = D3DFILL_SOLID;
    m_rs[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
    m_rs[D3DRENDERSTATE_ZWRITEENABLE] = TRUE;
    m_rs[D3DRENDERSTATE_LASTPIXEL] = TRUE;
    m_rs[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
    m_rs[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
    m_rs[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
    m_rs[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
    m_rs[D3DRENDERSTATE_ALPHAFUNC] = D3DCMP_ALWAYS;
    m_rs[D3DRENDERSTATE_FOGTABLEMODE] = D3DFOG_NONE;
    m_rs[D3DRENDERSTATE_FOGVERTEXMODE] = D3DFOG_NONE;
    m_rs[D3DRENDERSTATE_FOGEND] = static_cast<DWORD>(Bits(1.0f));
    m_rs[D3DRENDERSTATE_FOGDENSITY] = static_cast<DWORD>(Bits(1.0f));
    m_rs[D3DRENDERSTATE_STENCILFAIL] = D3DSTENCILOP_KEEP;
    m_rs[D3DRENDERSTATE_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    m_rs[D3DRENDERSTATE_STENCILPASS] = D3DSTENCILOP_KEEP;
    m_rs[D3DRENDERSTATE_STENCILFUNC] = D3DCMP_ALWAYS;
    m_rs[D3DRENDERSTATE_STENCILMASK] = 0xFFFFFFFFu;
    m_rs[D3DRENDERSTATE_STENCILWRITEMASK] = 0xFFFFFFFFu;
    m_rs[D3DRENDERSTATE_TEXTUREFACTOR] = 0xFFFFFFFFu;
    m_rs[D3DRENDERSTATE_CLIPPING] = TRUE;
    m_rs[D3DRENDERSTATE_LIGHTING] = TRUE;
    m_rs[D3DRENDERSTATE_COLORVERTEX] = TRUE;
    m_rs[D3DRENDERSTATE_LOCALVIEWER] = TRUE;
    m_rs[D3DRENDERSTATE_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    m_rs[D3DRENDERSTATE_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    m_rs[D3DRENDERSTATE_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    m_rs[D3DRENDERSTATE_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    for (DWORD s = 0; s < kStages; ++s) {
        DWORD* t = m_tss[s];
        t[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        t[D3DTSS_TEXCOORDINDEX] = s;
        t[D3DTSS_ADDRESS] = t[D3DTSS_ADDRESSU] = t[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        t[D3DTSS_MAGFILTER] = D3DTFG_POINT;
        t[D3DTSS_MINFILTER] = D3DTFN_POINT;
        t[D3DTSS_MIPFILTER] = D3DTFP_NONE;
        t[D3DTSS_MAXANISOTROPY] = 1;
        t[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        m_texMat[s] = IdentityMatrix();
    }
    m_world = m_view = m_proj = IdentityMatrix();
    m_viewport = D3DVIEWPORT7{0, 0, m_target->Width(), m_target->Height(), 0.0f, 1.0f};
}

HRESULT Device::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return DDERR_INVALIDPARAMS;
    if (riid == IID_IUnknown || riid == IID_IDirect3DDevice7) {
        AddRef();
        *ppv = static_cast<IDirect3DDevice7*>(this);
        return D3D_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG Device::Release() {
    D3D7_LOCK;
    const ULONG n = --m_refs;
    if (n == 0) delete this;
    return n;
}

HRESULT Device::GetCaps(LPD3DDEVICEDESC7 d) {
    if (!d) return DDERR_INVALIDPARAMS;
    *d = m_desc;
    return D3D_OK;
}

HRESULT Device::EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID arg) {
    if (!callback) return DDERR_INVALIDPARAMS;
    for (const PixelLayout& l : TextureLayouts()) {
        DDPIXELFORMAT pf = l.ToDD();
        if (callback(&pf, arg) == D3DENUMRET_CANCEL) break;
    }
    return D3D_OK;
}

HRESULT Device::BeginScene() {
    D3D7_LOCK;
    Log("BeginScene", {});
    if (m_inScene) return D3DERR_SCENE_IN_SCENE;
    m_inScene = true;
    return D3D_OK;
}

HRESULT Device::EndScene() {
    D3D7_LOCK;
    Log("EndScene", {});
    if (!m_inScene) return D3DERR_SCENE_NOT_IN_SCENE;
    m_inScene = false;
    return D3D_OK;
}

HRESULT Device::GetDirect3D(LPDIRECT3D7* out) {
    if (!out) return DDERR_INVALIDPARAMS;
    m_d3d->AddRef();
    *out = m_d3d;
    return D3D_OK;
}

HRESULT Device::SetRenderTarget(LPDIRECTDRAWSURFACE7 target, DWORD) {
    D3D7_LOCK;
    Surface* s = Surface::From(target);
    Log("SetRenderTarget", {ObjectId(target)});
    if (!s || s->GetKind() != Surface::Kind::RenderTarget) return DDERR_INVALIDPARAMS;
    s->AddRef();
    m_target->Release();
    m_target = s;
    m_viewport = D3DVIEWPORT7{0, 0, s->Width(), s->Height(), 0.0f, 1.0f};
    return D3D_OK;
}

HRESULT Device::GetRenderTarget(LPDIRECTDRAWSURFACE7* out) {
    if (!out) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    m_target->AddRef();
    *out = m_target;
    return D3D_OK;
}

HRESULT Device::Clear(DWORD count, LPD3DRECT rects, DWORD flags, D3DCOLOR color, D3DVALUE z,
                      DWORD stencil) {
    D3D7_LOCK;
    Log("Clear", {count, flags, color, Bits(z), stencil});
    if (count && !rects) return DDERR_INVALIDPARAMS;
    // Buffers the target does not have are left out rather than failing the whole clear:
    // the colour is still cleared when a caller also names a missing z or stencil buffer.
    Surface* zs = m_target->AttachedZ();
    if (!zs) flags &= ~(D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
    if (zs && !(zs->Desc().ddpfPixelFormat.dwFlags & DDPF_STENCILBUFFER)) flags &= ~D3DCLEAR_STENCIL;
    if (!(flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) return D3D_OK;
    if (m_target->Display() && m_target->IsLost() != DD_OK) return DDERR_SURFACELOST;
    // Clears stay inside the viewport.
    const RECT vp{LONG(m_viewport.dwX), LONG(m_viewport.dwY), LONG(m_viewport.dwX + m_viewport.dwWidth),
                  LONG(m_viewport.dwY + m_viewport.dwHeight)};
    std::vector<RECT> out;
    auto add = [&out, &vp](RECT r) {
        r.left = std::max(r.left, vp.left);
        r.top = std::max(r.top, vp.top);
        r.right = std::min(r.right, vp.right);
        r.bottom = std::min(r.bottom, vp.bottom);
        if (r.left < r.right && r.top < r.bottom) out.push_back(r);
    };
    if (count == 0) add(vp);
    for (DWORD i = 0; i < count; ++i) add(RECT{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2});
    if (out.empty()) return D3D_OK;
    return DoClear(out, flags, color, std::clamp(z, 0.0f, 1.0f), stencil);
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE type, LPD3DMATRIX m) {
    if (!m) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    if (m_record) {
        std::vector<std::uint64_t> args{type};
        for (int i = 0; i < 16; ++i) args.push_back(Bits(m->m[i / 4][i % 4]));
        Record("SetTransform", std::move(args));
    }
    DWORD stage;
    switch (type) {
    case D3DTRANSFORMSTATE_WORLD: m_world = *m; return D3D_OK;
    case D3DTRANSFORMSTATE_VIEW: m_view = *m; return D3D_OK;
    case D3DTRANSFORMSTATE_PROJECTION: m_proj = *m; return D3D_OK;
    default:
        if (TransformIndex(type, stage)) {
            m_texMat[stage] = *m;
            return D3D_OK;
        }
        return DDERR_INVALIDPARAMS;
    }
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE type, LPD3DMATRIX m) {
    if (!m) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    DWORD stage;
    switch (type) {
    case D3DTRANSFORMSTATE_WORLD: *m = m_world; return D3D_OK;
    case D3DTRANSFORMSTATE_VIEW: *m = m_view; return D3D_OK;
    case D3DTRANSFORMSTATE_PROJECTION: *m = m_proj; return D3D_OK;
    default:
        if (TransformIndex(type, stage)) {
            *m = m_texMat[stage];
            return D3D_OK;
        }
        return DDERR_INVALIDPARAMS;
    }
}

HRESULT Device::MultiplyTransform(D3DTRANSFORMSTATETYPE type, LPD3DMATRIX m) {
    if (!m) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    D3DMATRIX current;
    if (HRESULT hr = GetTransform(type, &current); FAILED(hr)) return hr;
    D3DMATRIX product = Multiply(*m, current);
    return SetTransform(type, &product);
}

HRESULT Device::SetViewport(LPD3DVIEWPORT7 vp) {
    if (!vp) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    Log("SetViewport", {vp->dwX, vp->dwY, vp->dwWidth, vp->dwHeight, Bits(vp->dvMinZ), Bits(vp->dvMaxZ)});
    if (vp->dwWidth == 0 || vp->dwHeight == 0 || std::uint64_t(vp->dwX) + vp->dwWidth > m_target->Width() ||
        std::uint64_t(vp->dwY) + vp->dwHeight > m_target->Height() || vp->dvMinZ < 0.0f ||
        vp->dvMaxZ > 1.0f || vp->dvMinZ > vp->dvMaxZ)
        return DDERR_INVALIDPARAMS;
    m_viewport = *vp;
    return D3D_OK;
}

HRESULT Device::GetViewport(LPD3DVIEWPORT7 vp) {
    if (!vp) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    *vp = m_viewport;
    return D3D_OK;
}

HRESULT Device::SetMaterial(LPD3DMATERIAL7 mat) {
    if (!mat) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    const D3DCOLORVALUE* c[4] = {&mat->diffuse, &mat->ambient, &mat->specular, &mat->emissive};
    if (m_record) {
        std::vector<std::uint64_t> args;
        for (auto* v : c) {
            args.push_back(Bits(v->r));
            args.push_back(Bits(v->g));
            args.push_back(Bits(v->b));
            args.push_back(Bits(v->a));
        }
        args.push_back(Bits(mat->power));
        Record("SetMaterial", std::move(args));
    }
    m_material = *mat;
    return D3D_OK;
}

HRESULT Device::GetMaterial(LPD3DMATERIAL7 mat) {
    if (!mat) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    *mat = m_material;
    return D3D_OK;
}

HRESULT Device::SetLight(DWORD index, LPD3DLIGHT7 light) {
    if (!light) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    Log("SetLight", {index, light->dltType});
    if (light->dltType < D3DLIGHT_POINT || light->dltType > D3DLIGHT_DIRECTIONAL) return DDERR_INVALIDPARAMS;
    if (light->dvRange < 0.0f || !(light->dvRange <= D3DLIGHT_RANGE_MAX)) return DDERR_INVALIDPARAMS;
    if (light->dltType == D3DLIGHT_SPOT &&
        (light->dvTheta < 0.0f || light->dvPhi < light->dvTheta || light->dvPhi > 3.1415927f))
        return DDERR_INVALIDPARAMS;
    if (light->dltType != D3DLIGHT_DIRECTIONAL &&
        (light->dvAttenuation0 < 0 || light->dvAttenuation1 < 0 || light->dvAttenuation2 < 0))
        return DDERR_INVALIDPARAMS;
    m_lights[index].light = *light;
    return D3D_OK;
}

std::vector<D3DLIGHT7> Device::EnabledLights() const {
    D3D7_LOCK;
    std::vector<D3DLIGHT7> out;
    for (const auto& [index, slot] : m_lights)
        if (slot.enabled) out.push_back(slot.light);
    return out;
}

HRESULT Device::GetLight(DWORD index, LPD3DLIGHT7 light) {
    if (!light) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    auto it = m_lights.find(index);
    if (it == m_lights.end()) return DDERR_INVALIDPARAMS;
    *light = it->second.light;
    return D3D_OK;
}

HRESULT Device::LightEnable(DWORD index, BOOL enable) {
    D3D7_LOCK;
    Log("LightEnable", {index, DWORD(enable)});
    auto it = m_lights.find(index);
    if (it == m_lights.end()) {
        // A light enabled before it was set is a white directional light along +z.
        LightSlot slot;
        slot.light.dltType = D3DLIGHT_DIRECTIONAL;
        slot.light.dcvDiffuse = D3DCOLORVALUE{{1.0f}, {1.0f}, {1.0f}, {0.0f}};
        slot.light.dvDirection = D3DVECTOR{{0.0f}, {0.0f}, {1.0f}};
        it = m_lights.emplace(index, slot).first;
    }
    if (enable) {
        DWORD active = 0;
        for (auto& [i, l] : m_lights) active += (l.enabled && i != index) ? 1 : 0;
        if (active >= kMaxLights) return D3DERR_LIGHT_SET_FAILED;
    }
    it->second.enabled = enable != FALSE;
    return D3D_OK;
}

HRESULT Device::GetLightEnable(DWORD index, BOOL* enable) {
    if (!enable) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    auto it = m_lights.find(index);
    if (it == m_lights.end()) return DDERR_INVALIDPARAMS;
    *enable = it->second.enabled ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    D3D7_LOCK;
    Log("SetRenderState", {state, value});
    if (state == 0 || state >= D3D_MAXRENDERSTATES) return DDERR_INVALIDPARAMS;
    m_rs[state] = value;
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, LPDWORD value) {
    if (!value || state == 0 || state >= D3D_MAXRENDERSTATES) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    *value = m_rs[state];
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, LPDIRECTDRAWSURFACE7* out) {
    if (!out || stage >= kStages) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    *out = m_textures[stage];
    if (*out) (*out)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, LPDIRECTDRAWSURFACE7 texture) {
    D3D7_LOCK;
    Log("SetTexture", {stage, ObjectId(texture)});
    if (stage >= kStages) return DDERR_INVALIDPARAMS;
    Surface* s = Surface::From(texture);
    if (texture && (!s || s->GetKind() != Surface::Kind::Texture)) return DDERR_INVALIDPARAMS;
    if (s) s->AddRef();
    if (m_textures[stage]) m_textures[stage]->Release();
    m_textures[stage] = s;
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, LPDWORD value) {
    if (!value || stage >= kStages || state == 0 || state >= D3D_MAXTEXTURESTAGESTATES)
        return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    *value = m_tss[stage][state];
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
    D3D7_LOCK;
    Log("SetTextureStageState", {stage, state, value});
    if (stage >= kStages || state == 0 || state >= D3D_MAXTEXTURESTAGESTATES) return DDERR_INVALIDPARAMS;
    m_tss[stage][state] = value;
    // The combined address state sets both directions.
    if (state == D3DTSS_ADDRESS) m_tss[stage][D3DTSS_ADDRESSU] = m_tss[stage][D3DTSS_ADDRESSV] = value;
    return D3D_OK;
}

// The texture operations the device advertises: up to the dot product, without
// pre-modulation and bump mapping.
static bool IsOfferedOperation(DWORD op) {
    return op >= D3DTOP_DISABLE && op <= D3DTOP_DOTPRODUCT3 && op != D3DTOP_PREMODULATE &&
           op != D3DTOP_BUMPENVMAP && op != D3DTOP_BUMPENVMAPLUMINANCE;
}

HRESULT Device::ValidateDevice(LPDWORD passes) {
    D3D7_LOCK;
    Log("ValidateDevice", {});
    for (DWORD s = 0; s < kStages; ++s) {
        const DWORD cop = m_tss[s][D3DTSS_COLOROP], aop = m_tss[s][D3DTSS_ALPHAOP];
        if (cop == D3DTOP_DISABLE) break;
        if (!IsOfferedOperation(cop)) return D3DERR_UNSUPPORTEDCOLOROPERATION;
        if (!IsOfferedOperation(aop)) return D3DERR_UNSUPPORTEDALPHAOPERATION;
    }
    if (const ValidateRule& rule = CurrentValidateRule(); rule && !rule(this))
        return D3DERR_TOOMANYOPERATIONS;
    if (passes) *passes = 1;
    return D3D_OK;
}

HRESULT Device::Load(LPDIRECTDRAWSURFACE7 dstTex, LPPOINT, LPDIRECTDRAWSURFACE7 srcTex, LPRECT, DWORD) {
    D3D7_LOCK;
    Log("Load", {ObjectId(dstTex), ObjectId(srcTex)});
    Surface* dst = Surface::From(dstTex);
    Surface* src = Surface::From(srcTex);
    if (!dst || !src || dst->GetKind() != Surface::Kind::Texture) return DDERR_INVALIDPARAMS;
    std::vector<Surface*> dl = dst->MipChain(), sl = src->MipChain();
    // Each target level takes the source level of its size; a target reduced below every
    // source level (a size limit of the device) is sampled down from the largest one.
    const PALETTEENTRY* pal = src->GetPaletteObject() ? src->GetPaletteObject()->Entries() : nullptr;
    for (Surface* d : dl) {
        Surface* s = sl[0];
        for (Surface* candidate : sl)
            if (candidate->Width() == d->Width() && candidate->Height() == d->Height()) s = candidate;
        const PixelLayout& dL = d->Layout();
        const PixelLayout& sL = s->Layout();
        const bool sameSize = d->Width() == s->Width() && d->Height() == s->Height();
        const bool sameFormat = dL.bits == sL.bits && dL.r == sL.r && dL.g == sL.g && dL.b == sL.b &&
                                dL.a == sL.a && dL.flags == sL.flags;
        if (sameSize && sameFormat) {
            d->Memory() = s->Memory();
        } else {
            const DWORD sb = sL.BytesPerPixel(), db = dL.BytesPerPixel();
            for (DWORD y = 0; y < d->Height(); ++y) {
                const DWORD sy = DWORD(std::uint64_t(y) * s->Height() / d->Height());
                for (DWORD x = 0; x < d->Width(); ++x) {
                    const DWORD sx = DWORD(std::uint64_t(x) * s->Width() / d->Width());
                    std::uint8_t* out = &d->Memory()[size_t(y) * d->Pitch() + size_t(x) * db];
                    const std::uint8_t* in = &s->Memory()[size_t(sy) * s->Pitch() + size_t(sx) * sb];
                    if (dL.IsPalettized() && sL.IsPalettized()) *out = *in;
                    else WritePixel(dL, out, ReadPixel(sL, in, pal));
                }
            }
        }
        d->m_cpuDirty = true;
    }
    if (src->GetPaletteObject() && !dst->GetPaletteObject() && dst->Layout().IsPalettized())
        dst->SetPalette(src->GetPaletteObject());
    dst->m_cpuDirty = true;
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------
// Drawing: checks shared by both back ends
// ---------------------------------------------------------------------------------------
namespace {

bool PrimitiveCountValid(D3DPRIMITIVETYPE type, DWORD n) {
    switch (type) {
    case D3DPT_POINTLIST: return n >= 1;
    case D3DPT_LINELIST: return n >= 2 && n % 2 == 0;
    case D3DPT_LINESTRIP: return n >= 2;
    case D3DPT_TRIANGLELIST: return n >= 3 && n % 3 == 0;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return n >= 3;
    }
    return false;
}

}  // namespace

HRESULT Device::Draw(D3DPRIMITIVETYPE type, DWORD fvf, const std::uint8_t* vertices, DWORD count,
                     const WORD* indices, DWORD indexCount, VertexBuffer* buffer, DWORD start) {
    const DWORD stride = FvfStride(fvf);
    if (stride == 0) return D3DERR_INVALIDVERTEXFORMAT;
    if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN) return D3DERR_INVALIDPRIMITIVETYPE;
    if (!vertices || count == 0 || count > D3DMAXNUMVERTICES) return DDERR_INVALIDPARAMS;
    if (!PrimitiveCountValid(type, indices ? indexCount : count)) return DDERR_INVALIDPARAMS;
    if (indices) {
        for (DWORD i = 0; i < indexCount; ++i)
            if (indices[i] >= count) return DDERR_INVALIDPARAMS;
    }
    if (m_target->IsLost() != DD_OK) return DDERR_SURFACELOST;
    return DoDraw(DrawCall{type, fvf, stride, vertices, count, indices, indices ? indexCount : 0, buffer, start});
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, LPVOID vertices, DWORD count, DWORD) {
    D3D7_LOCK;
    Log("DrawPrimitive", {type, fvf, count});
    return Draw(type, fvf, static_cast<const std::uint8_t*>(vertices), count, nullptr, 0);
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, LPVOID vertices, DWORD count,
                                     LPWORD indices, DWORD indexCount, DWORD) {
    D3D7_LOCK;
    Log("DrawIndexedPrimitive", {type, fvf, count, indexCount});
    if (!indices) return DDERR_INVALIDPARAMS;
    return Draw(type, fvf, static_cast<const std::uint8_t*>(vertices), count, indices, indexCount);
}

HRESULT Device::DrawPrimitiveVB(D3DPRIMITIVETYPE type, LPDIRECT3DVERTEXBUFFER7 vbi, DWORD start,
                                DWORD count, DWORD) {
    D3D7_LOCK;
    Log("DrawPrimitiveVB", {type, ObjectId(vbi), start, count});
    VertexBuffer* vb = VertexBuffer::From(vbi);
    if (!vb) return DDERR_INVALIDPARAMS;
    if (vb->IsLocked()) return D3DERR_VERTEXBUFFERLOCKED;
    if (std::uint64_t(start) + count > vb->Count()) return DDERR_INVALIDPARAMS;
    return Draw(type, vb->Fvf(), vb->Data() + size_t(start) * vb->Stride(), count, nullptr, 0, vb, start);
}

HRESULT Device::DrawIndexedPrimitiveVB(D3DPRIMITIVETYPE type, LPDIRECT3DVERTEXBUFFER7 vbi, DWORD start,
                                       DWORD count, LPWORD indices, DWORD indexCount, DWORD) {
    D3D7_LOCK;
    if (m_record) {
        // The indices follow the counts, so that tests can check index patterns.
        std::vector<std::uint64_t> args{type, ObjectId(vbi), start, count, indexCount};
        if (indices) args.insert(args.end(), indices, indices + indexCount);
        Record("DrawIndexedPrimitiveVB", std::move(args));
    }
    VertexBuffer* vb = VertexBuffer::From(vbi);
    if (!vb || !indices) return DDERR_INVALIDPARAMS;
    if (vb->IsLocked()) return D3DERR_VERTEXBUFFERLOCKED;
    if (std::uint64_t(start) + count > vb->Count()) return DDERR_INVALIDPARAMS;
    return Draw(type, vb->Fvf(), vb->Data() + size_t(start) * vb->Stride(), count, indices, indexCount, vb, start);
}

// ---------------------------------------------------------------------------------------
// The recording device
// ---------------------------------------------------------------------------------------
namespace {

class RecordingDevice final : public Device {
public:
    RecordingDevice(Direct3D* d3d, REFIID guid, Surface* target) : Device(d3d, guid, target, true) {}

protected:
    // Clears reach the memory, so locks of a cleared target or z-buffer see the values.
    HRESULT DoClear(const std::vector<RECT>& rects, DWORD flags, D3DCOLOR color, float z,
                    DWORD stencil) override {
        for (const RECT& r : rects) {
            if (flags & D3DCLEAR_TARGET) {
                const DWORD bpp = m_target->Layout().BytesPerPixel();
                for (LONG y = r.top; y < r.bottom; ++y)
                    for (LONG x = r.left; x < r.right; ++x)
                        WritePixel(m_target->Layout(),
                                   &m_target->Memory()[size_t(y) * m_target->Pitch() + size_t(x) * bpp], color);
            }
            Surface* zs = m_target->AttachedZ();
            if (zs && (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) {
                const DDPIXELFORMAT& pf = zs->Desc().ddpfPixelFormat;
                const DWORD bytes = (pf.dwZBufferBitDepth + 7) / 8;
                const DWORD zmax = pf.dwZBitMask;
                for (LONG y = r.top; y < r.bottom; ++y)
                    for (LONG x = r.left; x < r.right; ++x) {
                        std::uint8_t* p = &zs->Memory()[size_t(y) * zs->Pitch() + size_t(x) * bytes];
                        DWORD v = 0;
                        std::memcpy(&v, p, bytes);
                        if (flags & D3DCLEAR_ZBUFFER)
                            v = (v & ~zmax) | (DWORD(std::lround(double(z) * zmax)) & zmax);
                        if (flags & D3DCLEAR_STENCIL)
                            v = (v & ~pf.dwStencilBitMask) | ((stencil << 24) & pf.dwStencilBitMask);
                        std::memcpy(p, &v, bytes);
                    }
            }
        }
        return D3D_OK;
    }
    HRESULT DoDraw(const DrawCall&) override { return D3D_OK; }
};

}  // namespace

HRESULT CreateGlDevice(Direct3D* d3d, REFIID guid, Surface* target, IDirect3DDevice7** out);

HRESULT CreateDeviceFor(Direct3D* d3d, REFIID guid, Surface* target, IDirect3DDevice7** out) {
    if (!target->IsGl()) {
        *out = new RecordingDevice(d3d, guid, target);
        Record("CreateDevice", {target->Id()});
        return D3D_OK;
    }
    return CreateGlDevice(d3d, guid, target, out);
}

}  // namespace d3d7
