// CInGameInterface: the race load of the HUD and the render driver's operations.
#include "game/gui/CInGameInterface.h"

#include "game/career/CGameDescription.h"
#include "game/gui/BMPFont.h"
#include "game/gui/CColumnList.h"
#include "game/gui/CIGPopup.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/Container.h"
#include "game/gui/GuiRegistration.h"
#include "game/gui/HudRaceSource.h"
#include "game/gui/InGameDialog.h"
#include "game/gui/KartList.h"
#include "game/gui/LapDisplays.h"
#include "game/gui/RaceFlags.h"
#include "game/gui/RaceTrack.h"
#include "game/gui/SpeedoMeter.h"
#include "game/shell/GlobalScriptManager.h"

namespace {

CInGameInterface*& Current()
{
    static CInGameInterface* s_pkCurrent = nullptr;
    return s_pkCurrent;
}

// The finishing animations of the first three places of the race order.
constexpr int PODIUM_PLACES = 3;
constexpr int BEST_TIME_FLASH_FRAMES = 10;

int RenderWidth()
{
    const ScriptProperty* pkSetting = GetGlobalScriptManager()->FindProperty("Render.Width");
    if (!pkSetting || pkSetting->GetType() != SCRIPT_INT)
        return 0;
    return *static_cast<const int*>(pkSetting->GetTarget());
}

template <class T>
T* FindControl(Container* pkRoot, const char* pcName)
{
    return pkRoot ? dynamic_cast<T*>(pkRoot->FindByName(pcName)) : nullptr;
}

}  // namespace

CInGameInterface* GetCurrentInGameInterface()
{
    return Current();
}

const HudPanelLayout& GetCurrentHudLayout()
{
    static const HudPanelLayout s_kNone;
    return Current() ? Current()->GetLayout() : s_kNone;
}

CInGameInterface::CInGameInterface()
{
    RegisterGuiScriptClasses();
}

CInGameInterface::~CInGameInterface()
{
    m_pkMessages.reset();
    m_pkDialogHolder.reset();
    m_pkDigitFont.reset();
    for (auto& spDigit : m_kDigits)
        spDigit = nullptr;
    if (Current() == this)
        Current() = nullptr;
}

void CInGameInterface::Load()
{
    // The panel: the small screen's own section at 640 pixels across.
    float afPanel[HudPanelLayout::VALUE_COUNT] = {
        m_kLayout.m_fLabelRowOffset, m_kLayout.m_fValueRowOffset, m_kLayout.m_fRowStep, m_kLayout.m_fLabelColumn,
        m_kLayout.m_fValueColumn,    m_kLayout.m_fLabelSize,      m_kLayout.m_fDigitSize, m_kLayout.m_fX0,
        m_kLayout.m_fY0,             m_kLayout.m_fX1,             m_kLayout.m_fY1};
    hud::ReadSection(hud::NUMBERS_FILE, RenderWidth() == 640 ? PANEL_SECTION_640 : PANEL_SECTION, afPanel,
                     HudPanelLayout::VALUE_COUNT);
    float* apfLayout[HudPanelLayout::VALUE_COUNT] = {
        &m_kLayout.m_fLabelRowOffset, &m_kLayout.m_fValueRowOffset, &m_kLayout.m_fRowStep, &m_kLayout.m_fLabelColumn,
        &m_kLayout.m_fValueColumn,    &m_kLayout.m_fLabelSize,      &m_kLayout.m_fDigitSize, &m_kLayout.m_fX0,
        &m_kLayout.m_fY0,             &m_kLayout.m_fX1,             &m_kLayout.m_fY1};
    for (int i = 0; i < HudPanelLayout::VALUE_COUNT; ++i)
        *apfLayout[i] = afPanel[i];

    for (int& iLaps : m_aiLapCount)
        iLaps = 0;
    CScreenManager* pkManager = GetScreenManager();
    m_pkRoot = nullptr;
    m_pkSpeedoMeter = nullptr;
    m_pkLapTime = nullptr;
    m_pkFlag = nullptr;
    m_pkRaceTrack = nullptr;
    m_pkCountDown = nullptr;
    m_pkKartList = nullptr;
    m_pkBestTime = nullptr;
    pkManager->SetRoot(nullptr);

    // The digit textures: the glyphs of a text that is never shown.
    m_pkDigitFont = std::make_unique<BMPFont>(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, DIGIT_TEXT, hud::DIGIT_FONT,
                                              hud::DIGIT_PALETTE, hud::DIGIT_FONT, hud::DIGIT_PALETTE,
                                              hud::DIGIT_FONT, hud::DIGIT_PALETTE, false, 1);
    m_pkDigitFont->DisableZBuffer();
    m_pkDigitFont->RunLoadedHook();
    for (size_t i = 0; i < m_kDigits.size(); ++i) {
        const auto& kQuads = m_pkDigitFont->GetGlyphQuads();
        m_kDigits[i] = i < kQuads.size() ? kQuads[i].second : nullptr;
    }

    Current() = this;

    // The layout script replaces the menus' objects.
    GlobalScriptManager* pkScripts = GetGlobalScriptManager();
    pkScripts->Clear();
    if (pkScripts->LoadFile(LAYOUT_SCRIPT, false) == SCRIPT_FILE_OK) {
        pkScripts->OnSceneLoaded();
        m_pkRoot = dynamic_cast<Container*>(pkScripts->FindByName(ROOT_NAME));
        // Shown, but not updated as a root: only Update runs the HUD's controls.
        if (m_pkRoot) {
            pkManager->ReplaceRoot(m_pkRoot);
            m_pkRoot->Show();
        }
    }

    if ((m_pkSpeedoMeter = FindControl<SpeedoMeter>(m_pkRoot, "SpeedoMeter"))) {
        m_pkSpeedoMeter->SetDigitTextures(&m_kDigits);
        m_pkSpeedoMeter->Setup();
    }
    if ((m_pkLapTime = FindControl<LapTime>(m_pkRoot, "LapTime"))) {
        m_pkLapTime->SetDigitTextures(&m_kDigits);
        m_pkLapTime->Setup();
    }
    if ((m_pkFlag = FindControl<Flag>(m_pkRoot, "Flag")))
        m_pkFlag->Setup();
    if ((m_pkRaceTrack = FindControl<RaceTrack>(m_pkRoot, "RaceTrack")))
        m_pkRaceTrack->Setup();
    m_pkCountDown = FindControl<CountDown>(m_pkRoot, "CountDown");
    if ((m_pkKartList = FindControl<KartList>(m_pkRoot, "KartList"))) {
        m_pkKartList->SetDigitTextures(&m_kDigits);
        m_pkKartList->Setup();
        m_pkKartList->SetLapTime(m_pkLapTime);
    }
    IHudRaceSource* pkSource = GetHudRaceSource();
    if (m_pkLapTime)
        m_pkLapTime->SetRunningTimeMode(!(pkSource->GetSeriesKind() == 2 && !pkSource->IsGameType(GAME_TIME_TRIAL)));
    if ((m_pkBestTime = FindControl<BestTime>(m_pkRoot, "BestTime"))) {
        m_pkBestTime->SetDigitTextures(&m_kDigits);
        m_pkBestTime->Setup();
    }

    m_pkMessages = std::make_unique<CColumnList>();
    m_pkMessages->RunLoadedHook();
    m_pkMessages->Show();
    m_pkDialogHolder = std::make_unique<DlgBoxControl>();
}

void CInGameInterface::Hide()
{
    if (m_pkRoot)
        m_pkRoot->Hide();
}

void CInGameInterface::Update(float fElapsed)
{
    if (m_pkLapTime)
        m_pkLapTime->UpdateFrame();
    if (m_pkBestTime)
        m_pkBestTime->UpdateFrame();
    if (m_pkSpeedoMeter)
        m_pkSpeedoMeter->UpdateFrame();
    if (m_pkRaceTrack)
        m_pkRaceTrack->UpdateFrame();
    if (m_pkKartList)
        m_pkKartList->Update(fElapsed);
    if (m_pkFlag)
        m_pkFlag->UpdateFrame();
    if (m_pkCountDown)
        m_pkCountDown->UpdateFrame();
    if (m_pkMessages)
        m_pkMessages->UpdateFrame();
}

void CInGameInterface::OnLapCompleted(int iSlot, int iLap, float fTime)
{
    if (iLap < 0)
        return;
    if (m_pkKartList)
        m_pkKartList->OnLap(iSlot, iLap, fTime);
    if (iSlot < 0 || iSlot >= MAX_KARTS)
        return;
    m_aiLapCount[iSlot] = iLap;
    IHudRaceSource* pkSource = GetHudRaceSource();
    const int iKart = pkSource->KartOfSlot(iSlot);
    if (iLap == pkSource->GetLapsInRace()) {
        int iPlace = IHudRaceSource::FINISH_OTHER;
        for (int p = 0; p < PODIUM_PLACES; ++p)
            if (iKart >= 0 && pkSource->GetRaceOrderEntry(p) == iKart) {
                iPlace = p;
                break;
            }
        pkSource->PlayFinishAnimation(iSlot, iPlace);
    }
    if (iSlot != pkSource->GetWatchedKart())
        return;
    const float fBest = pkSource->GetBestLapTime(iKart);
    if (m_pkBestTime && m_pkBestTime->GetTime() > fBest) {
        m_pkBestTime->SetTime(fBest);
        m_pkBestTime->Flash(BEST_TIME_FLASH_FRAMES);
    }
    if (iLap == 1 && m_pkRaceTrack)
        m_pkRaceTrack->SetFirstLapDone(true);
}

void CInGameInterface::OnWatchedKartChanged(int iSlot)
{
    IHudRaceSource* pkSource = GetHudRaceSource();
    if (m_pkBestTime) {
        m_pkBestTime->SetTime(pkSource->GetBestLapTime(pkSource->KartOfSlot(iSlot)));
        m_pkBestTime->StopFlash();
    }
    if (m_pkKartList)
        m_pkKartList->UpdateLapCounter(iSlot, GetLapCount(iSlot));
    RemoveFirstMessage();
}

int CInGameInterface::GetLapCount(int iSlot) const
{
    return iSlot >= 0 && iSlot < MAX_KARTS ? m_aiLapCount[iSlot] : 0;
}

void CInGameInterface::ShowFlag(int iCode)
{
    if (m_pkFlag)
        m_pkFlag->ShowFlag(iCode);
}

int CInGameInterface::GetFlagState() const
{
    return m_pkFlag ? m_pkFlag->GetState() : 0;
}

void CInGameInterface::SetFlagVisible(bool bVisible)
{
    if (m_pkFlag)
        m_pkFlag->SetVisible(bVisible);
}

void CInGameInterface::SetKartListVisible(bool bVisible)
{
    if (m_pkKartList)
        m_pkKartList->SetVisible(bVisible);
}

void CInGameInterface::SetLapTimeVisible(bool bVisible)
{
    if (m_pkLapTime)
        m_pkLapTime->SetVisible(bVisible);
}

void CInGameInterface::SetBestTimeVisible(bool bVisible)
{
    if (m_pkBestTime)
        m_pkBestTime->SetVisible(bVisible);
}

void CInGameInterface::SetVisible(bool bVisible)
{
    SetBestTimeVisible(bVisible);
    SetLapTimeVisible(bVisible);
    SetFlagVisible(bVisible);
    if (m_pkSpeedoMeter)
        m_pkSpeedoMeter->SetVisible(bVisible);
    SetKartListVisible(bVisible);
    if (m_pkRaceTrack)
        m_pkRaceTrack->SetVisible(bVisible);
    if (m_pkCountDown)
        m_pkCountDown->SetVisible(bVisible);
}

void CInGameInterface::FlashLapTime(int iPeriod)
{
    if (m_pkLapTime)
        m_pkLapTime->Flash(iPeriod);
}

void CInGameInterface::FlashBestTime(int iPeriod)
{
    if (m_pkBestTime)
        m_pkBestTime->Flash(iPeriod);
}

void CInGameInterface::StopBestTimeFlash()
{
    if (m_pkBestTime)
        m_pkBestTime->StopFlash();
}

void CInGameInterface::ResetLapDisplays()
{
    if (m_pkLapTime)
        m_pkLapTime->UseSecondImage();
    if (m_pkRaceTrack)
        m_pkRaceTrack->UseSecondImage();
}

void CInGameInterface::EnterReplayView()
{
    SetFlagVisible(false);
    FlashLapTime(0);
    FlashBestTime(0);
    SetLapTimeVisible(false);
    SetBestTimeVisible(false);
    ResetLapDisplays();
    SetKartListVisible(false);
}

void CInGameInterface::RefreshLapTime()
{
    if (m_pkLapTime)
        m_pkLapTime->Restart();
}

void CInGameInterface::ResetLapTime()
{
    if (m_pkLapTime)
        m_pkLapTime->ResetTime();
}

void CInGameInterface::StartCountDown(bool bRun)
{
    if (m_pkCountDown)
        m_pkCountDown->Start(bRun);
}

void CInGameInterface::AddMessage(const std::string& kText, int iMode, int iTimed)
{
    if (!m_pkMessages)
        return;
    m_pkMessages->SetMode(iMode);
    m_pkMessages->Push(kText, iTimed != 0);
}

void CInGameInterface::ClearMessages()
{
    if (m_pkMessages)
        m_pkMessages->RemoveFirstTimed();
}

void CInGameInterface::RemoveFirstMessage()
{
    if (m_pkMessages)
        m_pkMessages->RemoveFirst();
}

void CInGameInterface::RemoveMessage(const std::string& kText)
{
    if (m_pkMessages)
        m_pkMessages->RemoveText(kText);
}

void CInGameInterface::OpenPopup(const std::string& kText, const std::string& kText2, const std::string& kButton1,
                                 const std::string& kButton2, int iKind)
{
    DeleteCurrentInGameDialog();
    SetCurrentInGameDialog(std::make_unique<CIGPopup>(kText, kText2, kButton1, kButton2, iKind));
}

void CInGameInterface::ClosePopup()
{
    DeleteCurrentInGameDialog();
}

void CInGameInterface::SetMapMarkerVisible(int iSlot, bool bVisible)
{
    if (m_pkRaceTrack)
        m_pkRaceTrack->SetMarkerVisible(iSlot, bVisible);
}

bool CInGameInterface::IsMapMarkerVisible(int iSlot) const
{
    return m_pkRaceTrack && m_pkRaceTrack->IsMarkerVisible(iSlot);
}
