// Game root: the game flow runs from Start to Shutdown, and destruction lets the flow
// leave before it is deleted; the globals follow the root's life.
#include "game/shell/CGameRoot.h"
#include "game/shell/CKartApplication.h"
#include "game/shell/CTaskList.h"
#include "game/shell/CTaskState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_events;

class FlowStandIn : public CTaskState {
public:
    ~FlowStandIn() override { g_events.push_back("deleted"); }
    void Enter(CTaskRunner* pRunner) override {
        CTaskState::Enter(pRunner);
        g_events.push_back("enter");
    }
    void Leave() override {
        g_events.push_back(GetRunner() ? "leave" : "leave without runner");
        CTaskState::Leave();
    }
};

TEST(GameRoot, FlowEntersOnStartAndLeavesBeforeItIsDeleted) {
    g_events.clear();
    auto* pkDriverSet = reinterpret_cast<CDriverSet*>(0x1234);  // only stored, never used
    SetApplicationActive(true);
    {
        CGameRoot root(pkDriverSet, CGameRoot::REQUEST_MENU, std::make_unique<FlowStandIn>());
        EXPECT_FALSE(IsApplicationActive());
        EXPECT_EQ(CGameRoot::GetCurrent(), &root);
        EXPECT_EQ(CGameRoot::GetCurrentDriverSet(), pkDriverSet);
        EXPECT_TRUE(g_events.empty());
        root.Start();
        EXPECT_EQ(g_events, (std::vector<std::string>{"enter"}));
        EXPECT_EQ(root.GetTaskList()->GetCount(), 1);
        root.RequestRace();
        EXPECT_EQ(root.GetModeRequest(), CGameRoot::REQUEST_RACE);
        root.ClearModeRequest();
        // No application window: the quit request is only recorded.
        root.RequestQuit();
        EXPECT_EQ(root.GetModeRequest(), CGameRoot::REQUEST_QUIT);
    }
    EXPECT_EQ(g_events, (std::vector<std::string>{"enter", "leave", "deleted"}));
    EXPECT_EQ(CGameRoot::GetCurrent(), nullptr);
    EXPECT_EQ(CGameRoot::GetCurrentDriverSet(), nullptr);
}

}  // namespace
