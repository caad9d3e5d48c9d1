// ProgressBar: values held to 0..1 with their percentage texts, the bar's vertices and its
// texture coordinates fixed at the build, the text shown while the bar is hidden, alpha.
#include "game/gui/ProgressBar.h"

#include "game/gui/BMPFont.h"
#include "game/gui/tests/GuiTestSupport.h"

namespace {

class ProgressBarTest : public guitest::GuiFixture {
protected:
    void TearDown() override
    {
        GetScreenManager()->SetRoot(nullptr);
        GuiFixture::TearDown();
    }
    ProgressBar* ShowBar(const std::string& kKeys)
    {
        EXPECT_EQ(LoadScript("new Container\n{\n name \"screen\"\n new ProgressBar\n {\n  name \"bar\"\n  x 0.1\n"
                             "  y 0.2\n  z 0.5\n  size_x 0.8\n  size_y 0.1\n  bar_pos_x 0.15\n  bar_pos_y 0.22\n"
                             "  bar_pos_size_x 0.6\n  bar_pos_size_y 0.05\n" + kKeys + " }\n}\n"),
                  0);
        GetScreenManager()->SetRoot(Find<Container>("screen"));
        return Find<ProgressBar>("bar");
    }
    bool Listed(NiScreenPolygon* pkPolygon) const
    {
        const auto kList = DrawList();
        return std::find(kList.begin(), kList.end(), pkPolygon) != kList.end();
    }
};

TEST_F(ProgressBarTest, ValuesAreHeldAndShownAsPercentages)
{
    ProgressBar* pkBar = ShowBar("  draw_text 1\n");
    ASSERT_TRUE(pkBar->GetText());
    EXPECT_EQ(pkBar->GetText()->GetText(), "0 %");
    EXPECT_FLOAT_EQ(pkBar->GetText()->GetX(), 0.1f + 0.4f - 0.025f);
    const struct {
        float m_fValue;
        float m_fStored;
        const char* m_pcText;
    } akRows[] = {{1.7f, 1.0f, "100 %"}, {-0.2f, 0.0f, "0 %"}, {0.456f, 0.456f, "45 %"}, {NAN, 0.0f, "0 %"}};
    for (const auto& k : akRows) {
        pkBar->SetValue(k.m_fValue);
        EXPECT_FLOAT_EQ(pkBar->GetValue(), k.m_fStored);
        ASSERT_TRUE(pkBar->GetText());
        EXPECT_EQ(pkBar->GetText()->GetText(), k.m_pcText);
        EXPECT_FLOAT_EQ(pkBar->GetText()->GetZ(), 0.5f);
        EXPECT_TRUE(Listed(pkBar->GetText()->GetGeometry()));
    }
    // The text made by SetValue shows even while the bar is hidden.
    GetScreenManager()->SetRoot(nullptr);
    EXPECT_FALSE(Listed(pkBar->GetBarPolygon()));
    pkBar->SetValue(0.3f);
    EXPECT_TRUE(Listed(pkBar->GetText()->GetGeometry()));
    EXPECT_FALSE(Listed(pkBar->GetBarPolygon()));
}

TEST_F(ProgressBarTest, BarGrowsToTheRightWithItsImageSqueezed)
{
    ProgressBar* pkBar = ShowBar("");
    EXPECT_FALSE(pkBar->GetText());
    NiScreenPolygon* pkQuad = pkBar->GetBarPolygon();
    ASSERT_TRUE(pkQuad);
    EXPECT_TRUE(Listed(pkQuad));
    const NiVec2 akBuilt[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (float fValue : {0.0f, 0.5f}) {
        pkBar->SetValue(fValue);
        EXPECT_FALSE(pkBar->GetText());
        const float fRight = 0.15f + 0.6f * fValue;
        const NiVec3 akExpected[4] = {{0.15f, 0.22f, 0.47f}, {fRight, 0.22f, 0.47f}, {fRight, 0.27f, 0.47f},
                                      {0.15f, 0.27f, 0.47f}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(pkQuad->m_pVertex[i].x, akExpected[i].x) << fValue << " " << i;
            EXPECT_FLOAT_EQ(pkQuad->m_pVertex[i].y, akExpected[i].y) << fValue << " " << i;
            EXPECT_FLOAT_EQ(pkQuad->m_pVertex[i].z, akExpected[i].z) << fValue << " " << i;
            EXPECT_EQ(pkQuad->m_pTexture[i].x, akBuilt[i].x);
            EXPECT_EQ(pkQuad->m_pTexture[i].y, akBuilt[i].y);
        }
    }
    // Alpha reaches the bar; a negative one is ignored.
    pkBar->SetAlpha(0.25f);
    EXPECT_FLOAT_EQ(pkQuad->m_pColor[2].a, 0.25f);
    EXPECT_FLOAT_EQ(pkBar->GetGeometry()->m_pColor[2].a, 0.25f);
    pkBar->SetAlpha(-1.0f);
    EXPECT_FLOAT_EQ(pkQuad->m_pColor[2].a, 0.25f);
}

TEST_F(ProgressBarTest, AVerticalBarTakesTheValueOfItsBuildOnTheOtherAxis)
{
    ProgressBar kBar;
    kBar.SetProperty("orientation_type", "1");
    kBar.SetValue(0.25f);
    const NiVec2* pkTexture = kBar.GetBarPolygon()->m_pTexture;
    EXPECT_FLOAT_EQ(pkTexture[0].y, 0.25f);
    EXPECT_FLOAT_EQ(pkTexture[1].x, 1.0f);
    EXPECT_FLOAT_EQ(pkTexture[2].y, 0.0f);
    // A bar rectangle the script does not give is the control's.
    kBar.SetPosition(0.2f, 0.3f, 0.5f);
    kBar.SetSize(0.4f, 0.1f);
    kBar.SetValue(1.0f);
    EXPECT_FLOAT_EQ(kBar.GetBarPolygon()->m_pVertex[2].x, 0.6f);
    EXPECT_FLOAT_EQ(kBar.GetBarPolygon()->m_pVertex[2].y, 0.4f);
}

}  // namespace
