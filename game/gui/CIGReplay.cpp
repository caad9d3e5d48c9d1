// CIGReplay: the bar's container, the pulsing caption and the buttons' states.
#include "game/gui/CIGReplay.h"

#include <cmath>
#include <cstdio>

#include "game/gui/ActionAnimableImage.h"
#include "game/gui/Button.h"
#include "game/gui/CIGPopup.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/Container.h"
#include "game/gui/FastFont.h"
#include "game/gui/HudControl.h"
#include "game/gui/MenuButton.h"
#include "game/shell/GlobalScriptManager.h"
#include "game/shell/RaceListeners.h"
#include "game/shell/RaceModeLinks.h"
#include "game/shell/StringTable.h"

namespace {

enum { PULSE_X, PULSE_Y, PULSE_SIZE, PULSE_RED, PULSE_GREEN, PULSE_BLUE, PULSE_AMPLITUDE, PULSE_FREQUENCY,
       PULSE_DURATION, PULSE_OFFSET, PULSE_VALUES };
constexpr const char* CAPTION = "replayCaption";

std::string ButtonName(int iValue)
{
    char acName[32];
    std::snprintf(acName, sizeof(acName), "replayRET%d", iValue);
    return acName;
}

}  // namespace

float CIGReplay::SlotX(int iSlot, int iButtons)
{
    const float fGap = iButtons > 1 ? (ROW_WIDTH - iButtons * BUTTON_WIDTH) / (iButtons - 1) : 0.0f;
    return ROW_X + iSlot * (BUTTON_WIDTH + fGap);
}

CIGReplay::CIGReplay(IReplayCommands* pkCommands, IReplayLink* pkReplay, bool bMultiplayer)
    : m_pkCommands(pkCommands), m_pkReplay(pkReplay)
{
    GlobalScriptManager* pkScripts = GetGlobalScriptManager();
    hud::ReadSection(hud::NUMBERS_FILE, "PulsingReplay", m_afPulse, PULSE_VALUES);
    // A popup's controls go.
    DeleteContainerChildren(dynamic_cast<Container*>(pkScripts->FindByName("CIGPopup")));
    auto* pkContainer = dynamic_cast<Container*>(pkScripts->FindByName(CONTAINER));
    if (!pkContainer) {
        pkContainer = new Container;
        pkContainer->SetName(CONTAINER);
        pkContainer->SetPosition(0.0f, 0.0f, 0.0002f);
        pkContainer->SetSize(1.0f, 1.0f);
        pkContainer->RunLoadedHook();
        pkContainer->SetParent(pkScripts);
        Build(pkContainer, bMultiplayer);
        pkScripts->AddChild(pkContainer);
        pkContainer->OnSceneLoaded();
    }
    // A container made before (or by a script) is used through its members' names.
    FindMembers(pkContainer);
    m_pkRoot = pkContainer;
    m_pkScreens->ReplaceRoot(pkContainer);
    pkContainer->Show();
    m_pkScreens->UpdateRoot();
    EnableDialogMouse();
    m_iLastState = STATE_IDLE;
}

CIGReplay::~CIGReplay() = default;

void CIGReplay::Build(Container* pkContainer, bool bMultiplayer)
{
    auto* pkBackground = new Button;
    pkBackground->SetPosition(0.573333f, 0.02f, 0.0002f);
    pkBackground->SetSize(0.421667f, 0.1125f);
    auto* pkImage = new ActionAnimableImage;
    pkImage->SetProperty("list", std::string("(\"") + BACKGROUND + "\")");
    pkImage->SetParent(pkBackground);
    pkImage->RunLoadedHook();
    if (ScriptProperty* pkStates = pkBackground->FindProperty("state_normal"))
        static_cast<ScriptObjectList*>(pkStates->GetTarget())->Add(pkImage);
    else
        delete pkImage;
    pkBackground->RunLoadedHook();
    pkContainer->AddChild(pkBackground);

    const int iButtons = bMultiplayer ? 7 : 6;
    int iSlot = 0;
    AddButton(pkContainer, SlotX(iSlot++, iButtons), "rewind", IReplayCommands::REWIND);
    AddButton(pkContainer, SlotX(iSlot++, iButtons), "stop", IReplayCommands::GO_TO_START);
    AddButton(pkContainer, PARKED_X, "play", IReplayCommands::PLAY);
    AddButton(pkContainer, SlotX(iSlot++, iButtons), "pause", IReplayCommands::PAUSE);
    AddButton(pkContainer, SlotX(iSlot++, iButtons), "fastfoward", IReplayCommands::FAST_FORWARD);
    AddButton(pkContainer, SlotX(iSlot++, iButtons), "camera", IReplayCommands::NEXT_CAMERA);
    if (bMultiplayer)
        AddButton(pkContainer, SlotX(iSlot++, iButtons), "player", IReplayCommands::NEXT_KART);
    AddButton(pkContainer, SlotX(iSlot, iButtons), "quit", IReplayCommands::MENUS);

    const NiRgba kColour{m_afPulse[PULSE_RED], m_afPulse[PULSE_GREEN], m_afPulse[PULSE_BLUE], 0.5f};
    auto* pkCaption = new FastFont(GetLocalString(STRING_CAPTION).c_str(), m_afPulse[PULSE_SIZE], kColour, kColour,
                                   kColour, 0);
    pkCaption->SetName(CAPTION);
    pkCaption->SetProperty("disabled_color", "<" + std::to_string(kColour.r) + "," + std::to_string(kColour.g) +
                                                 "," + std::to_string(kColour.b) + ",0.5>");
    pkCaption->SetCentering(true, m_afPulse[PULSE_X]);
    pkCaption->SetPosition(m_afPulse[PULSE_X], m_afPulse[PULSE_Y], 0.0002f);
    pkCaption->RunLoadedHook();
    pkCaption->SetActivated(false);
    pkContainer->AddChild(pkCaption);
}

void CIGReplay::AddButton(Container* pkContainer, float fX, const char* pcName, int iValue)
{
    auto* pkButton = new MenuButton;
    pkButton->SetProperty("name", "\"" + ButtonName(iValue) + "\"");
    pkButton->SetProperty("normal_image", std::string("\"data/menus/ig_") + pcName + ".nif\"");
    pkButton->SetProperty("highlight_image", std::string("\"data/menus/ig_") + pcName + "_over.nif\"");
    pkButton->SetProperty("return_value", std::to_string(iValue));
    pkButton->SetPosition(fX, BUTTON_Y, 0.0001f);
    pkButton->SetSize(BUTTON_WIDTH, BUTTON_HEIGHT);
    pkButton->RunLoadedHook();
    pkContainer->AddChild(pkButton);
}

void CIGReplay::FindMembers(Container* pkContainer)
{
    auto Find = [pkContainer](int iValue) {
        return dynamic_cast<MenuButton*>(pkContainer->FindByName(ButtonName(iValue)));
    };
    m_pkPlay = Find(IReplayCommands::PLAY);
    m_pkPause = Find(IReplayCommands::PAUSE);
    m_pkRewind = Find(IReplayCommands::REWIND);
    m_pkFastForward = Find(IReplayCommands::FAST_FORWARD);
    m_pkStop = Find(IReplayCommands::GO_TO_START);
    m_pkCaption = dynamic_cast<FastFont*>(pkContainer->FindByName(CAPTION));
    // The pause button holds the shared place while playing.
    m_bPlaying = !(m_pkPlay && m_pkPause && m_pkPlay->GetX() > m_pkPause->GetX());
}

MenuButton* CIGReplay::GetButton(const char* pcName) const
{
    return m_pkRoot ? dynamic_cast<MenuButton*>(m_pkRoot->FindByName(pcName)) : nullptr;
}

bool CIGReplay::Update(float fElapsed)
{
    m_fPulseClock += fElapsed;
    if (m_afPulse[PULSE_DURATION] != 0.0f && m_pkCaption) {
        float a = std::sin(m_fPulseClock * m_afPulse[PULSE_FREQUENCY]) * m_afPulse[PULSE_AMPLITUDE] +
                  m_afPulse[PULSE_OFFSET];
        if (!(a > 0.0f))
            a = 0.0f;
        NiRgba kColour = m_pkCaption->GetDisabledColour();
        kColour.a = a;
        m_pkCaption->SetProperty("disabled_color", "<" + std::to_string(kColour.r) + "," +
                                                       std::to_string(kColour.g) + "," + std::to_string(kColour.b) +
                                                       "," + std::to_string(a) + ">");
        // The pulse stops for good the first time it reaches 0 after its duration.
        if (m_fPulseClock > m_afPulse[PULSE_DURATION] && a == 0.0f) {
            m_pkCaption->Hide();
            m_afPulse[PULSE_DURATION] = 0.0f;
        }
    }
    m_iLastState = m_pkReplay ? m_pkReplay->GetState() : STATE_IDLE;
    UpdateButtons(m_iLastState);
    if (m_pkCaption)
        m_pkCaption->UpdateColour();
    return CInGameDialog::Update(fElapsed);
}

bool CIGReplay::OnAnswer(int iAnswer)
{
    if (m_pkCommands && m_bEnabled)
        m_pkCommands->OnReplayCommand(iAnswer);
    return true;
}

void CIGReplay::SetEnabled(MenuButton* pkButton, bool bEnabled)
{
    if (!pkButton || pkButton->IsActivated() == bEnabled)
        return;
    pkButton->SetActivated(bEnabled);
    if (!bEnabled)
        pkButton->SetPressed(false);
}

void CIGReplay::UpdateButtons(int iState)
{
    const int P = m_pkReplay ? m_pkReplay->GetCursor() : 0;
    const int n = m_pkReplay ? m_pkReplay->GetKartCount() : 0;
    const int F = m_pkReplay ? m_pkReplay->GetRecordCount() : 0;
    const int M = m_pkReplay ? m_pkReplay->GetEndMark() : 0;
    const int E = M != 0 ? M + 40 * n : F - 7 * n;
    const int L = E - 6 * n > 0 ? E - 6 * n : 0;
    const bool bAtEnd = P >= L;
    if (iState >= STATE_PLAYING && iState <= STATE_FAST_FORWARD)
        SetPlaying(iState == STATE_PLAYING);
    SetEnabled(m_pkStop, P != 0);
    SetEnabled(m_pkPlay, !bAtEnd);
    SetEnabled(m_pkPause, !bAtEnd);
    SetEnabled(m_pkRewind, P != 0 && iState != STATE_REWINDING);
    SetEnabled(m_pkFastForward, !bAtEnd && iState != STATE_FAST_FORWARD);
}

void CIGReplay::SetPlaying(bool bPlaying)
{
    if (bPlaying == m_bPlaying || !m_pkPlay || !m_pkPause)
        return;
    m_bPlaying = bPlaying;
    MenuButton* pkShown = bPlaying ? m_pkPause : m_pkPlay;
    MenuButton* pkParked = bPlaying ? m_pkPlay : m_pkPause;
    const float fX = pkParked->GetX();
    pkShown->SetPosition(fX, pkShown->GetY(), pkShown->GetZ());
    pkParked->SetPosition(PARKED_X, pkParked->GetY(), pkParked->GetZ());
}

void CIGReplay::SetEnabled(bool bEnabled)
{
    m_bEnabled = bEnabled;
}
