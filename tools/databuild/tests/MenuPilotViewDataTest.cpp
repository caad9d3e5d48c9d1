// The menu pilot of the data set in a menu script's 3-D model view, drawn through the GL
// back end with the menu camera placed as the menu driver's start places it: the pilot
// turns and plays its keyframe file in front of the camera, and leaves the scene root
// clean when its control is hidden.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/render/NiCamera.h"
#include "engine/render/d3d/tests/D3DTestSupport.h"
#include "game/gui/ActionRotate3DObject.h"
#include "game/gui/Button.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/Container.h"
#include "game/gui/GuiRegistration.h"
#include "game/scene/CTextureCache.h"
#include "game/shell/GlobalScriptManager.h"
#include "tools/databuild/tests/DataSetSupport.h"

using namespace dataset;

namespace {

constexpr int kW = 160;
constexpr int kH = 120;

TEST_F(DataSet, MenuPilotTurnsBeforeTheMenuCameraAndLeavesWithItsControl)
{
    d3dtest::RendererFixture kFix(d3d7::Backend::OpenGL, 3, kW, kH);
    ASSERT_TRUE(kFix.m_spRender);
    // The menu camera: frustum 0.55 by 0.41, near 2, far 3000, at the origin looking at
    // (200, 0, 0) with y up.
    NiRef<NiNode> spRoot = new NiNode;
    NiRef<NiCamera> spCamera = new NiCamera;
    spCamera->SetRenderer(kFix.m_spRender);
    NiFrustum kFrustum;
    kFrustum.m_fLeft = -0.55f;
    kFrustum.m_fRight = 0.55f;
    kFrustum.m_fTop = 0.41f;
    kFrustum.m_fBottom = -0.41f;
    kFrustum.m_fFar = 3000.0f;
    kFrustum.m_fNear = 2.0f;
    spCamera->SetFrustum(kFrustum);
    spCamera->m_localTranslate = NiVec3(0, 0, 0);
    spCamera->UpdateSubtree(0.0f);
    ASSERT_TRUE(spCamera->AimAt(NiVec3(200, 0, 0), NiVec3(0, 1, 0)));
    spCamera->UpdateSubtree(0.0f);
    ASSERT_TRUE(spCamera->SetScene(spRoot));
    spRoot->UpdateSubtree(0.0f);
    GetScreenManager()->SetRenderTargets(kFix.m_spRender, spCamera, spRoot);
    CTextureCache::Get().SetRenderer(kFix.m_spRender);
    RegisterGuiScriptClasses();

    const std::filesystem::path kScript =
        std::filesystem::temp_directory_path() / ("menu_pilot_" + std::to_string(::getpid()) + ".txt");
    std::ofstream(kScript) << "new Container\n{\n name \"screen\"\n new Button\n {\n  name \"pilot\"\n"
                              "  on_idle ActionRotate3DObject\n  {\n   file \"data/kart/ph_100cc_menu1.NIF\"\n"
                              "   x 0\n   y -0.4\n   z 4\n   scale 1.5\n   tick 0.1\n  }\n }\n}\n";
    GlobalScriptManager* pkScripts = GetGlobalScriptManager();
    ASSERT_EQ(pkScripts->LoadFile(kScript.string().c_str(), false), 0);
    std::filesystem::remove(kScript);
    pkScripts->OnSceneLoaded();
    auto* pkScreen = dynamic_cast<Container*>(pkScripts->FindByName("screen"));
    auto* pkButton = dynamic_cast<Button*>(pkScripts->FindByName("pilot"));
    ASSERT_TRUE(pkScreen && pkButton);
    auto* pkView = dynamic_cast<ActionRotate3DObject*>(pkButton->GetEventAction(BaseGUI::ON_IDLE));
    ASSERT_TRUE(pkView && pkView->GetModel());

    GetScreenManager()->SetRoot(pkScreen);
    EXPECT_EQ(spRoot->GetUsedChildCount(), 1u);
    // The keyframe file as the screens name it.
    pkView->SetAnimation("data\\kart\\ph_100cc_menu1.NIF", true, 60.0f);
    ASSERT_TRUE(pkView->GetCurrentSequence());

    // One menu frame on a blue screen; the pixels that are not blue.
    auto Frame = [&](float fClock) {
        GetScreenManager()->SetMenuClock(fClock);
        kFix->SetClearColour(NiRgb(0, 0, 1));
        kFix->ClearTargets(nullptr, NiRender::CLEAR_COLOUR | NiRender::CLEAR_DEPTH);
        GetScreenManager()->UpdateRoot();
        spCamera->DrawScene();
        IDirectDrawSurface7* pkBack = kFix->GetBackSurface();
        DDSURFACEDESC2 kDesc{};
        kDesc.dwSize = sizeof kDesc;
        std::vector<bool> kDrawn(size_t(kW) * kH, false);
        if (pkBack->Lock(nullptr, &kDesc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr) != DD_OK)
            return kDrawn;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                uint32_t v = 0;
                std::memcpy(&v, static_cast<uint8_t*>(kDesc.lpSurface) + y * kDesc.lPitch + x * 4, 4);
                kDrawn[size_t(y) * kW + size_t(x)] = (v & 0xFFFFFF) != 0x0000FF;
            }
        pkBack->Unlock(nullptr);
        return kDrawn;
    };
    auto Count = [&](const std::vector<bool>& kDrawn, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += kDrawn[size_t(y) * kW + size_t(x)] ? 1 : 0;
        return n;
    };
    for (float fClock : {0.5f, 1.5f, 2.5f}) {
        const std::vector<bool> kDrawn = Frame(fClock);
        // The pilot stands in the middle of the picture; the edges stay clear.
        EXPECT_GT(Count(kDrawn, kW / 4, kH / 4, 3 * kW / 4, kH), 200) << fClock;
        EXPECT_EQ(Count(kDrawn, 0, 0, 12, kH), 0) << fClock;
        EXPECT_EQ(Count(kDrawn, kW - 12, 0, kW, kH), 0) << fClock;
    }
    EXPECT_GT(pkView->GetAnimationTime(), 0.0f);

    // Hidden with its control: the scene root is empty and nothing of the pilot is drawn.
    GetScreenManager()->SetRoot(nullptr);
    EXPECT_EQ(spRoot->GetUsedChildCount(), 0u);
    const std::vector<bool> kEmpty = Frame(3.0f);
    EXPECT_EQ(Count(kEmpty, 0, 0, kW, kH), 0);

    pkScripts->Clear();
    UnregisterGuiScriptClasses();
    ReleaseGuiResources();
    spCamera->SetScene(nullptr);
}

}  // namespace
