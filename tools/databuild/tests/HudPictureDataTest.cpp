// The race HUD of the data set drawn through the GL back end at 640 x 480: a race of 8 karts
// driven by the test (kart states, lap events, the race clock). At -4 s the countdown shows
// "3"; at +10 s the watched kart's speed digits and a marker per kart are on the map, and
// the race position stands clear of the map's frame; the small screen's panel section is
// the one used. Karts on a layout's road stand on the road of its mini-map picture.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/NiImage.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiRawImageData.h"
#include "engine/render/NiCamera.h"
#include "engine/render/d3d/tests/D3DTestSupport.h"
#include "game/gui/BMPFont.h"
#include "game/gui/CInGameInterface.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/FastFont.h"
#include "game/gui/KartList.h"
#include "game/gui/LapDisplays.h"
#include "game/gui/RaceFlags.h"
#include "game/gui/RaceTrack.h"
#include "game/gui/SpeedoMeter.h"
#include "game/gui/tests/HudTestSupport.h"
#include "game/career/CTrackInfo.h"
#include "game/sampledata/SampleCircuitLayout.h"
#include "game/sampledata/SampleHudBuilder.h"
#include "game/scene/CTextureCache.h"
#include "game/shell/GlobalScriptManager.h"
#include "tools/databuild/tests/DataSetSupport.h"

using namespace dataset;

namespace {

constexpr int kW = 640;
constexpr int kH = 480;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// The data set's race HUD over a GL renderer of that size: the menu font, the width
// setting at that width (the program's own setting when an earlier test of this program
// registered it), the string table and a race of 3 laps on stade-court. The test sets up
// the race and the root's nodes, then loads the HUD; all is put back when it goes.
struct HudScene {
    HudScene(int iWidth, int iHeight) : m_kFix(d3d7::Backend::OpenGL, 3, iWidth, iHeight)
    {
        if (!m_kFix.m_spRender)
            return;
        m_spCamera = new NiCamera;
        m_spCamera->SetRenderer(m_kFix.m_spRender);
        m_spRoot = new NiNode;
        m_pkMenus = std::make_unique<CMenuDriver>();  // the menu font
        GetScreenManager()->SetRenderTargets(m_kFix.m_spRender, m_spCamera, m_spRoot);
        CTextureCache::Get().SetRenderer(m_kFix.m_spRender);
        m_iWidth = iWidth;
        m_bRegistered = GetGlobalScriptManager()->FindProperty("Render.Width") != nullptr;
        if (m_bRegistered)
            m_piWidth = static_cast<int*>(GetGlobalScriptManager()->FindProperty("Render.Width")->GetTarget());
        else
            GetGlobalScriptManager()->AddProperty("Render.Width", ScriptBinding::BindInt(&m_iWidth));
        m_iOldWidth = *m_piWidth;
        *m_piWidth = iWidth;
        StringTable::GetInstance().Load("data/scripts/local.txt");
        m_kRace.laps = 3;
        m_kRace.stem = "stade-court";
        m_bSetUp = true;
    }
    ~HudScene()
    {
        if (!m_bSetUp)
            return;
        m_pkHud.reset();
        SetHudRaceSource(nullptr);
        *m_piWidth = m_iOldWidth;
        if (!m_bRegistered)
            GetGlobalScriptManager()->RemoveProperty("Render.Width");
        StringTable::GetInstance().Clear();
        GetGlobalScriptManager()->Clear();
        GetScreenManager()->SetRoot(nullptr);
    }
    bool HasRenderer() const { return m_kFix.m_spRender != nullptr; }
    void LoadHud()
    {
        SetHudRaceSource(&m_kRace);
        m_pkHud = std::make_unique<CInGameInterface>();
        m_pkHud->Load();
    }

    // In the order the scene is built: it goes in the reverse order.
    d3dtest::RendererFixture m_kFix;
    NiRef<NiCamera> m_spCamera;
    NiRef<NiNode> m_spRoot;
    std::unique_ptr<CMenuDriver> m_pkMenus;
    bool m_bSetUp = false;
    bool m_bRegistered = false;
    int m_iWidth = 0;
    int* m_piWidth = &m_iWidth;
    int m_iOldWidth = 0;
    hudtest::TestSource m_kRace;
    std::unique_ptr<CInGameInterface> m_pkHud;
};

TEST_F(DataSet, RaceHudOfTheDataSetDrawsTheCountdownTheSpeedAndEveryKartsMarker)
{
    HudScene kScene(kW, kH);
    ASSERT_TRUE(kScene.HasRenderer());
    // The track's two corner nodes of the mini-map.
    NiNode* apkCorner[2] = {new NiNode, new NiNode};
    apkCorner[0]->AssignName("position01");
    apkCorner[1]->AssignName("position02");
    apkCorner[0]->m_worldTranslate = NiVec3(-100.0f, 0.0f, -100.0f);
    apkCorner[1]->m_worldTranslate = NiVec3(100.0f, 0.0f, 100.0f);
    kScene.m_spRoot->InsertChild(apkCorner[0]);
    kScene.m_spRoot->InsertChild(apkCorner[1]);

    hudtest::TestSource& kRace = kScene.m_kRace;
    kRace.karts = 8;
    kRace.rpmScale = 13500.0f;
    kScene.LoadHud();
    std::unique_ptr<CInGameInterface>& pkHud = kScene.m_pkHud;
    ASSERT_TRUE(pkHud->GetRoot());
    ASSERT_TRUE(pkHud->GetSpeedoMeter() && pkHud->GetLapTime() && pkHud->GetBestTime() && pkHud->GetKartList() &&
                pkHud->GetRaceTrack() && pkHud->GetFlag() && pkHud->GetCountDown());
    // The 640 x 480 panel of the number file.
    EXPECT_FLOAT_EQ(pkHud->GetLayout().m_fX0, 0.01f);
    EXPECT_FLOAT_EQ(pkHud->GetLapTime()->GetGeometry()->m_pVertex[0].x, 0.01f);

    auto Picture = [&]() {
        kScene.m_kFix->SetClearColour(NiRgb(0, 0, 0));
        kScene.m_kFix->ClearTargets(nullptr, NiRender::CLEAR_COLOUR | NiRender::CLEAR_DEPTH);
        kScene.m_spCamera->DrawScene();
        std::vector<Rgb> kPixels(size_t(kW) * kH);
        IDirectDrawSurface7* pkBack = kScene.m_kFix->GetBackSurface();
        DDSURFACEDESC2 kDesc{};
        kDesc.dwSize = sizeof kDesc;
        if (pkBack->Lock(nullptr, &kDesc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr) != DD_OK)
            return kPixels;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                uint32_t v = 0;
                std::memcpy(&v, static_cast<uint8_t*>(kDesc.lpSurface) + y * kDesc.lPitch + x * 4, 4);
                kPixels[size_t(y) * kW + size_t(x)] = {int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
            }
        pkBack->Unlock(nullptr);
        return kPixels;
    };
    // Lit pixels inside a rectangle in screen units (y upwards).
    auto Lit = [&](const std::vector<Rgb>& kPixels, float x0, float y0, float x1, float y1) {
        int n = 0;
        for (int y = int((1.0f - y1) * kH); y < int((1.0f - y0) * kH); ++y)
            for (int x = int(x0 * kW); x < int(x1 * kW); ++x) {
                const Rgb& p = kPixels[size_t(std::clamp(y, 0, kH - 1)) * kW + size_t(std::clamp(x, 0, kW - 1))];
                n += p.r + p.g + p.b > 150 ? 1 : 0;
            }
        return n;
    };
    auto Frame = [&](float fClock) {
        kRace.clock = fClock;
        for (int s = 0; s < 8; ++s) {
            const float a = 0.785398f * s + fClock * 0.05f;
            kRace.frames[s].m_kPosition = NiVec3(80.0f * std::cos(a), 0.0f, 80.0f * std::sin(a));
            // 20 m/s: the physics writes twice the speed into the pose record.
            kRace.frames[s].m_fSpeed = fClock > 0.0f ? 40.0f : 0.0f;
            kRace.frames[s].m_fRpm = fClock > 0.0f ? 9000.0f : 2000.0f;
        }
        pkHud->Update(1.0f / 60.0f);
    };

    kRace.clock = -5.0f;
    pkHud->StartCountDown(true);
    float fClock = -5.0f;
    Frame(fClock);
    const std::vector<Rgb> kBlank = Picture();
    while (fClock < -4.0f)
        Frame(fClock += 1.0f / 60.0f);
    EXPECT_EQ(pkHud->GetCountDown()->GetText(), "3");
    const std::vector<Rgb> kThree = Picture();
    // The "3" in the middle of the screen, where nothing stood at -5 s.
    EXPECT_EQ(Lit(kBlank, 0.4f, 0.42f, 0.6f, 0.6f), 0);
    EXPECT_GT(Lit(kThree, 0.4f, 0.42f, 0.6f, 0.6f), 30);

    // Laps of two karts on the way.
    while (fClock < 10.0f) {
        Frame(fClock += 1.0f / 60.0f);
        if (std::fabs(fClock - 5.0f) < 0.5f / 60.0f) {
            kRace.last[0] = 4.8f;
            pkHud->OnLapCompleted(0, 1, 4.8f);
            pkHud->OnLapCompleted(1, 1, 5.1f);
        }
    }
    const std::vector<Rgb> kTen = Picture();
    SpeedoMeter* pkSpeedo = pkHud->GetSpeedoMeter();
    EXPECT_EQ(pkSpeedo->GetShownSpeed(), 93);  // 20 m/s in the 100cc class: 1.3 x 72 = 93.6
    std::vector<int> kDigits;
    for (NiScreenPolygon* pkGlyph : pkSpeedo->GetSpeedGlyphs())
        kDigits.push_back(hud::GlyphEntry(pkGlyph, &pkHud->GetDigitTable()));
    EXPECT_EQ(kDigits, (std::vector<int>{0, 9, 3}));
    // The speed digits are drawn: the digits' row of the dial is lit.
    const float x = pkSpeedo->GetX(), y = pkSpeedo->GetY(), w = pkSpeedo->GetWidth();
    EXPECT_GT(Lit(kTen, x + 0.3f * w, y + 0.3f * w, x + 0.8f * w, y + 0.6f * w), 20);
    // Every kart's marker: the player's yellow, the others blue, at their places on the map.
    RaceTrack* pkMap = pkHud->GetRaceTrack();
    ASSERT_EQ(pkMap->GetMarkerCount(), 8);
    for (int i = 0; i < 8; ++i) {
        float mx = 0, my = 0;
        pkMap->GetMarkerPosition(i, mx, my);
        const int px = int((mx + RaceTrack::MARKER_WIDTH / 2) * kW);
        const int py = int((1.0f - (my + RaceTrack::MARKER_HEIGHT / 2)) * kH);
        ASSERT_TRUE(px >= 0 && px < kW && py >= 0 && py < kH) << i;
        const Rgb& p = kTen[size_t(py) * kW + size_t(px)];
        if (i == 0)
            EXPECT_TRUE(p.r > 200 && p.g > 150 && p.b < 100) << i << ": " << p.r << " " << p.g << " " << p.b;
        else
            EXPECT_TRUE(p.b > 200 && p.r < 120) << i << ": " << p.r << " " << p.g << " " << p.b;
    }
    // The race position stands beside the map's frame, on the screen, clear of the frame.
    const BMPFont* pkPosition = pkHud->GetKartList()->GetPositionDisplay();
    ASSERT_TRUE(pkPosition && !pkPosition->GetGlyphQuads().empty());
    float afBox[4] = {1e9f, 1e9f, -1e9f, -1e9f};
    for (const auto& kQuad : pkPosition->GetGlyphQuads())
        for (uint16_t v = 0; v < kQuad.first->m_usVertices; ++v) {
            const NiVec3& kAt = kQuad.first->m_pVertex[v];
            afBox[0] = std::min(afBox[0], kAt.x);
            afBox[1] = std::min(afBox[1], kAt.y);
            afBox[2] = std::max(afBox[2], kAt.x);
            afBox[3] = std::max(afBox[3], kAt.y);
        }
    EXPECT_TRUE(afBox[0] >= 0.0f && afBox[1] >= 0.0f && afBox[2] <= 1.0f && afBox[3] <= 1.0f);
    const float fFrameLeft = pkMap->GetX() + pkMap->GetWidth() * MAP_FRAME_LOW / 256.0f;
    const float fFrameRight = pkMap->GetX() + pkMap->GetWidth() * MAP_FRAME_HIGH / 256.0f;
    const float fFrameBottom = pkMap->GetY() + pkMap->GetHeight() * MAP_FRAME_LOW / 256.0f;
    const float fFrameTop = pkMap->GetY() + pkMap->GetHeight() * MAP_FRAME_HIGH / 256.0f;
    EXPECT_TRUE(afBox[0] >= fFrameRight || afBox[2] <= fFrameLeft || afBox[1] >= fFrameTop ||
                afBox[3] <= fFrameBottom)
        << "position at x " << afBox[0] << ".." << afBox[2] << ", y " << afBox[1] << ".." << afBox[3]
        << "; map frame at x " << fFrameLeft << ".." << fFrameRight << ", y " << fFrameBottom << ".." << fFrameTop;

}

// The vertical extent of polygons in screen units.
struct Span {
    float lo = 1e9f, hi = -1e9f;
    void Add(const NiScreenPolygon* pkPolygon)
    {
        for (uint16_t i = 0; pkPolygon && i < pkPolygon->m_usVertices; ++i) {
            lo = std::min(lo, pkPolygon->m_pVertex[i].y);
            hi = std::max(hi, pkPolygon->m_pVertex[i].y);
        }
    }
};

float LeftOf(const NiScreenPolygon* pkPolygon)
{
    float x = 1e9f;
    for (uint16_t i = 0; pkPolygon && i < pkPolygon->m_usVertices; ++i)
        x = std::min(x, pkPolygon->m_pVertex[i].x);
    return x;
}

float RightOf(const NiScreenPolygon* pkPolygon)
{
    float x = -1e9f;
    for (uint16_t i = 0; pkPolygon && i < pkPolygon->m_usVertices; ++i)
        x = std::max(x, pkPolygon->m_pVertex[i].x);
    return x;
}

// Labels grow upwards from their y and digits hang down from theirs: with the data set's
// numbers each label stands on its value's line, left of it, and inside the panel, at both
// screen sizes (the 640 section and the other one).
TEST_F(DataSet, TimePanelLabelsStandOnTheLinesOfTheirValuesInsideThePanel)
{
    for (const int iWidth : {640, 800}) {
        SCOPED_TRACE(iWidth);
        const int iHeight = iWidth * 3 / 4;
        HudScene kScene(iWidth, iHeight);
        ASSERT_TRUE(kScene.HasRenderer());
        kScene.m_kRace.karts = 4;
        kScene.LoadHud();
        const std::unique_ptr<CInGameInterface>& pkHud = kScene.m_pkHud;
        ASSERT_TRUE(pkHud->GetLapTime() && pkHud->GetBestTime() && pkHud->GetKartList());
        const HudPanelLayout& kPanel = pkHud->GetLayout();

        struct Row {
            int iRow;
            const char* pcName;
            FastFont* pkLabel;
            BMPFont* pkValue;
        };
        LapTime* pkLap = pkHud->GetLapTime();
        const Row akRows[] = {
            {HudPanelLayout::ROW_LAST_LAP, "last lap", pkLap->GetLabel(1), pkLap->GetDigitText(1)},
            {HudPanelLayout::ROW_BEST_LAP, "best lap", pkHud->GetBestTime()->GetLabel(),
             pkHud->GetBestTime()->GetDigitText()},
            {HudPanelLayout::ROW_LAP_COUNTER, "laps", pkHud->GetKartList()->GetLabel(),
             pkHud->GetKartList()->GetLapCounter()},
            {HudPanelLayout::ROW_RUNNING, "running time", pkLap->GetLabel(0), pkLap->GetDigitText(0)},
        };
        float fLabelTopBelow = kPanel.m_fY0;
        for (const Row& k : akRows) {
            SCOPED_TRACE(k.pcName);
            ASSERT_TRUE(k.pkLabel && k.pkLabel->GetGeometry() && k.pkValue);
            Span kLabel, kValue;
            kLabel.Add(k.pkLabel->GetGeometry());
            float fValueLeft = 1e9f;
            for (const auto& kQuad : k.pkValue->GetGlyphQuads()) {
                kValue.Add(kQuad.first);
                fValueLeft = std::min(fValueLeft, LeftOf(kQuad.first));
            }
            ASSERT_LT(kValue.lo, kValue.hi);
            // Inside the panel, above the row below.
            EXPECT_GE(kLabel.lo, kPanel.m_fY0);
            EXPECT_LE(kLabel.hi, kPanel.m_fY1);
            EXPECT_LE(kValue.hi, kPanel.m_fY1);
            EXPECT_GE(kLabel.lo, fLabelTopBelow);
            fLabelTopBelow = kLabel.hi;
            // On the value's line: the label's foot in the lower half of the digits.
            EXPECT_GE(kLabel.lo, kValue.lo);
            EXPECT_LE(kLabel.lo, (kValue.lo + kValue.hi) * 0.5f);
            EXPECT_LT(RightOf(k.pkLabel->GetGeometry()), fValueLeft);
        }
    }
}

// The mini-map's picture and its markers agree: karts all round a layout's racing line are
// placed on the road the picture draws (its quad shows the picture's first row at the top
// and its first column on the left). A picture drawn the other way round, in either
// direction, puts most of them beside the road.
TEST_F(DataSet, MiniMapMarkersOfKartsOnTheRoadLieOnThePicturesRoad)
{
    struct Case {
        int m_iSite;
        bool m_bLong;
    };
    for (const Case& c : {Case{0, false}, Case{2, true}, Case{9, false}}) {
        const CircuitLayout kLayout = MakeCircuitLayout(MakeSiteCircuit(c.m_iSite, c.m_bLong));
        const CTrackInfo* pkInfo = GetTrackInfo(c.m_iSite);
        ASSERT_TRUE(pkInfo);
        const std::string kStem = c.m_bLong ? pkInfo->LongStem : pkInfo->ShortStem;
        SCOPED_TRACE(kStem);
        NiRef<NiRawImageData> spPicture = NiImage::ReadRawImage(("data/interface/" + kStem + "_track.nif").c_str());
        ASSERT_TRUE(spPicture && spPicture->GetFormat() == NiRawImageData::FORMAT_RGBA);

        HudScene kScene(kW, kH);
        ASSERT_TRUE(kScene.HasRenderer());
        // The corners the layout's scene carries.
        NiNode* apkCorner[2] = {new NiNode, new NiNode};
        apkCorner[0]->AssignName("position01");
        apkCorner[1]->AssignName("position02");
        apkCorner[0]->m_worldTranslate = kLayout.m_kMin;
        apkCorner[1]->m_worldTranslate = kLayout.m_kMax;
        kScene.m_spRoot->InsertChild(apkCorner[0]);
        kScene.m_spRoot->InsertChild(apkCorner[1]);
        kScene.m_kRace.karts = 8;
        kScene.m_kRace.stem = kStem;
        kScene.LoadHud();
        RaceTrack* pkMap = kScene.m_pkHud->GetRaceTrack();
        ASSERT_TRUE(pkMap);
        float afRect[4];
        pkMap->GetMapRectangle(afRect);

        const std::vector<CrossSection>& S = kLayout.m_kSections;
        const size_t uiStep = std::max<size_t>(1, S.size() / 64);
        int iPlaced = 0, iOnRoad = 0;
        for (size_t j = 0; j < S.size(); j += 8 * uiStep) {
            int iKarts = 0;
            for (; iKarts < 8 && j + iKarts * uiStep < S.size(); ++iKarts)
                kScene.m_kRace.frames[iKarts].m_kPosition = S[j + iKarts * uiStep].c;
            kScene.m_pkHud->Update(1.0f / 60.0f);
            for (int i = 0; i < iKarts; ++i) {
                float x = 0, y = 0;
                pkMap->GetMarkerPosition(i, x, y);
                const float s = (x + RaceTrack::MARKER_WIDTH / 2 - afRect[0]) / (afRect[2] - afRect[0]);
                const float t = 1.0f - (y + RaceTrack::MARKER_HEIGHT / 2 - afRect[1]) / (afRect[3] - afRect[1]);
                const int iColumn = std::clamp(int(s * (spPicture->GetWidth() - 1) + 0.5f), 0,
                                               int(spPicture->GetWidth()) - 1);
                const int iRow = std::clamp(int(t * (spPicture->GetHeight() - 1) + 0.5f), 0,
                                            int(spPicture->GetHeight()) - 1);
                const uint8_t* pPixel = spPicture->GetPixels() + size_t(iRow) * spPicture->GetRowStride() + iColumn * 4;
                ++iPlaced;
                iOnRoad += pPixel[3] > 0 ? 1 : 0;
            }
        }
        EXPECT_GE(iPlaced, 48);
        EXPECT_EQ(iOnRoad, iPlaced);
    }
}

}  // namespace
