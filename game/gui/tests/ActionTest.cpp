// The GUI's own actions: image animation passes on the menu clock with a random first
// start, wildcard matches in byte order, and screen warps.
#include "game/gui/ActionAnimableImage.h"
#include "game/gui/ActionWarp.h"
#include "game/gui/Button.h"
#include "game/gui/tests/GuiTestSupport.h"
#include "platform/win32/Crt.h"

namespace {

using guitest::GuiFixture;

class ActionTest : public GuiFixture {
protected:
    // A screen with one button animated through ten images.
    Button* LoadAnimatedButton(float fDelay)
    {
        std::string kList;
        for (int i = 0; i < 10; ++i)
            kList += (i ? "," : "") + std::string("\"data/menus/f") + std::to_string(i) + ".nif\"";
        const std::string kScript = "new Container\n{\n name \"screen\"\n new Button\n {\n  name \"b\"\n"
                                    "  size_x 0.1\n  size_y 0.1\n  state_normal ActionAnimableImage\n  {\n"
                                    "   tick 0.1\n   delay_start " + std::to_string(fDelay) +
                                    "\n   list (" + kList + ")\n  }\n }\n}\n";
        EXPECT_EQ(LoadScript(kScript), 0);
        return Find<Button>("b");
    }
    static NiImage* Frame(int i)
    {
        return CTextureCache::Get().GetTexture(("data/menus/f" + std::to_string(i) + ".nif").c_str());
    }
};

TEST_F(ActionTest, AnimationPassesStartAfterARandomDelayAndHoldTheirLastImage)
{
    CrtSrand(1234);
    const float fFirst = 2.0f * static_cast<float>(CrtRand()) / CRT_RAND_MAX * 2.0f;
    CrtSrand(1234);
    Button* pkButton = LoadAnimatedButton(2.0f);
    ASSERT_NE(pkButton, nullptr);
    auto* pkAnimation = dynamic_cast<ActionAnimableImage*>(pkButton->GetStateNormal()[0]);
    ASSERT_NE(pkAnimation, nullptr);
    EXPECT_FLOAT_EQ(pkAnimation->GetNextStart(), fFirst);
    EXPECT_GE(fFirst, 0.0f);
    EXPECT_LE(fFirst, 4.0f);
    struct Step {
        float m_fAt;  // after the first start
        int m_iImage;
        bool m_bPlaying;
    };
    // A pass lasts 1 s (ten images of 0.1 s) and the next begins 2 s after it ends.
    const Step kSteps[] = {{-0.5f, 0, false}, {0.0f, 0, true},  {0.55f, 5, true},  {1.5f, 9, true},
                           {2.5f, 9, true},   {3.0f, 0, true},  {3.35f, 3, true}};
    for (const Step& k : kSteps) {
        GetScreenManager()->SetMenuClock(fFirst + k.m_fAt);
        pkButton->UpdateFrame();
        EXPECT_EQ(pkButton->GetTextureProperty()->GetImage(), Frame(k.m_iImage)) << "at " << k.m_fAt;
        EXPECT_EQ(pkAnimation->IsPlaying(), k.m_bPlaying) << "at " << k.m_fAt;
    }
    // A deactivated owner rests on the first image.
    pkButton->SetActivated(false);
    GetScreenManager()->SetMenuClock(fFirst + 3.6f);
    pkButton->UpdateFrame();
    EXPECT_EQ(pkButton->GetTextureProperty()->GetImage(), Frame(0));
    EXPECT_FALSE(pkAnimation->IsPlaying());
}

TEST_F(ActionTest, WithoutADelayTheAnimationLoops)
{
    Button* pkButton = LoadAnimatedButton(0.0f);
    ASSERT_NE(pkButton, nullptr);
    for (float fAt : {0.0f, 0.95f, 1.0f, 1.25f}) {
        GetScreenManager()->SetMenuClock(fAt);
        pkButton->UpdateFrame();
    }
    EXPECT_EQ(pkButton->GetTextureProperty()->GetImage(), Frame(2));
}

TEST_F(ActionTest, WildcardMatchesFollowTheListInByteOrder)
{
    for (const char* pcName : {"anim10.nif", "anim02.nif", "anim01.nif", "other.nif"})
        m_kFolder.Write(std::string("menus/") + pcName, "x");
    const std::string kFolder = m_kFolder.Path("menus") + "/";
    EXPECT_EQ(ActionAnimableImage::ExpandWildcard(kFolder + "anim*.nif"),
              (std::vector<std::string>{kFolder + "anim01.nif", kFolder + "anim02.nif", kFolder + "anim10.nif"}));
    EXPECT_TRUE(ActionAnimableImage::ExpandWildcard(kFolder + "none*.nif").empty());
    ASSERT_EQ(LoadScript("new Button\n{\n name \"b\"\n state_over ActionAnimableImage\n {\n  list (\"first.nif\")\n"
                         "  wildcard \"" + kFolder + "anim*.nif\"\n }\n}\n"),
              0);
    auto* pkAnimation = dynamic_cast<ActionAnimableImage*>(Find<Button>("b")->GetStateOver()[0]);
    ASSERT_NE(pkAnimation, nullptr);
    ASSERT_EQ(pkAnimation->GetList().GetCount(), 4);
    EXPECT_EQ(pkAnimation->GetList()[0], "first.nif");
    EXPECT_EQ(pkAnimation->GetList()[3], kFolder + "anim10.nif");
    EXPECT_EQ(pkAnimation->GetFlipController()->GetImageCount(), 4u);
}

TEST_F(ActionTest, WarpsShowTheirTargetWithOrWithoutTheFade)
{
    ASSERT_EQ(LoadScript("new Container\n{\n name \"one\"\n new Button\n {\n  name \"cut\"\n  size_x 0.1\n"
                         "  size_y 0.1\n  on_click ActionWarp\n  {\n   target \"two\"\n   fade 0\n  }\n }\n"
                         " new Button\n {\n  name \"faded\"\n  size_x 0.1\n  size_y 0.1\n  on_click ActionWarp\n"
                         "  {\n   target \"one\"\n  }\n }\n new Button\n {\n  name \"nowhere\"\n  size_x 0.1\n"
                         "  size_y 0.1\n  on_click ActionWarp\n  {\n   target \"absent\"\n  }\n }\n}\n"
                         "new Container\n{\n name \"two\"\n}\n"),
              0);
    auto* pkOne = Find<Container>("one");
    auto* pkTwo = Find<Container>("two");
    GetScreenManager()->SetRoot(pkOne);
    Button* pkCut = Find<Button>("cut");
    pkCut->SetOver(true);
    pkCut->RunEvent(BaseGUI::ON_CLICK);
    EXPECT_EQ(GetScreenManager()->GetRoot(), pkTwo);
    EXPECT_FALSE(pkCut->IsOver());
    Find<Button>("nowhere")->RunEvent(BaseGUI::ON_CLICK);
    EXPECT_EQ(GetScreenManager()->GetRoot(), pkTwo);
    guitest::TestClock::Step() = 0.05;
    m_spRender->ClearLog();
    Find<Button>("faded")->RunEvent(BaseGUI::ON_CLICK);
    guitest::TestClock::Step() = 0.0;
    EXPECT_EQ(GetScreenManager()->GetRoot(), pkOne);
    EXPECT_GT(m_spRender->Count("PresentFrame"), 2u);
    GetScreenManager()->SetRoot(nullptr);
}

}  // namespace
