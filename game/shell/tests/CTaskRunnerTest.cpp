// Task runner and task list: time budget and leftover, state chains within one tick,
// states that end, and clearing.
#include "game/shell/CTaskList.h"
#include "game/shell/CTaskRunner.h"
#include "game/shell/CTaskState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;

// A state that logs its calls, consumes a slice per update (0: nothing) and answers
// m_pNext after m_iStayUpdates updates (the default stays for ever).
class LogState : public CTaskState {
public:
    explicit LogState(std::string name) : m_name(std::move(name)) {}
    void Enter(CTaskRunner* pRunner) override {
        CTaskState::Enter(pRunner);
        g_log.push_back("enter " + m_name);
    }
    void Leave() override {
        g_log.push_back("leave " + m_name);
        CTaskState::Leave();
    }
    CTaskState* Update() override {
        g_log.push_back("update " + m_name);
        m_budgets.push_back(GetRunner()->GetBudget());
        if (m_fSlice > 0.0f)
            GetRunner()->ConsumeTime(m_fSlice);
        if (m_iStayUpdates >= 0 && static_cast<int>(m_budgets.size()) > m_iStayUpdates)
            return m_pNext;
        return this;
    }
    std::string m_name;
    float m_fSlice = 0.0f;
    int m_iStayUpdates = -1;
    CTaskState* m_pNext = nullptr;
    std::vector<float> m_budgets;
};

class TaskRunner : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
};

TEST_F(TaskRunner, StateEndingOnItsFirstUpdateLeavesInTheSameTickAndItsRunnerGoes) {
    LogState a("A");
    a.m_iStayUpdates = 0;  // answers null at once
    CTaskList list;
    list.Push(&a);
    EXPECT_EQ(list.GetCount(), 1);
    list.Tick(0.02f);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"enter A", "update A", "leave A"}));
    EXPECT_EQ(a.GetRunner(), nullptr);
    list.Tick(0.02f);  // nothing left to run
    EXPECT_EQ(g_log.size(), 3u);
}

TEST_F(TaskRunner, ChainOfStatesSwitchesWithinOneTick) {
    LogState a("A"), b("B"), c("C");
    a.m_iStayUpdates = 0;
    a.m_pNext = &b;
    b.m_iStayUpdates = 0;
    b.m_pNext = &c;
    CTaskRunner runner(&a);
    EXPECT_TRUE(runner.Run(0.02f));
    EXPECT_EQ(runner.GetState(), &c);
    EXPECT_EQ(c.GetRunner(), &runner);
    EXPECT_EQ(g_log, (std::vector<std::string>{"enter A", "update A", "leave A", "enter B", "update B", "leave B",
                                               "enter C", "update C"}));
    // Nothing consumed the budget: it carries over.
    EXPECT_FLOAT_EQ(runner.GetLeftover(), 0.02f);
}

TEST_F(TaskRunner, UnconsumedTimeAccumulatesIntoTheNextBudget) {
    LogState a("A");
    CTaskRunner runner(&a);
    runner.Run(0.02f);
    runner.Run(0.03f);
    ASSERT_EQ(a.m_budgets.size(), 2u);
    EXPECT_FLOAT_EQ(a.m_budgets[0], 0.02f);
    EXPECT_FLOAT_EQ(a.m_budgets[1], 0.05f);
}

TEST_F(TaskRunner, StateConsumingSlicesRunsAsOftenAsTheyFit) {
    LogState a("A");
    a.m_fSlice = 0.01f;
    CTaskRunner runner(&a);
    runner.Run(0.035f);
    // 0.035 -> 0.025 -> 0.015 -> 0.005 -> 0 (the last slice gets only what is left).
    EXPECT_EQ(a.m_budgets.size(), 4u);
    EXPECT_FLOAT_EQ(runner.GetLeftover(), 0.0f);
    EXPECT_FLOAT_EQ(runner.ConsumeTime(1.0f), 0.0f);  // no budget outside a tick
}

TEST_F(TaskRunner, NoTimeMeansNoUpdate) {
    LogState a("A");
    CTaskRunner runner(&a);
    EXPECT_TRUE(runner.Run(0.0f));
    EXPECT_TRUE(a.m_budgets.empty());
}

TEST_F(TaskRunner, ClearLeavesEveryStateInListOrder) {
    LogState a("A"), b("B");
    {
        CTaskList list;
        list.Push(&a);
        list.Push(&b);
        g_log.clear();
        list.Clear();
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_EQ(g_log, (std::vector<std::string>{"leave A", "leave B"}));
        list.Push(&a);
    }
    // The list's destruction clears too.
    EXPECT_EQ(g_log.back(), "leave A");
    EXPECT_EQ(a.GetRunner(), nullptr);
}

TEST_F(TaskRunner, EndedRunnerIsRemovedAndTheWalkGoesOn) {
    LogState a("A"), b("B");
    a.m_iStayUpdates = 0;
    CTaskList list;
    list.Push(&a);
    list.Push(&b);
    list.Tick(0.01f);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(b.m_budgets.size(), 1u);
    EXPECT_EQ(b.GetRunner() != nullptr, true);
}

}  // namespace
