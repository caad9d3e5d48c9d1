// Two textures first used in the same draw: each stage samples its own texture (uploading
// the second must not rebind the first stage's unit).
#include <gtest/gtest.h>

#include "platform/d3d7/tests/D3D7TestScene.h"

using namespace d3d7test;

TEST(MultiStageUpload, EachStageSamplesItsOwnNewTexture) {
    d3d7::SetBackend(d3d7::Backend::OpenGL);
    Scene s(16, 16);
    IDirectDrawSurface7* white = SolidTexture(s.dd, Argb8888(), 0xFFFFFFFF);
    IDirectDrawSurface7* grey = SolidTexture(s.dd, Argb8888(), 0xFF808080);
    s.device->SetTexture(0, white);
    s.device->SetTexture(1, grey);
    s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    s.device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    s.device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    s.device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    s.device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    s.device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    s.device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    s.device->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    auto quad = FullQuad(0xFFFFFFFF, 0);
    ASSERT_EQ(D3D_OK, s.device->BeginScene());
    ASSERT_EQ(D3D_OK, s.device->DrawPrimitive(D3DPT_TRIANGLELIST, kFullFvf, quad.data(), 6, 0));
    s.device->EndScene();
    EXPECT_TRUE(Near(s.Centre(), 0x808080));
    white->Release();
    grey->Release();
}
