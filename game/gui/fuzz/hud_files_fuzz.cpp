// Fuzz target of the race HUD's files: the input is a number file and a layout script
// (split at the first line "%%"). The in-game interface loads them and runs 100 race
// frames of 8 karts with lap events, flags, the countdown, messages, a watched-kart change,
// a popup and the replay view, then a second load replaces the first.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/career/CReplayFrame.h"
#include "game/gui/CInGameInterface.h"
#include "game/gui/FastFontTable.h"
#include "game/gui/HudRaceSource.h"
#include "game/gui/InGameDialog.h"
#include "game/gui/fuzz/GuiFuzzSupport.h"
#include "game/shell/GlobalScriptManager.h"

namespace {

// Eight karts driving circles over the map; every answer bounded by the source itself.
class FuzzRace : public IHudRaceSource {
public:
    CReplayFrame frames[8];
    float clock = -5.0f;
    int watched = 0;
    int GetKartCount() const override { return 8; }
    int KartOfSlot(int s) const override { return s >= 0 && s < 8 ? 7 - s : -1; }
    const CReplayFrame* GetKartFrame(int s) const override { return s >= 0 && s < 8 ? &frames[s] : nullptr; }
    std::string GetPilotName(int s) const override { return "Pilot " + std::to_string(s); }
    NiRgba GetPilotColour(int s) const override { return {s / 8.0f, 1.0f, 0.5f, 1.0f}; }
    int GetEndStatus(int s) const override { return clock > 50.0f && s == 3 ? 3 : 0; }
    int GetRaceOrderEntry(int p) const override { return p >= 0 && p < 8 ? p : -1; }
    int GetLapsInRace() const override { return 3; }
    int GetKartCategory() const override { return 1; }
    std::string GetTrackStem() const override { return "fuzz"; }
    bool IsGameType(int c) const override { return c == 1; }
    int GetSeriesKind() const override { return 2; }
    bool IsReplayAllowed() const override { return true; }
    float GetRaceClock() const override { return clock; }
    float GetBestLapTime(int k) const override { return 30.0f + k; }
    float GetLastLapTime(int k) const override { return 31.0f + k; }
    float GetFinishTime(int k) const override { return 90.0f + k; }
    int GetWatchedKart() const override { return watched; }
    bool IsPaused() const override { return false; }
    bool IsReplayView() const override { return false; }
    bool GetGhostPosition(float& x, float& z) const override
    {
        x = 10.0f, z = -10.0f;
        return true;
    }
    float GetRpmScale() const override { return 13500.0f; }
    void PlayFinishAnimation(int, int) override {}
};

struct HudSetup {
    FuzzRace race;
    HudSetup()
    {
        guifuzz::Ready();
        // The files live under the working folder, as beside the program.
        const std::string kFolder = guifuzz::WriteInput("hud", nullptr, 0) + "_dir";
        std::filesystem::create_directories(kFolder + "/Data/fonts");
        std::filesystem::create_directories(kFolder + "/data/scripts");
        std::filesystem::current_path(kFolder);
        // A digit font: each character a 3 x 5 glyph of its own index.
        std::string kFont(1024, '\0');
        const std::string kDigits = "0123456789:-./";
        for (size_t i = 0; i < kDigits.size(); ++i) {
            const uint32_t uiOffset = static_cast<uint32_t>(kFont.size());
            std::memcpy(&kFont[size_t(static_cast<unsigned char>(kDigits[i])) * 4], &uiOffset, 4);
            const char acHeader[8] = {0, 0, 0, 0, 3, 0, 5, 0};
            kFont.append(acHeader, 8);
            kFont.append(15, static_cast<char>(i + 1));
        }
        std::ofstream("Data/fonts/digital.img", std::ios::binary) << kFont;
        std::ofstream("Data/fonts/digital_white.act", std::ios::binary) << std::string(768, '\x40');
        FontGlyphTable kTable{};
        for (auto& kGlyph : kTable)
            kGlyph = {0, 0, 10, 20, 0};
        AddFont("page0.nif", "page1.nif", kTable);
        SetHudRaceSource(&race);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uiSize)
{
    static HudSetup s_kSetup;
    FuzzRace& kRace = s_kSetup.race;
    NiRecordingRender& kRender = *guifuzz::Ready().m_spRender;
    // Each frame's calls are dropped after the frame: a log kept across inputs would grow
    // without end (a false out-of-memory after some minutes).
    if (!kRender.GetCalls().empty())
        std::abort();
    const std::string kInput(reinterpret_cast<const char*>(pData), uiSize);
    const size_t uiSplit = kInput.find("\n%%\n");
    const std::string kNumbers = uiSplit == std::string::npos ? kInput : kInput.substr(0, uiSplit);
    const std::string kLayout = uiSplit == std::string::npos ? std::string() : kInput.substr(uiSplit + 4);
    std::ofstream("data/scripts/ig_script2.txt", std::ios::binary) << kNumbers;
    std::ofstream("data/scripts/ig_script.txt", std::ios::binary) << kLayout;

    {
        CInGameInterface kHud;
        for (int iLoad = 0; iLoad < 2; ++iLoad) {
            kHud.Load();
            kRace.clock = -5.0f;
            kRace.watched = 0;
            kHud.StartCountDown(true);
            for (int iFrame = 0; iFrame < 100; ++iFrame) {
                kRace.clock += 0.7f;
                for (int s = 0; s < 8; ++s) {
                    const float a = kRace.clock * 0.3f + s;
                    kRace.frames[s].m_kPosition = NiVec3(100.0f * std::cos(a), 0.0f, 60.0f * std::sin(a));
                    kRace.frames[s].m_fSpeed = 5.0f * iFrame - 100.0f;
                    kRace.frames[s].m_fRpm = 400.0f * iFrame;
                    kRace.frames[s].m_iGear = iFrame % 7 - 1;
                }
                if (iFrame % 9 == 0)
                    kHud.OnLapCompleted(iFrame % 8, iFrame / 9, 20.0f + iFrame);
                if (iFrame % 13 == 0)
                    kHud.ShowFlag(iFrame % 8);
                if (iFrame % 17 == 0)
                    kHud.AddMessage("Row|" + std::to_string(iFrame) + "|", iFrame % 3, iFrame % 2);
                if (iFrame % 19 == 0)
                    kHud.ClearMessages();
                if (iFrame == 30) {
                    kRace.watched = 5;
                    kHud.OnWatchedKartChanged(5);
                    kHud.RefreshLapTime();
                    kHud.SetMapMarkerVisible(5, false);
                }
                if (iFrame == 40)
                    kHud.OpenPopup("Leave?", "Really", "&Yes", "&No", 2);
                if (iFrame == 50)
                    kHud.ClosePopup();
                if (iFrame == 60)
                    kHud.SetVisible(false);
                if (iFrame == 62)
                    kHud.SetVisible(true);
                if (iFrame == 80)
                    kHud.EnterReplayView();
                kHud.Update(0.02f);
                TickInGameDialog(0.02f);
                GetScreenManager()->GetCamera()->DrawScene();
                kRender.ClearLog();
            }
        }
        kHud.RemoveFirstMessage();
        kHud.ClosePopup();
        kHud.Hide();
    }
    GetGlobalScriptManager()->Clear();
    GetScreenManager()->SetRoot(nullptr);
    kRender.ClearLog();
    return 0;
}
