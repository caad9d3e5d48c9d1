// Vertex buffers and index lists keep GL copies between draws: a draw shows the vertices
// and indices as they are now (changed through a lock, ProcessVertices or in place), with
// the first vertex it names, and what did not change is not sent again.
#include <cstring>
#include <vector>

#include "platform/d3d7/tests/D3D7TestScene.h"

using namespace d3d7test;

namespace {

constexpr DWORD kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

std::uint64_t BufferBytes() { return d3d7::GetLayerStatistics().bufferBytes; }

// A vertex buffer of whole-target quads (six vertices each), one colour per quad.
IDirect3DVertexBuffer7* Quads(Scene& s, std::initializer_list<DWORD> colours) {
    D3DVERTEXBUFFERDESC d{sizeof d, 0, kFullFvf, DWORD(6 * colours.size())};
    IDirect3DVertexBuffer7* vb = nullptr;
    EXPECT_EQ(D3D_OK, s.d3d->CreateVertexBuffer(&d, &vb, 0));
    void* mem = nullptr;
    EXPECT_EQ(D3D_OK, vb->Lock(DDLOCK_WRITEONLY, &mem, nullptr));
    auto* out = static_cast<FullVertex*>(mem);
    for (DWORD c : colours) {
        const std::vector<FullVertex> quad = FullQuad(c, 0);
        out = std::copy(quad.begin(), quad.end(), out);
    }
    EXPECT_EQ(D3D_OK, vb->Unlock());
    return vb;
}

void Unlit(Scene& s) {
    s.device->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    s.device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
}

TEST(VertexSources, ChangedVerticesAreDrawnAndUnchangedOnesNotSentAgain) {
    Scene s;
    Unlit(s);
    IDirect3DVertexBuffer7* vb = Quads(s, {kRed});
    ASSERT_EQ(D3D_OK, s.device->DrawPrimitiveVB(D3DPT_TRIANGLELIST, vb, 0, 6, 0));
    EXPECT_TRUE(Near(s.Centre(), 0xFF0000));
    const std::uint64_t sent = BufferBytes();
    ASSERT_EQ(D3D_OK, s.device->DrawPrimitiveVB(D3DPT_TRIANGLELIST, vb, 0, 6, 0));
    EXPECT_EQ(BufferBytes(), sent);
    // A lock that only reads changes nothing; one that writes is drawn.
    void* mem = nullptr;
    ASSERT_EQ(D3D_OK, vb->Lock(DDLOCK_READONLY, &mem, nullptr));
    ASSERT_EQ(D3D_OK, vb->Unlock());
    ASSERT_EQ(D3D_OK, s.device->DrawPrimitiveVB(D3DPT_TRIANGLELIST, vb, 0, 6, 0));
    EXPECT_EQ(BufferBytes(), sent);
    ASSERT_EQ(D3D_OK, vb->Lock(DDLOCK_WRITEONLY | DDLOCK_DISCARDCONTENTS, &mem, nullptr));
    for (int i = 0; i < 6; ++i) static_cast<FullVertex*>(mem)[i].diffuse = kGreen;
    ASSERT_EQ(D3D_OK, vb->Unlock());
    ASSERT_EQ(D3D_OK, s.device->DrawPrimitiveVB(D3DPT_TRIANGLELIST, vb, 0, 6, 0));
    EXPECT_TRUE(Near(s.Centre(), 0x00FF00));
    EXPECT_GT(BufferBytes(), sent);
    vb->Release();
}

TEST(VertexSources, FirstVertexAndIndexListsAsTheyAreNow) {
    Scene s;
    Unlit(s);
    IDirect3DVertexBuffer7* vb = Quads(s, {kRed, kGreen, kBlue});
    // The first vertex, with and without indices (counted from it).
    ASSERT_EQ(D3D_OK, s.device->DrawPrimitiveVB(D3DPT_TRIANGLELIST, vb, 6, 6, 0));
    EXPECT_TRUE(Near(s.Centre(), 0x00FF00));
    WORD indices[6] = {0, 1, 2, 3, 4, 5};
    ASSERT_EQ(D3D_OK, s.device->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, vb, 12, 6, indices, 6, 0));
    EXPECT_TRUE(Near(s.Centre(), 0x0000FF));
    ASSERT_EQ(D3D_OK, s.device->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, vb, 0, 18, indices, 6, 0));
    EXPECT_TRUE(Near(s.Centre(), 0xFF0000));
    // The same list drawn again is not sent again; changed in place, it is.
    const std::uint64_t sent = BufferBytes();
    ASSERT_EQ(D3D_OK, s.device->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, vb, 0, 18, indices, 6, 0));
    EXPECT_EQ(BufferBytes(), sent);
    for (WORD& i : indices) i = WORD(i + 12);
    ASSERT_EQ(D3D_OK, s.device->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, vb, 0, 18, indices, 6, 0));
    EXPECT_TRUE(Near(s.Centre(), 0x0000FF));
    EXPECT_EQ(BufferBytes(), sent + sizeof indices);
    // The caller's own vertices, with a shorter list at the same address first.
    for (WORD& i : indices) i = WORD(i - 12);
    const std::vector<FullVertex> quad = FullQuad(kGreen, 0);
    auto* vertices = const_cast<FullVertex*>(quad.data());
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ASSERT_EQ(D3D_OK, s.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kFullFvf, vertices, 6, indices, 3, 0));
    EXPECT_TRUE(Near(s.Pixel(1, 14), 0x000000));
    ASSERT_EQ(D3D_OK, s.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kFullFvf, vertices, 6, indices, 6, 0));
    EXPECT_TRUE(Near(s.Pixel(1, 14), 0x00FF00));
    vb->Release();
}

// A buffer that ProcessVertices writes is drawn with the vertices it wrote last.
TEST(VertexSources, ProcessedVerticesAreDrawnAsWritten) {
    Scene s;
    Unlit(s);
    IDirect3DVertexBuffer7* src = Quads(s, {kRed});
    D3DVERTEXBUFFERDESC d{sizeof d, 0, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1, 6};
    IDirect3DVertexBuffer7* screen = nullptr;
    ASSERT_EQ(D3D_OK, s.d3d->CreateVertexBuffer(&d, &screen, 0));
    ASSERT_EQ(D3D_OK, screen->ProcessVertices(D3DVOP_TRANSFORM, 0, 6, src, 0, s.device, 0));
    ASSERT_EQ(D3D_OK, s.device->DrawPrimitiveVB(D3DPT_TRIANGLELIST, screen, 0, 6, 0));
    EXPECT_TRUE(Near(s.Centre(), 0xFF0000));
    // Moved off the target's left half: the centre's right neighbourhood keeps red, the
    // left edge shows what the quad left.
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x000000FFu, 1.0f, 0);
    D3DMATRIX world{};
    world._11 = world._22 = world._33 = world._44 = 1;
    world._41 = 1.0f;
    s.device->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
    ASSERT_EQ(D3D_OK, screen->ProcessVertices(D3DVOP_TRANSFORM, 0, 6, src, 0, s.device, 0));
    ASSERT_EQ(D3D_OK, s.device->DrawPrimitiveVB(D3DPT_TRIANGLELIST, screen, 0, 6, 0));
    EXPECT_TRUE(Near(s.Pixel(2, 8), 0x0000FF));
    EXPECT_TRUE(Near(s.Pixel(12, 8), 0xFF0000));
    screen->Release();
    src->Release();
}

}  // namespace
