// Containers: press routing by depth, enter and leave order, mouse switched off, placement
// of script children and shared backgrounds.
#include "game/gui/Button.h"
#include "game/gui/tests/GuiTestSupport.h"
#include "game/sampledata/SampleImageBuilder.h"

namespace {

using guitest::GuiFixture;

std::vector<std::string> g_kLog;

// A control that logs the events a container gives it.
class Probe : public Control {
public:
    Probe(const char* pcName, float fX, float fY, float fZ, float fW, float fH)
    {
        SetName(pcName);
        SetPosition(fX, fY, fZ);
        SetSize(fW, fH);
    }
    void OnMouseDown(float, float, int) override { g_kLog.push_back("down " + m_kName); }
    void OnMouseUp(float, float, int) override { g_kLog.push_back("up " + m_kName); }
    void OnMouseMove(float, float, int, float) override { g_kLog.push_back("move " + m_kName); }
    void OnMouseEnter() override { g_kLog.push_back("enter " + m_kName); }
    void OnMouseLeave() override { g_kLog.push_back("leave " + m_kName); }
};

class ContainerTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        g_kLog.clear();
    }
};

TEST_F(ContainerTest, APressGoesToTheNearestActivatedChildStrictlyUnderThePointer)
{
    struct Case {
        const char* m_pcWhat;
        float m_fZA, m_fZB;
        bool m_bActiveA, m_bActiveB;
        float m_fX, m_fY;
        const char* m_pcExpected;  // "" for nobody
    };
    // A covers 0.1..0.5 on both axes, B 0.3..0.7.
    const Case kCases[] = {
        {"nearer z wins", 0.4f, 0.3f, true, true, 0.4f, 0.4f, "B"},
        {"equal z: first listed", 0.3f, 0.3f, true, true, 0.4f, 0.4f, "A"},
        {"left edge is outside", 0.3f, 0.3f, true, true, 0.1f, 0.2f, ""},
        {"bottom edge is outside", 0.3f, 0.3f, true, true, 0.2f, 0.1f, ""},
        {"deactivated is skipped", 0.4f, 0.3f, true, false, 0.4f, 0.4f, "A"},
        {"nobody left", 0.4f, 0.3f, false, false, 0.4f, 0.4f, ""},
    };
    for (const Case& k : kCases) {
        Container kBox;
        auto* pkA = new Probe("A", 0.1f, 0.1f, k.m_fZA, 0.4f, 0.4f);
        auto* pkB = new Probe("B", 0.3f, 0.3f, k.m_fZB, 0.4f, 0.4f);
        kBox.AddChild(pkA);
        kBox.AddChild(pkB);
        pkA->SetActivated(k.m_bActiveA);
        pkB->SetActivated(k.m_bActiveB);
        g_kLog.clear();
        kBox.OnMouseDown(k.m_fX, k.m_fY, 0);
        kBox.OnMouseUp(k.m_fX, k.m_fY, 0);
        const std::string kWho = k.m_pcExpected;
        const std::vector<std::string> kExpected =
            kWho.empty() ? std::vector<std::string>{} : std::vector<std::string>{"down " + kWho, "up " + kWho};
        EXPECT_EQ(g_kLog, kExpected) << k.m_pcWhat;
        if (!kWho.empty()) {
            Control* pkHit = kWho == "A" ? static_cast<Control*>(pkA) : pkB;
            EXPECT_TRUE(pkHit->HasFocus()) << k.m_pcWhat;
        }
        // The release clears every child's pressed flag.
        EXPECT_FALSE(pkA->IsPressed());
        EXPECT_FALSE(pkB->IsPressed());
    }
}

TEST_F(ContainerTest, MovesSendLeaveAndEnterInChildOrderThenTheMoveToTheTopmost)
{
    Container kBox;
    auto* pkA = new Probe("A", 0.0f, 0.0f, 0.5f, 0.5f, 0.5f);
    auto* pkB = new Probe("B", 0.5f, 0.0f, 0.5f, 0.5f, 0.5f);
    kBox.AddChild(pkA);
    kBox.AddChild(pkB);
    kBox.OnMouseMove(0.25f, 0.25f, 0, 0);
    EXPECT_EQ(g_kLog, (std::vector<std::string>{"enter A", "move A"}));
    g_kLog.clear();
    kBox.OnMouseMove(0.75f, 0.25f, 0, 0);
    EXPECT_EQ(g_kLog, (std::vector<std::string>{"leave A", "enter B", "move B"}));
    EXPECT_FALSE(pkA->IsOver());
    EXPECT_TRUE(pkB->IsOver());

    // With the mouse switched off, pixel moves are dropped but presses still arrive
    // (800 x 600: pixel (600, 150) is (0.75, 0.25)).
    g_kLog.clear();
    GetScreenManager()->DisableMouse();
    kBox.MouseMoveAt(200, 150, 0, 0);
    EXPECT_TRUE(g_kLog.empty());
    kBox.MouseDownAt(600, 150, 0);
    EXPECT_EQ(g_kLog, (std::vector<std::string>{"down B"}));
    GetScreenManager()->EnableMouse();
    g_kLog.clear();
    kBox.MouseMoveAt(200, 150, 0, 0);
    // Child order, not leave-before-enter: A is listed first.
    EXPECT_EQ(g_kLog, (std::vector<std::string>{"enter A", "leave B", "move A"}));
}

TEST_F(ContainerTest, ScriptChildrenArePlacedInTheirContainerAndFullScreenBackgroundsAreShared)
{
    SampleCanvas kCanvas(64, 64, SampleColour{0, 80, 0, 255});
    const std::string kBackground = m_kFolder.Path("bg.nif");
    ASSERT_TRUE(WriteSampleImageNif(kBackground, kCanvas, false));
    const std::string kScript = "new Container\n{\n name \"one\"\n background \"" + kBackground +
                                "\"\n}\n"
                                "new Container\n{\n name \"two\"\n background \"" + kBackground +
                                "\"\n}\n"
                                "new Container\n{\n name \"half\"\n x 0.2\n size_x 0.6\n size_y 0.5\n"
                                " backcontainer 0\n background \"" + kBackground +
                                "\"\n new Button\n {\n  name \"inner\"\n  x 0.5\n  y 0.5\n  size_x 0.1\n"
                                "  size_y 0.1\n }\n}\n";
    ASSERT_EQ(LoadScript(kScript), 0);
    auto* pkOne = Find<Container>("one");
    auto* pkTwo = Find<Container>("two");
    auto* pkHalf = Find<Container>("half");
    ASSERT_TRUE(pkOne && pkTwo && pkHalf);
    EXPECT_TRUE(pkOne->IsBackgroundShared());
    EXPECT_EQ(pkOne->GetBackground(), pkTwo->GetBackground());
    EXPECT_NE(pkHalf->GetBackground(), pkOne->GetBackground());
    EXPECT_FALSE(pkHalf->IsBackgroundShared());
    auto* pkInner = Find<Button>("inner");
    ASSERT_NE(pkInner, nullptr);
    EXPECT_FLOAT_EQ(pkInner->GetX(), 0.5f);  // 0.5 x 0.6 + 0.2
    EXPECT_FLOAT_EQ(pkInner->GetY(), 0.25f);
    EXPECT_EQ(pkHalf->FindByName("inner"), pkInner);

    // An opaque background is drawn at once, never listed; a translucent one is listed
    // while its container is shown.
    GetScreenManager()->SetRoot(pkOne);
    EXPECT_TRUE(DrawList().empty());
    m_spRender->ClearLog();
    GetScreenManager()->DrawBackground();
    EXPECT_EQ(m_spRender->Count("DrawScreenPolygon"), pkOne->GetBackground()->GetTiles().size());
    GetScreenManager()->SetRoot(pkHalf);
    EXPECT_EQ(DrawList().size(), pkHalf->GetBackground()->GetTiles().size() + 1);
    // Deleting the shown root takes its polygons out of the list and leaves no root.
    GetGlobalScriptManager()->Clear();
    EXPECT_EQ(GetScreenManager()->GetRoot(), nullptr);
    EXPECT_TRUE(DrawList().empty());
}

}  // namespace
