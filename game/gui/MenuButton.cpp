// MenuButton: generated animations, click actions and labels.
#include "game/gui/MenuButton.h"

#include <charconv>
#include <cstdio>

#include "game/gui/ActionAnimableImage.h"
#include "game/gui/ActionWarp.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/FastFont.h"
#include "game/gui/MenuActions.h"
#include "game/shell/ActionList.h"
#include "platform/win32/Crt.h"
#include "platform/win32/Win32Debug.h"

namespace {

std::string Quoted(const std::string& kText)
{
    return "\"" + kText + "\"";
}

float Draw()
{
    return static_cast<float>(CrtRand()) / static_cast<float>(CRT_RAND_MAX);
}

// A whole decimal number and nothing else.
bool ReadRequest(const std::string& kText, int& riValue)
{
    const char* pcEnd = kText.data() + kText.size();
    auto [pcStop, eError] = std::from_chars(kText.data(), pcEnd, riValue);
    return eError == std::errc() && pcStop == pcEnd;
}

// Initialises an action made in code as a loaded one, owned by the button.
template <class T>
T* Adopt(T* pkAction, MenuButton* pkOwner)
{
    pkAction->SetParent(pkOwner);
    pkAction->SetTarget(pkOwner);
    pkAction->RunLoadedHook();
    return pkAction;
}

}  // namespace

MenuButton::MenuButton()
{
    m_fWidth = DEFAULT_WIDTH;
    m_fHeight = DEFAULT_HEIGHT;
    AddProperty("normal_image", ScriptBinding::BindString(&m_kNormalImage));
    AddProperty("highlight_image", ScriptBinding::BindString(&m_kHighlightImage));
    AddProperty("warp_to", ScriptBinding::BindString(&m_kWarpTo));
    AddProperty("fade_to", ScriptBinding::BindString(&m_kFadeTo));
    AddProperty("change_script", ScriptBinding::BindString(&m_kChangeScript));
    AddProperty("change_container", ScriptBinding::BindString(&m_kChangeContainer));
    AddProperty("change_nofade", ScriptBinding::BindString(&m_kChangeNoFade));
    AddProperty("state_manager", ScriptBinding::BindString(&m_kStateManager));
    AddProperty("ui_manager", ScriptBinding::BindString(&m_kUiManager));
    AddProperty("visible", ScriptBinding::BindBool(&m_bVisible));
    AddProperty("return_value", ScriptBinding::BindInt(&m_iReturnValue));
    AddProperty("text", ScriptBinding::BindString(&m_kText));
    AddProperty("text2", ScriptBinding::BindString(&m_kText2));
    AddProperty("text_initial_color", ScriptBinding::BindVec4(&m_kTextInitial));
    AddProperty("text_selected_color", ScriptBinding::BindVec4(&m_kTextSelected));
    AddProperty("text_over_color", ScriptBinding::BindVec4(&m_kTextOver));
    AddProperty("text_size", ScriptBinding::BindFloat(&m_fTextSize));
}

MenuButton::~MenuButton() = default;

const char* MenuButton::GetClassName() const
{
    return "MenuButton";
}

bool MenuButton::IsKindOf(std::string_view kClassName) const
{
    return kClassName == "MenuButton" || Button::IsKindOf(kClassName);
}

void MenuButton::AddAnimation(ScriptObjectList& rkList, const std::string& kListText, const std::string& kTick,
                              const std::string& kDelay)
{
    auto* pkAnimation = new ActionAnimableImage;
    pkAnimation->SetProperty("list", kListText);
    if (!kTick.empty())
        pkAnimation->SetProperty("tick", kTick);
    if (!kDelay.empty())
        pkAnimation->SetProperty("delay_start", kDelay);
    rkList.Add(Adopt(pkAnimation, this));
}

std::unique_ptr<FastFont> MenuButton::MakeLabel(const std::string& kText) const
{
    auto pkLabel = std::make_unique<FastFont>(kText.c_str(), m_fTextSize, m_kTextInitial, m_kTextSelected,
                                              m_kTextOver, 0);
    pkLabel->RunLoadedHook();
    pkLabel->OnSceneLoaded();
    return pkLabel;
}

void MenuButton::OnLoaded()
{
    if (!m_bVisible)
        m_bActivated = false;

    // Images.
    if (m_kNormalImage != "0") {
        if (!m_kNormalImage.empty())
            AddAnimation(m_kStateNormal, "(" + Quoted(m_kNormalImage) + ")", "", "");
        if (!m_kHighlightImage.empty())
            AddAnimation(m_kStateOver, "(" + Quoted(m_kHighlightImage) + ")", "", "");
    } else {
        std::string kSelect = "(";
        for (int i = 1; i <= SELECT_IMAGES; ++i) {
            char acName[64];
            std::snprintf(acName, sizeof acName, "%s\"data/menus/i_bouton_select%02i.nif\"", i > 1 ? "," : "", i);
            kSelect += acName;
        }
        kSelect += ")";
        if (!m_kHighlightImage.empty()) {
            AddAnimation(m_kStateOver, kSelect, "0.1", "0.0");
            std::string kRest = "(\"data/menus/i_bouton.nif\"";
            for (int i = 1; i <= REST_IMAGES; ++i) {
                char acName[64];
                std::snprintf(acName, sizeof acName, ",\"data/menus/i_bouton%02i.nif\"", i);
                kRest += acName;
            }
            kRest += ",\"data/menus/i_bouton.nif\")";
            char acTick[32];
            char acDelay[32];
            std::snprintf(acTick, sizeof acTick, "%f", 0.06f + 0.03f * Draw());
            std::snprintf(acDelay, sizeof acDelay, "%f", 4.0f + 7.0f * Draw());
            AddAnimation(m_kStateNormal, kRest, acTick, acDelay);
        } else {
            AddAnimation(m_kStateNormal, kSelect, "0.1", "0.0");
        }
    }

    // Click actions, in the order they run: the screen change is asked for before the
    // numbered request executes.
    delete m_apkEvent[ON_CLICK];
    auto* pkClick = new ActionList;
    if (!m_kChangeScript.empty()) {
        auto* pkChange = new ActionChangeScript;
        pkChange->Set(m_kChangeScript, m_kChangeContainer.empty() ? CMenuDriver::BASE_CONTAINER : m_kChangeContainer,
                      m_kChangeNoFade);
        pkClick->Append(Adopt(pkChange, this));
    }
    if (!m_kWarpTo.empty() || !m_kFadeTo.empty()) {
        auto* pkWarp = new ActionWarp;
        pkWarp->SetProperty("target", Quoted(m_kWarpTo.empty() ? m_kFadeTo : m_kWarpTo));
        if (!m_kWarpTo.empty())
            pkWarp->SetProperty("fade", "0");
        pkClick->Append(Adopt(pkWarp, this));
    }
    int iRequest = 0;
    if (!m_kStateManager.empty()) {
        if (ReadRequest(m_kStateManager, iRequest))
            pkClick->Append(Adopt(new ActionStateManagerInterface(iRequest), this));
        else
            OutputDebugStringA(("Menu button \"" + m_kName + "\": the request \"" + m_kStateManager +
                                "\" is not a number\n").c_str());
    }
    if (!m_kUiManager.empty()) {
        if (ReadRequest(m_kUiManager, iRequest))
            pkClick->Append(Adopt(new ActionUIManager(iRequest), this));
        else
            OutputDebugStringA(("Menu button \"" + m_kName + "\": the button group \"" + m_kUiManager +
                                "\" is not a number\n").c_str());
    }
    pkClick->SetParent(this);
    pkClick->RunLoadedHook();
    m_apkEvent[ON_CLICK] = pkClick;

    // Labels.
    if (!m_kText.empty())
        m_apkLabels[0] = MakeLabel(m_kText);
    if (!m_kText2.empty())
        m_apkLabels[1] = MakeLabel(m_kText2);

    Button::OnLoaded();
    LayoutLabels();
}

void MenuButton::OnSceneLoaded()
{
    Button::OnSceneLoaded();
}

void MenuButton::LayoutLabels()
{
    if (m_apkLabels[0] && m_apkLabels[1]) {
        m_apkLabels[0]->CenterIn(this, 0.0f, m_fTextSize / 19.0f);
        m_apkLabels[1]->CenterIn(this, 0.0f, -m_fTextSize / 19.0f);
    } else if (m_apkLabels[0]) {
        m_apkLabels[0]->CenterIn(this, 0.0f, 0.0f);
    } else if (m_apkLabels[1]) {
        m_apkLabels[1]->CenterIn(this, 0.0f, 0.0f);
    }
}

FastFont* MenuButton::GetLabel(int iIndex) const
{
    return iIndex == 0 || iIndex == 1 ? m_apkLabels[iIndex].get() : nullptr;
}

void MenuButton::OnMouseDown(float fX, float fY, int iButton)
{
    if (CMenuDriver* pkDriver = CMenuDriver::GetInstance())
        pkDriver->SetReturnValue(m_iReturnValue);
    Button::OnMouseDown(fX, fY, iButton);
}

void MenuButton::UpdateFrame()
{
    Button::UpdateFrame();
    if (m_bActivated != m_bWasActivated) {
        m_bWasActivated = m_bActivated;
        const NiRgba kColour = m_bActivated ? NiRgba(1.0f, 1.0f, 1.0f, 1.0f) : NiRgba(0.7f, 0.7f, 0.7f, 0.7f);
        if (m_spGeometry && m_spGeometry->m_pColor)
            for (int i = 0; i < m_spGeometry->m_usVertices; ++i)
                m_spGeometry->m_pColor[i] = kColour;
        for (auto& pkLabel : m_apkLabels)
            if (pkLabel)
                pkLabel->SetActivated(m_bActivated);
    }
    for (auto& pkLabel : m_apkLabels) {
        if (!pkLabel)
            continue;
        pkLabel->SetOver(m_bOver);
        pkLabel->SetSelected(m_bSelected);
        pkLabel->UpdateFrame();
    }
}

void MenuButton::Hide()
{
    for (auto& pkLabel : m_apkLabels)
        if (pkLabel)
            pkLabel->Hide();
    Button::Hide();
}

void MenuButton::Show()
{
    if (!m_bVisible)
        return;
    Button::Show();
    for (auto& pkLabel : m_apkLabels)
        if (pkLabel)
            pkLabel->Show();
}

void MenuButton::SetPosition(float fX, float fY, float fZ)
{
    Button::SetPosition(fX, fY, fZ);
    LayoutLabels();
}

void MenuButton::SetSize(float fWidth, float fHeight)
{
    Button::SetSize(fWidth, fHeight);
    WriteQuadPositions();
    LayoutLabels();
}

void MenuButton::ShowAndActivate()
{
    if (!m_bVisible) {
        m_bVisible = true;
        Show();
    }
    SetActivated(true);
}

void MenuButton::HideAndDeactivate()
{
    if (m_bVisible) {
        m_bVisible = false;
        Hide();
    }
    SetActivated(false);
}
