// The recording back end (logs every call, draws nothing) and two threads using the GL
// back end at once.
#include <atomic>
#include <mutex>
#include <tuple>
#include <thread>

#include "platform/d3d7/tests/D3D7TestScene.h"

using namespace d3d7test;

namespace {

class Recording : public ::testing::Test {
protected:
    void SetUp() override {
        d3d7::SetBackend(d3d7::Backend::Recording);
        d3d7::ClearRecordedCalls();
    }
    void TearDown() override { d3d7::SetBackend(d3d7::Backend::OpenGL); }
};

TEST_F(Recording, LogsEveryCallWithItsArgumentsInOrder) {
    Scene s(8, 8, 16);
    ASSERT_NE(s.device, nullptr);
    IDirectDrawSurface7* tex = SolidTexture(s.dd, Argb8888(), 0xFFFFFFFFu);
    d3d7::ClearRecordedCalls();
    s.device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    s.device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    s.device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    s.device->SetTexture(0, tex);
    auto quad = FullQuad(0xFFFFFFFFu, 0);
    WORD idx[3] = {0, 1, 2};
    s.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kFullFvf, quad.data(), 6, idx, 3, 0);
    const auto calls = d3d7::GetRecordedCalls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].text, "SetRenderState(27, 1)");
    EXPECT_EQ(calls[1].text, "SetRenderState(27, 1)");  // the caller's shadowing is what tests check
    EXPECT_EQ(calls[2].args, (std::vector<std::uint64_t>{1, D3DTSS_COLOROP, D3DTOP_DISABLE}));
    EXPECT_EQ(calls[3].args, (std::vector<std::uint64_t>{0, d3d7::ObjectId(tex)}));
    EXPECT_EQ(calls[4].method, "DrawIndexedPrimitive");
    EXPECT_EQ(calls[4].args, (std::vector<std::uint64_t>{D3DPT_TRIANGLELIST, kFullFvf, 6, 3}));
    EXPECT_EQ(d3d7::GetRecordedCalls("SetRenderState").size(), 2u);
    s.device->SetTexture(0, nullptr);
    tex->Release();
}

// Clears reach the memory, so a z-buffer lock sees the cleared value.
TEST_F(Recording, ClearFillsTheZBufferMemory) {
    Scene s(8, 8, 16);
    ASSERT_EQ(D3D_OK, s.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_TARGET, 0x00102030u, 0.5f, 0));
    DDSURFACEDESC2 l = Desc();
    ASSERT_EQ(DD_OK, s.z->Lock(nullptr, &l, 0, nullptr));
    WORD v = 0;
    std::memcpy(&v, static_cast<std::uint8_t*>(l.lpSurface) + 3 * l.lPitch + 6, 2);
    s.z->Unlock(nullptr);
    EXPECT_EQ(v, 0x8000);
    EXPECT_EQ(s.Pixel(1, 1), 0x102030u);
    // Checks still apply: an index past the vertices is refused, and logged.
    auto quad = FullQuad(0xFFFFFFFFu, 0);
    WORD bad[3] = {0, 1, 9};
    EXPECT_EQ(DDERR_INVALIDPARAMS,
              s.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kFullFvf, quad.data(), 6, bad, 3, 0));
    EXPECT_EQ(d3d7::GetRecordedCalls("DrawIndexedPrimitive").size(), 1u);
}

TEST_F(Recording, TextureWorkIsLoggedToo) {
    Scene s(8, 8);
    d3d7::ClearRecordedCalls();
    IDirectDrawSurface7* tex = SolidTexture(s.dd, Argb8888(), 0xFFFFFFFFu);
    DDCOLORKEY key{0, 0};
    tex->SetColorKey(DDCKEY_SRCBLT, &key);
    const std::uint64_t id = d3d7::ObjectId(tex);
    std::vector<std::string> methods;
    for (const auto& c : d3d7::GetRecordedCalls()) {
        EXPECT_EQ(c.args.at(0), id) << c.text;
        methods.push_back(c.method);
    }
    EXPECT_EQ(methods, (std::vector<std::string>{"CreateSurface", "Lock", "Unlock", "SetColorKey"}));
    tex->Release();
}

// One thread draws frames and checks them while another creates, fills and draws its own
// textures and hands some over to be drawn by the first; each checks its pixels every time.
// A test rule refuses the set-ups it names, reading the device's stage states; without it
// the same set-up validates.
TEST_F(Recording, ValidateRuleRefusesTheSetUpsItNames) {
    Scene s(8, 8, 16);
    ASSERT_NE(s.device, nullptr);
    d3d7::SetValidateRule([](IDirect3DDevice7* device) {
        DWORD op = 0;
        device->GetTextureStageState(1, D3DTSS_COLOROP, &op);
        return op != D3DTOP_ADD;
    });
    s.device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    DWORD passes = 0;
    EXPECT_EQ(s.device->ValidateDevice(&passes), D3DERR_TOOMANYOPERATIONS);
    s.device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    EXPECT_EQ(s.device->ValidateDevice(&passes), D3D_OK);
    EXPECT_EQ(passes, 1u);
    s.device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    d3d7::SetValidateRule({});
    EXPECT_EQ(s.device->ValidateDevice(&passes), D3D_OK);
}

// Software vertex processing: positions through world, view, projection and viewport;
// lighting from the enabled lights, the ambient level and the material; texture sets
// copied. Figures worked by hand.
TEST_F(Recording, ProcessVerticesTransformsAndLightsIntoScreenVertices) {
    Scene s(8, 8, 0);
    ASSERT_NE(s.device, nullptr);
    struct In {
        float x, y, z, nx, ny, nz;
        DWORD colour;
        float u, v;
    };
    constexpr DWORD kIn = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    constexpr DWORD kOut = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2;
    IDirect3DVertexBuffer7 *src = nullptr, *dst = nullptr;
    D3DVERTEXBUFFERDESC d{sizeof d, 0, kIn, 2};
    ASSERT_EQ(D3D_OK, s.d3d->CreateVertexBuffer(&d, &src, 0));
    d.dwFVF = kOut;
    ASSERT_EQ(D3D_OK, s.d3d->CreateVertexBuffer(&d, &dst, 0));
    void* mem = nullptr;
    ASSERT_EQ(D3D_OK, src->Lock(0, &mem, nullptr));
    const In in[2] = {{0, 0, 0.5f, 0, 0, -1, 0xFF00FF00u, 0.25f, 0.75f}, {-1, 0.5f, 0, 0, 0, 1, 0, 1, 1}};
    std::memcpy(mem, in, sizeof in);
    src->Unlock();
    D3DMATRIX world = {};
    world._11 = world._22 = world._33 = world._44 = 1;
    world._41 = 1;  // one unit along x: clip x 1 is the right edge
    s.device->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
    D3DLIGHT7 light{};
    light.dltType = D3DLIGHT_DIRECTIONAL;
    light.dcvDiffuse = {{0.5f}, {0.5f}, {0.5f}, {1}};
    light.dvDirection = {{0}, {0}, {1}};
    s.device->SetLight(3, &light);
    s.device->LightEnable(3, TRUE);
    D3DMATERIAL7 material{};
    material.diffuse = {{1}, {0}, {0}, {1}};
    material.ambient = {{0}, {1}, {0}, {1}};
    s.device->SetMaterial(&material);
    s.device->SetRenderState(D3DRENDERSTATE_AMBIENT, 0x00202020u);
    s.device->SetRenderState(D3DRENDERSTATE_COLORVERTEX, FALSE);
    ASSERT_EQ(D3D_OK, dst->ProcessVertices(D3DVOP_TRANSFORM | D3DVOP_LIGHT, 0, 2, src, 0, s.device, 0));
    struct Out {
        float x, y, z, rhw;
        DWORD diffuse, specular;
        float t[4];
    } out[2];
    ASSERT_EQ(D3D_OK, dst->Lock(0, &mem, nullptr));
    std::memcpy(out, mem, sizeof out);
    dst->Unlock();
    EXPECT_FLOAT_EQ(out[0].x, 8.0f);
    EXPECT_FLOAT_EQ(out[0].y, 4.0f);
    EXPECT_FLOAT_EQ(out[0].z, 0.5f);
    EXPECT_FLOAT_EQ(out[0].rhw, 1.0f);
    EXPECT_EQ(out[0].diffuse, 0xFF802000u);  // light 0.5 x red, ambient 0x20 x green
    EXPECT_EQ(out[1].diffuse, 0xFF002000u);  // facing away: ambient only
    EXPECT_FLOAT_EQ(out[1].x, 4.0f);
    EXPECT_FLOAT_EQ(out[1].y, 2.0f);
    EXPECT_FLOAT_EQ(out[0].t[0], 0.25f);
    EXPECT_FLOAT_EQ(out[0].t[1], 0.75f);
    EXPECT_FLOAT_EQ(out[0].t[2], 0.0f);  // a set the source lacks is zero
    // Without lighting the vertex colour passes through.
    ASSERT_EQ(D3D_OK, dst->ProcessVertices(D3DVOP_TRANSFORM, 0, 1, src, 0, s.device, 0));
    ASSERT_EQ(D3D_OK, dst->Lock(0, &mem, nullptr));
    std::memcpy(out, mem, sizeof out);
    dst->Unlock();
    EXPECT_EQ(out[0].diffuse, 0xFF00FF00u);
    // Counts past either buffer, or a source that is already transformed, are refused.
    EXPECT_EQ(DDERR_INVALIDPARAMS, dst->ProcessVertices(D3DVOP_TRANSFORM, 1, 2, src, 0, s.device, 0));
    EXPECT_EQ(DDERR_INVALIDPARAMS, dst->ProcessVertices(D3DVOP_TRANSFORM, 0, 2, dst, 0, s.device, 0));
    src->Release();
    dst->Release();
}

TEST(TwoThreads, DrawingWhileAnotherThreadCreatesTextures) {
    std::atomic<int> wrong{0};
    std::atomic<bool> done{false};
    std::mutex handoverLock;
    std::vector<std::pair<IDirectDrawSurface7*, std::uint32_t>> handover;
    Scene main(16, 16);
    main.device->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    main.device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    main.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    main.device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    main.device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    std::thread loader([&]() {
        Scene side(8, 8);
        side.device->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
        side.device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        side.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        auto quad = FullQuad(0xFFFFFFFFu, 0);
        for (int i = 0; i < 60; ++i) {
            const std::uint32_t colour = 0xFF000000u | (std::uint32_t(i * 4) << 16) | 0x00FF;
            IDirectDrawSurface7* tex = SolidTexture(main.dd, Argb8888(), colour, 16);
            side.device->SetTexture(0, tex);
            side.device->DrawPrimitive(D3DPT_TRIANGLELIST, kFullFvf, quad.data(), 6, 0);
            if (!Near(side.Centre(), colour & 0xFFFFFF)) ++wrong;
            side.device->SetTexture(0, nullptr);
            std::lock_guard<std::mutex> lock(handoverLock);
            handover.emplace_back(tex, colour);
        }
        done = true;
    });
    auto quad = FullQuad(0, 0);
    int frames = 0, handed = 0;
    IDirectDrawSurface7* tex = nullptr;
    std::uint32_t texColour = 0xFFFFFFFFu;
    while (!done || frames < 60 || handed < 60) {
        {
            std::lock_guard<std::mutex> lock(handoverLock);
            if (!handover.empty()) {
                if (tex) tex->Release();
                std::tie(tex, texColour) = handover.front();
                handover.erase(handover.begin());
                ++handed;
            }
        }
        const std::uint32_t colour = 0xFF000000u | (std::uint32_t(frames % 200) << 8) | 0xFF;
        for (auto& v : quad) v.diffuse = colour;
        main.device->SetTexture(0, tex);
        main.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        main.device->BeginScene();
        main.device->DrawPrimitive(D3DPT_TRIANGLELIST, kFullFvf, quad.data(), 6, 0);
        main.device->EndScene();
        // Texture (or white) times the vertex colour.
        std::uint32_t expected = 0;
        for (int shift = 0; shift < 24; shift += 8)
            expected |= ((((texColour >> shift) & 0xFF) * ((colour >> shift) & 0xFF) + 127) / 255) << shift;
        if (!Near(main.Centre(), expected)) ++wrong;
        ++frames;
    }
    loader.join();
    main.device->SetTexture(0, nullptr);
    if (tex) tex->Release();
    EXPECT_EQ(handed, 60);
    EXPECT_EQ(wrong, 0);
}

}  // namespace
