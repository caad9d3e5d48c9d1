// The screen manager and its primitives: background tiles, the blocking fade, roots and the
// mouse position, the draw list and pixel conversions.
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "game/gui/BitmapFontCache.h"
#include "game/gui/CGuiSharedProperties.h"
#include "game/gui/CTiledImage.h"
#include "game/gui/tests/GuiTestSupport.h"
#include "game/sampledata/SampleImageBuilder.h"

#include <cmath>

namespace {

using guitest::GuiFixture;
using Rect = CTiledImage::TileRect;

// A root that records the pixel positions it is sent.
class RecordingRoot : public Container {
public:
    void MouseMoveAt(int iX, int iY, int iButtons, float fWheel) override
    {
        m_kMoves.push_back({iX, iY});
        Container::MouseMoveAt(iX, iY, iButtons, fWheel);
    }
    std::vector<std::pair<int, int>> m_kMoves;
};

class ScreenManagerTest : public GuiFixture {};

TEST_F(ScreenManagerTest, BackgroundsAreCutIntoPowerOfTwoTilesFromTheTopLeft)
{
    // 640 x 480: strips 256, 128, 64, 32 high, each 256 + 256 + 128 wide.
    std::vector<Rect> kExpected;
    for (uint32_t uiRow : {0u, 256u, 384u, 448u}) {
        const uint32_t uiH = uiRow == 0 ? 256 : uiRow == 256 ? 128 : uiRow == 384 ? 64 : 32;
        for (uint32_t uiColumn : {0u, 256u, 512u})
            kExpected.push_back({uiColumn, uiRow, uiColumn == 512 ? 128u : 256u, uiH});
    }
    EXPECT_EQ(CTiledImage::CutTiles(640, 480), kExpected);

    // 300 x 300 covers 256 + 32 + 8 = 296 pixels each way.
    uint32_t uiRight = 0;
    uint32_t uiBottom = 0;
    for (const Rect& k : CTiledImage::CutTiles(300, 300)) {
        uiRight = std::max(uiRight, k.m_uiColumn + k.m_uiWidth);
        uiBottom = std::max(uiBottom, k.m_uiRow + k.m_uiHeight);
    }
    EXPECT_EQ(uiRight, 296u);
    EXPECT_EQ(uiBottom, 296u);
    EXPECT_TRUE(CTiledImage::CutTiles(7, 400).empty());

    // A file: the tiles carry their own pixels and are placed with image row 0 at the top.
    SampleCanvas kCanvas(640, 480, SampleColour{10, 20, 30, 255});
    kCanvas.FillRect(512, 448, 640, 480, SampleColour{200, 0, 0, 255});
    const std::string kFile = m_kFolder.Path("bg.nif");
    ASSERT_TRUE(WriteSampleImageNif(kFile, kCanvas, false));
    CTiledImage kImage(kFile);
    kImage.Load(0.0f, 0.0f, 0.5f, 1.0f, 1.0f, true);
    ASSERT_EQ(kImage.GetTiles().size(), 12u);
    const CScreenQuad& kFirst = *kImage.GetTiles().front();
    EXPECT_FLOAT_EQ(kFirst.GetX(), 0.0f);
    EXPECT_FLOAT_EQ(kFirst.GetY(), 1.0f - 256.0f / 480.0f);
    EXPECT_FLOAT_EQ(kFirst.GetWidth(), 256.0f / 640.0f);
    const CScreenQuad& kLast = *kImage.GetTiles().back();
    EXPECT_FLOAT_EQ(kLast.GetX(), 512.0f / 640.0f);
    EXPECT_NEAR(kLast.GetY(), 0.0f, 1e-6f);
    ASSERT_NE(kLast.GetTileImage(), nullptr);
    // Opaque tiles write depth without testing it and do not blend.
    NiPropertyState* pkState = kLast.GetPolygon()->GetPropertyState();
    auto* pkDepth = static_cast<NiZBufferProperty*>(pkState->GetProperty(NiProperty::ZBUFFER));
    EXPECT_FALSE(pkDepth->GetZBufferTest());
    EXPECT_TRUE(pkDepth->GetZBufferWrite());
    EXPECT_FALSE(static_cast<NiAlphaProperty*>(pkState->GetProperty(NiProperty::ALPHA))->GetAlphaBlending());

    CTiledImage kMissing(m_kFolder.Path("absent.nif"));
    kMissing.Load(0, 0, 0.5f, 1, 1, true);
    EXPECT_TRUE(kMissing.GetTiles().empty());
    kMissing.Show();
    EXPECT_TRUE(DrawList().empty());
}

TEST_F(ScreenManagerTest, FadeCornersDarkenAtTheirOwnSpeeds)
{
    CScreenManager* pkScreens = GetScreenManager();
    auto Alphas = [&] {
        std::vector<float> k;
        for (int i = 0; i < 4; ++i)
            k.push_back(pkScreens->GetFadePolygon()->m_pColor[i].a);
        return k;
    };
    // 1/12 s into a fade out (level 1/3): the corner (1, 0) is dark already, (0, 1) a third.
    pkScreens->SetFadeOutLevel(4.0f / 12.0f);
    const std::vector<float> kThird = Alphas();
    EXPECT_NEAR(kThird[0], 0.7f, 1e-5f);
    EXPECT_FLOAT_EQ(kThird[1], 1.0f);
    EXPECT_NEAR(kThird[2], 1.7f / 3.0f, 1e-5f);
    EXPECT_NEAR(kThird[3], 1.0f / 3.0f, 1e-5f);
    pkScreens->SetFadeOutLevel(1.0f);
    EXPECT_EQ(Alphas(), (std::vector<float>{1, 1, 1, 1}));
    // Fading in, the mirrored speeds.
    pkScreens->SetFadeInLevel(0.25f);
    const std::vector<float> kIn = Alphas();
    EXPECT_NEAR(kIn[0], 0.425f, 1e-5f);
    EXPECT_NEAR(kIn[1], 0.25f, 1e-5f);
    EXPECT_NEAR(kIn[2], 0.525f, 1e-5f);
    EXPECT_NEAR(kIn[3], 0.75f, 1e-5f);
    for (const NiRgba& k : std::vector<NiRgba>(pkScreens->GetFadePolygon()->m_pColor,
                                               pkScreens->GetFadePolygon()->m_pColor + 4))
        EXPECT_EQ(k.r + k.g + k.b, 0.0f);
}

TEST_F(ScreenManagerTest, SwitchScreenFadesOutAndInKeepingSoundRunningOnEveryPass)
{
    guitest::CountingSound kSound;
    Container kOld;
    Container kNew;
    GetScreenManager()->SetRoot(&kOld);
    // Each reading of the clock moves it by 0.02 s: a half lasts 13 passes (level 0.08 each).
    guitest::TestClock::Step() = 0.02;
    m_spRender->ClearLog();
    GetScreenManager()->SwitchScreen(&kNew);
    guitest::TestClock::Step() = 0.0;
    EXPECT_EQ(GetScreenManager()->GetRoot(), &kNew);
    EXPECT_FALSE(kOld.IsShown());
    EXPECT_TRUE(kNew.IsShown());
    EXPECT_LE(GetScreenManager()->GetFadeLevel(), 0.0f);
    const size_t uiPresents = m_spRender->Count("PresentFrame");
    EXPECT_EQ(uiPresents, 26u);
    EXPECT_EQ(kSound.m_iUpdates, 26);
    EXPECT_EQ(kSound.m_iLoads, 13);
    // Every pass draws the fade polygon over the camera's scene.
    EXPECT_EQ(m_spRender->Count("DrawScreenPolygon"), 26u);
    GetScreenManager()->SetRoot(nullptr);
    EXPECT_FALSE(kNew.IsShown());
}

TEST_F(ScreenManagerTest, ANewRootIsSentTheStoredMousePositionInPixels)
{
    RecordingRoot kRoot;
    GetScreenManager()->OnMouse(400, 150, 0, 0);
    EXPECT_FLOAT_EQ(GetScreenManager()->GetMouseX(), 0.5f);
    EXPECT_FLOAT_EQ(GetScreenManager()->GetMouseY(), 0.25f);
    GetScreenManager()->SetRoot(&kRoot);
    ASSERT_EQ(kRoot.m_kMoves.size(), 1u);
    EXPECT_EQ(kRoot.m_kMoves[0], std::make_pair(400, 150));
    // Enabling the mouse sends it again; disabled, moves are not routed.
    GetScreenManager()->DisableMouse();
    GetScreenManager()->EnableMouse();
    EXPECT_EQ(kRoot.m_kMoves.size(), 2u);
    int iX = 0;
    int iY = 0;
    ScreenToPixels(0.25f, 0.75f, iX, iY);
    EXPECT_EQ(std::make_pair(iX, iY), std::make_pair(200, 150));
    GetScreenManager()->SetRoot(nullptr);
}

TEST_F(ScreenManagerTest, TheDrawListReusesEmptySlotsAndListsAPolygonOnce)
{
    NiRef<NiScreenPolygon> a = new NiScreenPolygon;
    NiRef<NiScreenPolygon> b = new NiScreenPolygon;
    NiRef<NiScreenPolygon> c = new NiScreenPolygon;
    CScreenManager* pkScreens = GetScreenManager();
    pkScreens->ShowPolygon(a);
    pkScreens->ShowPolygon(b);
    pkScreens->ShowPolygon(b);
    pkScreens->HidePolygon(a);
    EXPECT_EQ(m_spCamera->GetScreenPolygons().GetAt(0), nullptr);
    pkScreens->ShowPolygon(c);
    EXPECT_EQ(m_spCamera->GetScreenPolygons().GetAt(0), c.Get());
    EXPECT_EQ(DrawList(), (std::vector<NiScreenPolygon*>{c, b}));
    pkScreens->HidePolygon(b);
    pkScreens->HidePolygon(c);
    EXPECT_TRUE(DrawList().empty());
}

TEST_F(ScreenManagerTest, ShutDownLetsGoOfEveryTextureTheGuiHolds)
{
    // Images held by the texture cache, a shared background, the bitmap font cache and the
    // shared properties: after the release only the test's own references remain.
    SampleCanvas kCanvas(16, 16, SampleColour{1, 2, 3, 255});
    const std::string kFile = m_kFolder.Path("bg.nif");
    ASSERT_TRUE(WriteSampleImageNif(kFile, kCanvas, false));
    ASSERT_EQ(LoadScript("new Container\n{\n name \"s\"\n background \"" + kFile + "\"\n}\n"), 0);
    NiRef<NiImage> spTile = Find<Container>("s")->GetBackground()->GetTiles()[0]->GetTileImage();
    NiRef<NiImage> spCached = CTextureCache::Get().GetTexture("data/menus/any.nif");
    std::string kFont(1024, '\0');
    kFont[4 * 'A' + 1] = 4;  // the record at 1024
    kFont += std::string("\0\0\0\0\2\0\2\0\1\1\1\1", 12);
    const std::string kFontFile = m_kFolder.Write("f.img", kFont);
    const std::string kPalette = m_kFolder.Write("p.act", std::string(768, '\0'));
    ASSERT_NE(BitmapFontCache::Get().LoadGlyphs(kFontFile, kPalette, "A"), nullptr);
    NiRef<NiImage> spGlyph = BitmapFontCache::Get().FindOrAddFont(kFontFile, kPalette)->m_aspTextures['A'];
    ASSERT_NE(spGlyph, nullptr);
    NiRef<NiDitherProperty> spDither = CGuiSharedProperties::GetDither();
    GetGlobalScriptManager()->Clear();
    ReleaseGuiResources();
    EXPECT_EQ(spTile->GetRefCount(), 1);
    EXPECT_EQ(spCached->GetRefCount(), 1);
    EXPECT_EQ(spGlyph->GetRefCount(), 1);
    EXPECT_EQ(spDither->GetRefCount(), 1);
    EXPECT_EQ(CTextureCache::Get().GetCount(), 0);
    EXPECT_EQ(BitmapFontCache::Get().GetFontCount(), 0);
    EXPECT_EQ(GetScreenManager()->GetRenderer(), nullptr);
    GetScreenManager()->SetRenderTargets(m_spRender, m_spCamera, nullptr);
}

}  // namespace
