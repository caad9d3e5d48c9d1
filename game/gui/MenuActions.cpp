// The menu scripts' small actions, the request dispatcher and the idle manager.
#include "game/gui/MenuActions.h"

#include <map>

#include "game/career/CGame.h"
#include "game/career/CurrentGame.h"
#include "game/gui/BMPFont.h"
#include "game/gui/Button.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/Container.h"
#include "game/gui/FastFont.h"
#include "game/gui/MenuButton.h"
#include "game/shell/CareerLink.h"

namespace {

std::map<int, MenuRequestHandler>& RequestTable()
{
    static std::map<int, MenuRequestHandler> s_kTable;
    return s_kTable;
}

// Ranges of request numbers that one handler takes whole, before the single numbers.
struct RequestRange {
    int iFirst;
    int iLast;
    MenuRequestHandler kHandler;
};

std::vector<RequestRange>& RangeTable()
{
    static std::vector<RequestRange> s_kTable;
    return s_kTable;
}

std::map<int, IdleHandler>& IdleTable()
{
    static std::map<int, IdleHandler> s_kTable;
    return s_kTable;
}

CircuitInstance* CurrentCircuit()
{
    CGame* pkGame = GetCurrentGame();
    return pkGame ? pkGame->GetCurrentCircuit() : nullptr;
}

constexpr int TRACK_SITES = 10;
constexpr int SKIN_COLOURS = 8;

}  // namespace

// --- ActionChangeScript.

ActionChangeScript::ActionChangeScript()
{
    AddProperty("script", ScriptBinding::BindString(&m_kScript));
    AddProperty("container", ScriptBinding::BindString(&m_kContainer));
    AddProperty("nofade", ScriptBinding::BindString(&m_kNoFade));
}

const char* ActionChangeScript::GetClassName() const { return "ActionChangeScript"; }

bool ActionChangeScript::IsKindOf(std::string_view kClassName) const
{
    return kClassName == "ActionChangeScript" || Action::IsKindOf(kClassName);
}

void ActionChangeScript::Set(const std::string& kScript, const std::string& kContainer, const std::string& kNoFade)
{
    m_kScript = kScript;
    m_kContainer = kContainer;
    m_kNoFade = kNoFade;
}

void ActionChangeScript::Execute()
{
    if (CMenuDriver* pkDriver = CMenuDriver::GetInstance())
        pkDriver->RequestScript(m_kScript, m_kContainer, m_kNoFade == "true");
}

// --- ActionCredits.

ActionCredits::ActionCredits()
{
    AddProperty("start_delay", ScriptBinding::BindFloat(&m_fStartDelay));
    AddProperty("exit_delay", ScriptBinding::BindFloat(&m_fExitDelay));
    AddProperty("scroll_speed", ScriptBinding::BindFloat(&m_fScrollSpeed));
    AddProperty("height_between_strings", ScriptBinding::BindFloat(&m_fGap));
}

const char* ActionCredits::GetClassName() const { return "ActionCredits"; }

bool ActionCredits::IsKindOf(std::string_view kClassName) const
{
    return kClassName == "ActionCredits" || Action::IsKindOf(kClassName);
}

void ActionCredits::OnSceneLoaded()
{
    m_pkContainer = dynamic_cast<Container*>(GetTarget());
    m_kRows.clear();
    if (m_pkContainer) {
        for (int i = 0; i < m_pkContainer->GetChildCount(); ++i)
            if (Control* pkRow = m_pkContainer->GetChild(i))
                m_kRows.push_back(pkRow);
        for (Control* pkRow : m_kRows) {
            pkRow->SetPosition(pkRow->GetX(), m_pkContainer->GetY() - pkRow->GetHeight() - m_fGap,
                               m_pkContainer->GetZ());
            if (auto* pkText = dynamic_cast<FastFont*>(pkRow))
                pkText->SetCentering(true, 0.5f);
            pkRow->Hide();
        }
    }
    m_fStartTime = m_fLastTime = GetScreenManager()->GetMenuClock();
    m_fExitTimer = 0.0f;
    m_bAllGone = false;
    m_bFinished = false;
    m_iFirstMoving = 0;
}

void ActionCredits::Execute()
{
    const float fNow = GetScreenManager()->GetMenuClock();
    if (fNow < m_fStartTime)
        m_fStartTime = m_fLastTime = fNow;
    const float fDt = fNow - m_fLastTime;
    if (m_bAllGone) {
        m_fExitTimer += fDt;
        if (m_fExitTimer > m_fExitDelay)
            m_bFinished = true;
    }
    m_fLastTime = fNow;
    if (fNow - m_fStartTime <= m_fStartDelay || !m_pkContainer)
        return;
    CScreenManager* pkScreens = GetScreenManager();
    if (pkScreens->GetRoot() != m_pkContainer)
        pkScreens->SetRoot(m_pkContainer);
    const float fTop = m_pkContainer->GetY() + m_pkContainer->GetHeight();
    const int iRows = static_cast<int>(m_kRows.size());
    for (int i = m_iFirstMoving; i < iRows; ++i)
        m_kRows[static_cast<size_t>(i)]->Hide();
    const float fStep = fDt * m_fScrollSpeed;
    for (int i = m_iFirstMoving; i < iRows; ++i) {
        Control* pkRow = m_kRows[static_cast<size_t>(i)];
        if (i == m_iFirstMoving) {
            const float fY = pkRow->GetY() + fStep;
            if (fY < fTop) {
                pkRow->SetPosition(pkRow->GetX(), fY, pkRow->GetZ());
                pkRow->Show();
            } else if (i == iRows - 1) {
                m_bAllGone = true;
            } else {
                m_iFirstMoving = i + 1;
            }
            continue;
        }
        const float fAhead = m_kRows[static_cast<size_t>(i - 1)]->GetY();
        if (fAhead - m_fGap > pkRow->GetY() + pkRow->GetHeight() + fStep) {
            pkRow->SetPosition(pkRow->GetX(), pkRow->GetY() + fStep, pkRow->GetZ());
            pkRow->Show();
        } else {
            break;
        }
    }
}

void ActionCredits::OnTargetHidden()
{
    for (Control* pkRow : m_kRows)
        pkRow->Hide();
}

// --- ActionKartSelect.

ActionKartSelect::ActionKartSelect()
{
    AddProperty("kart_type", ScriptBinding::BindInt(&m_iKartType));
}

const char* ActionKartSelect::GetClassName() const { return "ActionKartSelect"; }

bool ActionKartSelect::IsKindOf(std::string_view kClassName) const
{
    return kClassName == "ActionKartSelect" || Action::IsKindOf(kClassName);
}

void ActionKartSelect::Execute()
{
    CircuitInstance* pkCircuit = CurrentCircuit();
    if (!pkCircuit)
        return;
    pkCircuit->KartCategory = m_iKartType;
    static const char* const s_apcButtons[3] = {"100cc_button", "125cc_button", "250cc_button"};
    for (int i = 0; i < 3; ++i)
        if (Button* pkButton = FindMenuControl<Button>(s_apcButtons[i]))
            pkButton->SetStateIndex(i == pkCircuit->KartCategory ? 1 : 0);
}

// --- ActionSkinSelect.

ActionSkinSelect::ActionSkinSelect()
{
    AddProperty("direction", ScriptBinding::BindInt(&m_iDirection));
}

const char* ActionSkinSelect::GetClassName() const { return "ActionSkinSelect"; }

bool ActionSkinSelect::IsKindOf(std::string_view kClassName) const
{
    return kClassName == "ActionSkinSelect" || Action::IsKindOf(kClassName);
}

void ActionSkinSelect::ShowSkin()
{
    CGame* pkGame = GetCurrentGame();
    CircuitInstance* pkCircuit = CurrentCircuit();
    CPilotProfile* pkPlayer = pkGame ? pkGame->LocalPlayerEntry() : nullptr;
    Button* pkPreview = FindMenuControl<Button>("skin_preview");
    if (!pkCircuit || !pkPlayer || !pkPreview)
        return;
    pkPreview->SetStateIndex(pkPlayer->TypeSkin + SKIN_COLOURS * pkCircuit->KartCategory);
}

void ActionSkinSelect::Execute()
{
    CGame* pkGame = GetCurrentGame();
    CPilotProfile* pkPlayer = pkGame ? pkGame->LocalPlayerEntry() : nullptr;
    if (!pkPlayer || !CurrentCircuit())
        return;
    if (m_iDirection == 0)
        pkPlayer->NextColour();
    else
        pkPlayer->PrevColour();
    ShowSkin();
}

void ActionSkinSelect::OnTargetShown()
{
    if (m_iDirection == 0)
        ShowSkin();
}

// --- ActionSound.

ActionSound::ActionSound()
{
    AddProperty("sound", ScriptBinding::BindInt(&m_iSound));
}

const char* ActionSound::GetClassName() const { return "ActionSound"; }

bool ActionSound::IsKindOf(std::string_view kClassName) const
{
    return kClassName == "ActionSound" || Action::IsKindOf(kClassName);
}

// --- ActionTrackSelect.

ActionTrackSelect::ActionTrackSelect()
{
    AddProperty("track_change", ScriptBinding::BindInt(&m_iTrackChange));
}

const char* ActionTrackSelect::GetClassName() const { return "ActionTrackSelect"; }

bool ActionTrackSelect::IsKindOf(std::string_view kClassName) const
{
    return kClassName == "ActionTrackSelect" || Action::IsKindOf(kClassName);
}

void ActionTrackSelect::Execute()
{
    CircuitInstance* pkCircuit = CurrentCircuit();
    if (!pkCircuit)
        return;
    // A track outside the ten sites counts from site 0.
    const int iTrack = pkCircuit->TrackIndex >= 0 && pkCircuit->TrackIndex < TRACK_SITES ? pkCircuit->TrackIndex : 0;
    pkCircuit->TrackIndex = m_iTrackChange == 0 ? (iTrack + 1) % TRACK_SITES : (iTrack + TRACK_SITES - 1) % TRACK_SITES;
    if (Button* pkPreview = FindMenuControl<Button>("map_preview_button"))
        pkPreview->SetStateIndex(pkCircuit->TrackIndex);
    static const char* const s_apcTexts[3] = {"Circuit classique 1.5 km", "Circuit desert 3.9 km",
                                              "Circuit automne 2.2 km"};
    if (pkCircuit->TrackIndex < 3)
        if (BMPFont* pkText = FindMenuControl<BMPFont>("map_preview_text"))
            pkText->ChangeText(s_apcTexts[pkCircuit->TrackIndex]);
}

// --- ActionUIManager.

const char* const ActionUIManager::BUTTON_NAMES[BUTTON_COUNT] = {
    "multi_creer", "multi_joindre", "arcade_single", "arcade_champ",
    "arcade_champ_new", "arcade_champ_load", "carriere_new", "carriere_load"};

ActionUIManager::ActionUIManager()
{
    AddProperty("request_type", ScriptBinding::BindInt(&m_iRequest));
}

const char* ActionUIManager::GetClassName() const { return "ActionUIManager"; }

bool ActionUIManager::IsKindOf(std::string_view kClassName) const
{
    return kClassName == "ActionUIManager" || Action::IsKindOf(kClassName);
}

void ActionUIManager::OnSceneLoaded()
{
    for (const char* pcName : BUTTON_NAMES)
        if (MenuButton* pkButton = FindMenuControl<MenuButton>(pcName))
            pkButton->HideAndDeactivate();
}

void ActionUIManager::Execute()
{
    OnSceneLoaded();
    std::vector<const char*> kGroup;
    switch (m_iRequest) {
    case 0: kGroup = {"multi_creer", "multi_joindre"}; break;
    case 1: kGroup = {"arcade_champ", "arcade_single"}; break;
    case 2: kGroup = {"arcade_champ", "arcade_single", "arcade_champ_new", "arcade_champ_load"}; break;
    case 3: kGroup = {"carriere_new", "carriere_load"}; break;
    default: return;
    }
    for (const char* pcName : kGroup)
        if (MenuButton* pkButton = FindMenuControl<MenuButton>(pcName))
            pkButton->ShowAndActivate();
    // Loading is offered greyed while the player has no saved game of that kind.
    ICareerLink* pkCareer = GetCareerLink();
    if (m_iRequest == 2)
        if (MenuButton* pkLoad = FindMenuControl<MenuButton>("arcade_champ_load"))
            pkLoad->SetActivated(pkCareer && pkCareer->SavedGameExists(ICareerLink::SAVE_ARCADE) > 0);
    if (m_iRequest == 3)
        if (MenuButton* pkLoad = FindMenuControl<MenuButton>("carriere_load"))
            pkLoad->SetActivated(pkCareer && pkCareer->SavedGameExists(ICareerLink::SAVE_CHAMPIONSHIP) > 0);
}

// --- ActionStateManagerInterface.

ActionStateManagerInterface::ActionStateManagerInterface()
{
    AddProperty("request_type", ScriptBinding::BindInt(&m_iRequest));
}

const char* ActionStateManagerInterface::GetClassName() const { return "ActionStateManagerInterface"; }

bool ActionStateManagerInterface::IsKindOf(std::string_view kClassName) const
{
    return kClassName == "ActionStateManagerInterface" || Action::IsKindOf(kClassName);
}

void ActionStateManagerInterface::Execute()
{
    RunMenuRequest(m_iRequest);
}

// --- ActionIdleManager.

ActionIdleManager::ActionIdleManager()
{
    AddProperty("current_menu", ScriptBinding::BindInt(&m_iCurrentMenu));
}

const char* ActionIdleManager::GetClassName() const { return "ActionIdleManager"; }

bool ActionIdleManager::IsKindOf(std::string_view kClassName) const
{
    return kClassName == "ActionIdleManager" || Action::IsKindOf(kClassName);
}

void ActionIdleManager::Execute()
{
    auto it = IdleTable().find(m_iCurrentMenu);
    if (it == IdleTable().end() || !it->second)
        return;
    IdleHandler kHandler = it->second;
    kHandler(*this);
}

void ActionIdleManager::OnTargetShown()
{
    m_bSetUp = false;
    Execute();
}

// --- Tables.

void SetMenuRequestHandler(int iRequest, MenuRequestHandler kHandler)
{
    RequestTable()[iRequest] = std::move(kHandler);
}

void SetMenuRequestRange(int iFirst, int iLast, MenuRequestHandler kHandler)
{
    for (RequestRange& rkRange : RangeTable())
        if (rkRange.iFirst == iFirst && rkRange.iLast == iLast) {
            rkRange.kHandler = std::move(kHandler);
            return;
        }
    RangeTable().push_back(RequestRange{iFirst, iLast, std::move(kHandler)});
}

void RunMenuRequest(int iRequest)
{
    // A number inside a range goes to the range's handler only (none set: nothing).
    for (const RequestRange& kRange : RangeTable())
        if (iRequest >= kRange.iFirst && iRequest <= kRange.iLast) {
            MenuRequestHandler kHandler = kRange.kHandler;
            if (kHandler)
                kHandler(iRequest);
            return;
        }
    auto it = RequestTable().find(iRequest);
    if (it == RequestTable().end() || !it->second)
        return;
    // A copy: the handler may replace the table's entries.
    MenuRequestHandler kHandler = it->second;
    kHandler(iRequest);
}

void SetIdleHandler(int iMenu, IdleHandler kHandler)
{
    IdleTable()[iMenu] = std::move(kHandler);
}

void ClearMenuHandlers()
{
    RequestTable().clear();
    RangeTable().clear();
    IdleTable().clear();
}
