// The loading screen: the bar creeps towards its target and never past it; its own thread
// draws while the main thread makes textures under the renderer lock; Stop joins the
// thread and leaves the full bar drawn.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "game/gui/CLoadingScreen.h"
#include "game/gui/tests/GuiTestSupport.h"
#include "game/scene/CTextureCache.h"
#include "game/shell/RendererLock.h"

namespace {

using LoadingScreenTest = guitest::GuiFixture;

float BarRightFor(float fProgress)
{
    return CLoadingScreen::BAR_LEFT + fProgress * (1.0f - 2.0f * CLoadingScreen::BAR_LEFT);
}

TEST_F(LoadingScreenTest, TicksCreepTowardsTheTargetAndNeverPassIt)
{
    CLoadingScreen kScreen(false);
    EXPECT_FALSE(kScreen.IsThreadRunning());
    kScreen.SetProgressStep(0.07f);
    // The bar jumps to the target set before (0.1 at first) and creeps on from there.
    kScreen.SetProgressTarget(0.3f);
    EXPECT_FLOAT_EQ(kScreen.GetProgress(), 0.1f);
    EXPECT_FLOAT_EQ(kScreen.GetBarRight(), BarRightFor(0.1f));
    kScreen.Tick();
    EXPECT_FLOAT_EQ(kScreen.GetProgress(), 0.17f);
    for (int i = 0; i < 10; ++i) {
        kScreen.Tick();
        EXPECT_LE(kScreen.GetProgress(), 0.3f);
    }
    EXPECT_FLOAT_EQ(kScreen.GetProgress(), 0.3f);
    EXPECT_FLOAT_EQ(kScreen.GetBarRight(), BarRightFor(0.3f));
    kScreen.SetProgressTarget(0.9f);
    kScreen.SetProgressStep(1.0f);
    kScreen.Tick();
    EXPECT_FLOAT_EQ(kScreen.GetProgress(), 0.9f);
    // Each tick presents one frame.
    EXPECT_EQ(m_spRender->Count("PresentFrame"), 12u);

    kScreen.Stop();
    EXPECT_TRUE(kScreen.IsStopped());
    EXPECT_FLOAT_EQ(kScreen.GetProgress(), 1.0f);
    EXPECT_EQ(m_spRender->Count("PresentFrame"), 13u);
    kScreen.Stop();
    EXPECT_EQ(m_spRender->Count("PresentFrame"), 13u);
}

TEST_F(LoadingScreenTest, DrawsOnItsThreadWhileTheMainThreadMakesTexturesAndStopJoins)
{
    CLoadingScreen kScreen;
    ASSERT_TRUE(kScreen.IsThreadRunning());
    kScreen.SetProgressStep(0.01f);
    kScreen.SetProgressTarget(0.5f);
    const auto kEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    int iMade = 0;
    while (std::chrono::steady_clock::now() < kEnd) {
        {
            CRendererLock kLock;
            CTextureCache::Get().GetTexture(("data/menus/made_" + std::to_string(iMade++ % 50) + ".nif").c_str());
            kScreen.SetProgressTarget(0.5f + 0.001f * static_cast<float>(iMade % 100));
        }
        // Loading work that needs no renderer.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(iMade, 0);
    EXPECT_GE(kScreen.GetTickCount(), 2);
    kScreen.Stop();
    EXPECT_FALSE(kScreen.IsThreadRunning());
    const int iTicks = kScreen.GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * CLoadingScreen::TICK_MS));
    EXPECT_EQ(kScreen.GetTickCount(), iTicks);
    EXPECT_FLOAT_EQ(kScreen.GetProgress(), 1.0f);
}

TEST_F(LoadingScreenTest, StopWhileTheMainThreadHoldsTheLockDoesNotWaitForever)
{
    CLoadingScreen kScreen;
    ASSERT_TRUE(kScreen.IsThreadRunning());
    // The program stops the screen from inside renderer work of its own.
    CRendererLock kLock;
    std::this_thread::sleep_for(std::chrono::milliseconds(CLoadingScreen::TICK_MS + 20));
    kScreen.Stop();
    EXPECT_FALSE(kScreen.IsThreadRunning());
}

}  // namespace
