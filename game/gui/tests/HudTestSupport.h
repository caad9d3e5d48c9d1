// Fixtures of the HUD tests: a race source whose answers the test sets, a working folder
// holding the HUD's files (digit font, number file, layout script, strings), and the
// in-game interface loaded from them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/NiNode.h"
#include "game/career/CReplayFrame.h"
#include "game/gui/BitmapFontCache.h"
#include "game/gui/CInGameInterface.h"
#include "game/gui/HudRaceSource.h"
#include "game/gui/InGameDialog.h"
#include "game/gui/tests/GuiTestSupport.h"
#include "game/gui/tests/WidgetTestSupport.h"
#include "game/shell/StringTable.h"

namespace hudtest {

// Answers what the test put in its fields; slot i is kart number kart[i].
class TestSource : public IHudRaceSource {
public:
    int karts = 1;
    int kart[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    CReplayFrame frames[8];
    std::string names[8] = {"Ann", "Bob", "Cid", "Dee", "Eve", "Fay", "Gus", "Hal"};
    int endStatus[8] = {};
    int order[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    int laps = 3;
    int category = 0;
    std::string stem = "oval";
    int gameType = 1;
    int series = 2;
    bool replayAllowed = false;
    float clock = 0.0f;
    static constexpr float NONE = 3.4028235e38f;  // the lap table's "no lap"
    float best[8] = {NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE};
    float last[8] = {};
    float finish[8] = {};
    int watched = 0;
    bool paused = false;
    bool replayView = false;
    bool ghost = false;
    float ghostX = 0.0f, ghostZ = 0.0f;
    float rpmScale = 10000.0f;
    std::vector<std::pair<int, int>> finishes;  // (slot, place)

    int GetKartCount() const override { return karts; }
    int KartOfSlot(int s) const override { return s >= 0 && s < karts ? kart[s] : -1; }
    const CReplayFrame* GetKartFrame(int s) const override { return s >= 0 && s < karts ? &frames[s] : nullptr; }
    std::string GetPilotName(int s) const override { return s >= 0 && s < 8 ? names[s] : ""; }
    NiRgba GetPilotColour(int) const override { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    int GetEndStatus(int s) const override { return s >= 0 && s < 8 ? endStatus[s] : 0; }
    int GetRaceOrderEntry(int p) const override { return p >= 0 && p < 8 ? order[p] : -1; }
    int GetLapsInRace() const override { return laps; }
    int GetKartCategory() const override { return category; }
    std::string GetTrackStem() const override { return stem; }
    bool IsGameType(int c) const override { return c == gameType; }
    int GetSeriesKind() const override { return series; }
    bool IsReplayAllowed() const override { return replayAllowed; }
    float GetRaceClock() const override { return clock; }
    float GetBestLapTime(int k) const override { return k >= 0 && k < 8 ? best[k] : NONE; }
    float GetLastLapTime(int k) const override { return k >= 0 && k < 8 ? last[k] : 0.0f; }
    float GetFinishTime(int k) const override { return k >= 0 && k < 8 ? finish[k] : 0.0f; }
    int GetWatchedKart() const override { return watched; }
    bool IsPaused() const override { return paused; }
    bool IsReplayView() const override { return replayView; }
    bool GetGhostPosition(float& x, float& z) const override
    {
        x = ghostX, z = ghostZ;
        return ghost;
    }
    float GetRpmScale() const override { return rpmScale; }
    void PlayFinishAnimation(int s, int p) override { finishes.emplace_back(s, p); }
};

// The number file of the tests: both panels (the 640 one after the other), the kart list,
// the engine-speed limits and the replay caption.
inline std::string NumberFile()
{
    return "CInGameInterface::Panel a 0.1 b 0.2 c 0.25 d 0.05 e 0.5 f 0.3 g 1.0 h 0.0 i 0.7 j 0.3 k 0.98\n"
           "CInGameInterface::Panel640x480 a 0.1 b 0.2 c 0.25 d 0.05 e 0.5 f 0.3 g 1.0 h 0.02 i 0.72 j 0.4 k 0.98\n"
           "KartList::init a 0.0 b 0.05 c 1.0 d 0.01 e 0.06 f 0.2\n"
           "RPMHack a 1.0 b 1.0 c 1.0\n"
           "PulsingReplay a 0.78 b 0.15 c 0.3 d 1 e 1 f 1 g 0.5 h 3 i 2 j 0.1\n";
}

// Every control with as many images as its display needs (missing files: no picture).
inline std::string LayoutScript(int iFlagImages = 7, int iNeedleImages = 10)
{
    auto List = [](const std::string& kStem, int iCount) {
        std::string k = "    display ActionAnimableImage\n    {\n      list (";
        for (int i = 0; i < iCount; ++i)
            k += (i ? ",\"" : "\"") + kStem + std::to_string(i) + ".nif\"";
        return k + ")\n    }\n";
    };
    return "new Container\n{\n  name \"base_container\"\n  size_x 1\n  size_y 1\n"
           "  new RaceTrack\n  {\n    x 0.0\n    y 0.0\n    z 0.5\n    size_x 0.25\n    size_y 0.25\n" +
           List("map", 4) + "  }\n  new SpeedoMeter\n  {\n    x 0.75\n    y 0.0\n    size_x 0.25\n    size_y 0.25\n" +
           List("speedo", 1 + iNeedleImages) + "  }\n  new LapTime\n  {\n" + List("panel", 2) +
           "  }\n  new BestTime\n  {\n" + List("panel", 1) + "  }\n  new KartList\n  {\n" + List("panel", 1) +
           "  }\n  new Flag\n  {\n    x 0.4\n    y 0.8\n    size_x 0.1\n    size_y 0.1\n" + List("flag", iFlagImages) +
           "  }\n  new CountDown\n  {\n  }\n}\n";
}

class HudFixture : public guitest::GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        widgettest::AddEvenFont();
        BitmapFontCache::Get().Release();
        m_kOld = std::filesystem::current_path();
        std::filesystem::current_path(m_kFolder.Path(""));
        // The digit font: each character a 4 x 6 glyph of its own palette index.
        std::vector<widgettest::GlyphSpec> kGlyphs;
        const std::string kDigits = "0123456789:-./";
        for (size_t i = 0; i < kDigits.size(); ++i)
            kGlyphs.push_back({static_cast<unsigned char>(kDigits[i]), 0, 0, 4, 6, static_cast<uint8_t>(i + 1)});
        m_kFolder.Write("Data/fonts/digital.img", widgettest::MakeGlyphFont(kGlyphs));
        m_kFolder.Write("Data/fonts/digital_white.act", widgettest::MakePalette());
        m_kFolder.Write("data/scripts/ig_script2.txt", NumberFile());
        WriteLayout(LayoutScript());
        m_kFolder.Write("local.txt", "13,Continue\n14,Cancel\n90,Replay\n430,Best\n431,Lap\n432,Time\n433,Last\n"
                                     "434,laps\n435,lap\n491,1st\n492,2nd\n493,3rd\n494,4th\n495,5th\n496,6th\n"
                                     "497,7th\n498,8th\n");
        StringTable::GetInstance().Load("local.txt");
        SetHudRaceSource(&m_kSource);
    }
    void TearDown() override
    {
        DeleteCurrentInGameDialog();
        m_pkHud.reset();
        SetHudRaceSource(nullptr);
        StringTable::GetInstance().Clear();
        GetScreenManager()->SetRoot(nullptr);
        std::filesystem::current_path(m_kOld);
        GuiFixture::TearDown();
    }
    void WriteLayout(const std::string& kText) { m_kFolder.Write("data/scripts/ig_script.txt", kText); }
    CInGameInterface& Load()
    {
        m_pkHud = std::make_unique<CInGameInterface>();
        m_pkHud->Load();
        return *m_pkHud;
    }
    // The digit table entries that the glyphs show.
    std::vector<int> Entries(const std::vector<NiScreenPolygon*>& kGlyphs) const
    {
        std::vector<int> k;
        for (NiScreenPolygon* p : kGlyphs)
            k.push_back(hud::GlyphEntry(p, &m_pkHud->GetDigitTable()));
        return k;
    }
    // A scene root with the mini-map's two corner nodes at the given ground points.
    void SetCorners(float x1, float z1, float x2, float z2)
    {
        m_spScene = new NiNode;
        NiNode* apkCorner[2] = {new NiNode, new NiNode};
        apkCorner[0]->AssignName("position01");
        apkCorner[1]->AssignName("position02");
        apkCorner[0]->m_worldTranslate = NiVec3(x1, 0.0f, z1);
        apkCorner[1]->m_worldTranslate = NiVec3(x2, 0.0f, z2);
        m_spScene->InsertChild(apkCorner[0]);
        m_spScene->InsertChild(apkCorner[1]);
        GetScreenManager()->SetRenderTargets(m_spRender, m_spCamera, m_spScene);
    }

    TestSource m_kSource;
    std::unique_ptr<CInGameInterface> m_pkHud;
    NiRef<NiNode> m_spScene;
    std::filesystem::path m_kOld;
};

}  // namespace hudtest
