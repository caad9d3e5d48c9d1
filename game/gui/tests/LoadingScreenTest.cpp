// The loading screen: the bar creeps towards its target and never past it; its own thread
// draws while the main thread makes textures under the renderer lock; Stop joins the
// thread and leaves the full bar drawn; menu work done outside a menu frame (the menus
// starting, the pointer switched, a found server's row) waits for the tick being drawn.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "game/gui/CLobbyListener.h"
#include "game/gui/CLoadingScreen.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/List.h"
#include "game/gui/MenuActions.h"
#include "game/gui/tests/GuiTestSupport.h"
#include "game/net/CNetServerInfo.h"
#include "game/scene/CTextureCache.h"
#include "game/shell/RendererLock.h"
#include "game/shell/SessionLink.h"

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

TEST_F(LoadingScreenTest, MenuWorkOutsideAMenuFrameWaitsForTheTickBeingDrawn)
{
    m_kFolder.Write("data/scripts/servers.txt", R"(
new Container
{
  name "base_container"
  new List
  {
    name "mp_server_list"
    x 0.1
    y 0.2
    size_x 0.8
    size_y 0.6
  }
}
)");
    const std::filesystem::path kOldFolder = std::filesystem::current_path();
    std::filesystem::current_path(m_kFolder.Path(""));
    CMenuDriver kMenus;
    kMenus.SetRenderTargets(m_spCamera, m_spRender, nullptr);
    kMenus.RequestScript("servers.txt", "base_container", true);
    kMenus.PerformPendingScript();
    CRecordingSessionLink kSession;
    SetSessionLink(&kSession);
    // Each is called by the program outside the menus' frame while a loading screen may be
    // drawing: the menus starting (pointer, camera), the pointer switched by a game type, a
    // server found by the network.
    const std::pair<const char*, std::function<void()>> akWork[] = {
        {"start", [&] { kMenus.Start(); }},
        {"pointer", [&] { kMenus.SetMouseEnabled(false); }},
        {"server", [&] {
             kSession.m_kFound.push_back(SessionServer{});
             GetLobbyListener().OnServerFound(CNetServerInfo{});
         }},
    };
    for (const auto& [pcName, kWork] : akWork) {
        SCOPED_TRACE(pcName);
        // A tick of the drawing thread holds the lock for a while.
        std::atomic<bool> bHeld{false};
        std::chrono::steady_clock::time_point kReleased;
        std::thread kTick([&] {
            CRendererLock kLock;
            bHeld.store(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            kReleased = std::chrono::steady_clock::now();
        });
        while (!bHeld.load())
            std::this_thread::yield();
        kWork();
        const auto kDone = std::chrono::steady_clock::now();
        kTick.join();
        EXPECT_GE(kDone, kReleased);
    }
    EXPECT_EQ(FindMenuControl<List>("mp_server_list")->GetRowCount(), 1);
    SetSessionLink(nullptr);
    kMenus.Stop();
    ClearMenuHandlers();
    std::filesystem::current_path(kOldFolder);
}

}  // namespace
