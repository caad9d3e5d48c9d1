// The Direct3D device: every state it keeps (render states, texture-stage states,
// transforms, viewport, material, lights, textures), argument checks, and the recording
// of calls. The drawing itself is done by a back end (OpenGL, or none when recording).
#pragma once

#include <initializer_list>
#include <map>

#include "platform/d3d7/D3D7Internal.h"

namespace d3d7 {

constexpr DWORD kStages = 8;
constexpr DWORD kMaxLights = 8;

struct LightSlot {
    D3DLIGHT7 light{};
    bool enabled = false;
};

// One draw, as the back end receives it: vertices already bounds-checked.
struct DrawCall {
    D3DPRIMITIVETYPE type;
    DWORD fvf;
    DWORD stride;
    const std::uint8_t* vertices;  // first vertex used
    DWORD vertexCount;
    const WORD* indices;  // null for non-indexed draws
    DWORD indexCount;
    VertexBuffer* buffer = nullptr;  // the vertex buffer drawn from (null: caller's memory)
    DWORD start = 0;                 // its first vertex used
};

class Device : public IDirect3DDevice7 {
public:
    Device(Direct3D* d3d, REFIID guid, Surface* target, bool record);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;

    HRESULT GetCaps(LPD3DDEVICEDESC7 lpD3DDevDesc) override;
    HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID lpArg) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT GetDirect3D(LPDIRECT3D7* lplpD3D) override;
    HRESULT SetRenderTarget(LPDIRECTDRAWSURFACE7 lpNewRenderTarget, DWORD dwFlags) override;
    HRESULT GetRenderTarget(LPDIRECTDRAWSURFACE7* lplpRenderTarget) override;
    HRESULT Clear(DWORD dwCount, LPD3DRECT lpRects, DWORD dwFlags, D3DCOLOR dwColor, D3DVALUE dvZ,
                  DWORD dwStencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, LPD3DMATRIX m) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE type, LPD3DMATRIX m) override;
    HRESULT SetViewport(LPD3DVIEWPORT7 lpViewport) override;
    HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE type, LPD3DMATRIX m) override;
    HRESULT GetViewport(LPD3DVIEWPORT7 lpViewport) override;
    HRESULT SetMaterial(LPD3DMATERIAL7 lpMaterial) override;
    HRESULT GetMaterial(LPD3DMATERIAL7 lpMaterial) override;
    HRESULT SetLight(DWORD dwLightIndex, LPD3DLIGHT7 lpLight) override;
    HRESULT GetLight(DWORD dwLightIndex, LPD3DLIGHT7 lpLight) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, LPDWORD value) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, LPVOID vertices, DWORD count,
                          DWORD dwFlags) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, LPVOID vertices, DWORD count,
                                 LPWORD indices, DWORD indexCount, DWORD dwFlags) override;
    HRESULT DrawPrimitiveVB(D3DPRIMITIVETYPE type, LPDIRECT3DVERTEXBUFFER7 vb, DWORD start,
                            DWORD count, DWORD dwFlags) override;
    HRESULT DrawIndexedPrimitiveVB(D3DPRIMITIVETYPE type, LPDIRECT3DVERTEXBUFFER7 vb, DWORD start,
                                   DWORD count, LPWORD indices, DWORD indexCount,
                                   DWORD dwFlags) override;
    HRESULT GetTexture(DWORD dwStage, LPDIRECTDRAWSURFACE7* lplpTexture) override;
    HRESULT SetTexture(DWORD dwStage, LPDIRECTDRAWSURFACE7 lpTexture) override;
    HRESULT GetTextureStageState(DWORD dwStage, D3DTEXTURESTAGESTATETYPE state,
                                 LPDWORD value) override;
    HRESULT SetTextureStageState(DWORD dwStage, D3DTEXTURESTAGESTATETYPE state,
                                 DWORD value) override;
    HRESULT ValidateDevice(LPDWORD lpdwPasses) override;
    HRESULT Load(LPDIRECTDRAWSURFACE7 lpDestTex, LPPOINT lpDestPoint, LPDIRECTDRAWSURFACE7 lpSrcTex,
                 LPRECT lprcSrcRect, DWORD dwFlags) override;
    HRESULT LightEnable(DWORD dwLightIndex, BOOL bEnable) override;
    HRESULT GetLightEnable(DWORD dwLightIndex, BOOL* pbEnable) override;

    // The enabled lights in index order (software vertex processing lights with them).
    std::vector<D3DLIGHT7> EnabledLights() const;

protected:
    ~Device() override;
    virtual HRESULT DoClear(const std::vector<RECT>& rects, DWORD flags, D3DCOLOR color, float z,
                            DWORD stencil) = 0;
    virtual HRESULT DoDraw(const DrawCall& call) = 0;
    // The arguments become a log entry only while this device records.
    void Log(const char* method, std::initializer_list<std::uint64_t> args) {
        if (m_record) Record(method, std::vector<std::uint64_t>(args));
    }
    HRESULT Draw(D3DPRIMITIVETYPE type, DWORD fvf, const std::uint8_t* vertices, DWORD count,
                 const WORD* indices, DWORD indexCount, VertexBuffer* buffer = nullptr, DWORD start = 0);
    void SetDefaults();

    std::atomic<ULONG> m_refs{1};
    bool m_record;
    Direct3D* m_d3d;
    GUID m_guid;
    D3DDEVICEDESC7 m_desc;
    Surface* m_target;
    bool m_inScene = false;
    DWORD m_rs[D3D_MAXRENDERSTATES]{};
    DWORD m_tss[kStages][D3D_MAXTEXTURESTAGESTATES]{};
    Surface* m_textures[kStages]{};
    D3DMATRIX m_world{}, m_view{}, m_proj{};
    D3DMATRIX m_texMat[kStages]{};
    D3DVIEWPORT7 m_viewport{};
    D3DMATERIAL7 m_material{};
    std::map<DWORD, LightSlot> m_lights;
};

D3DMATRIX IdentityMatrix();
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b);

}  // namespace d3d7
