// Widgets inside a container that is not the whole screen: the container places them after
// they were built, and their quads, text areas and scroll controls move with them.
#include "game/gui/BMPFont.h"
#include "game/gui/Button.h"
#include "game/gui/List.h"
#include "game/gui/ProgressBar.h"
#include "game/gui/TextBox.h"
#include "game/gui/tests/GuiTestSupport.h"

namespace {

using NestedWidgetsTest = guitest::GuiFixture;

TEST_F(NestedWidgetsTest, QuadsFollowTheContainersPlacement)
{
    const std::string kImage = m_kFolder.Write("i.tga", "");
    const std::string kFields = "  initial_image \"" + kImage + "\"\n  x 0.2\n  y 0.2\n  z 0.5\n  size_x 0.4\n"
                                "  size_y 0.2\n";
    ASSERT_EQ(LoadScript("new Container\n{\n name \"screen\"\n new Container\n {\n  name \"panel\"\n  x 0.5\n"
                         "  y 0.5\n  size_x 0.5\n  size_y 0.5\n"
                         "  new TextBox\n  {\n   name \"box\"\n" + kFields + "   text_size_x 1\n  }\n"
                         "  new List\n  {\n   name \"list\"\n" + kFields + "   ArrowUpFile \"" + kImage + "\"\n  }\n"
                         "  new ProgressBar\n  {\n   name \"bar\"\n" + kFields + "  }\n"
                         "  new BMPFont\n  {\n   name \"text\"\n" + kFields + "   initial_font \"" + kImage +
                         "\"\n   initial_pal \"" + kImage + "\"\n  }\n }\n}\n"),
              0);
    // x 0.2 of a panel at 0.5 that is 0.5 wide: 0.6 on the screen.
    for (const char* pcName : {"box", "list", "bar", "text"}) {
        const auto* pkControl = Find<Control>(pcName);
        ASSERT_TRUE(pkControl) << pcName;
        EXPECT_FLOAT_EQ(pkControl->GetX(), 0.6f) << pcName;
        if (const NiScreenPolygon* pkQuad = pkControl->GetGeometry()) {
            EXPECT_FLOAT_EQ(pkQuad->m_pVertex[0].x, 0.6f) << pcName;
            EXPECT_FLOAT_EQ(pkQuad->m_pVertex[2].y, 0.8f) << pcName;
        }
    }
    auto* pkBox = Find<TextBox>("box");
    EXPECT_FLOAT_EQ(pkBox->GetTextX(), 0.6f);
    EXPECT_FLOAT_EQ(pkBox->GetCursorPolygon()->m_pVertex[0].x, 0.6f);
    EXPECT_FLOAT_EQ(pkBox->GetCursorPolygon()->m_pVertex[0].y, 0.6f + 0.1f - 0.195f * 0.5f);
    auto* pkList = Find<List>("list");
    EXPECT_FLOAT_EQ(pkList->GetScrollControl(0)->GetX(), 0.97f);
    EXPECT_FLOAT_EQ(pkList->GetScrollControl(0)->GetGeometry()->m_pVertex[0].y, 0.77f);
    // The bar's rectangle, not given, is the control's.
    auto* pkBar = Find<ProgressBar>("bar");
    EXPECT_FLOAT_EQ(pkBar->GetBarPolygon()->m_pVertex[0].x, 0.6f);
    EXPECT_FLOAT_EQ(pkBar->GetBarPolygon()->m_pVertex[1].x, 1.0f);
}

}  // namespace
