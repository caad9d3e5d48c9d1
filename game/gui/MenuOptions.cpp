// The options screens' operations: the video mode and the race controls' bindings.
#include <cstdio>
#include <string>

#include "engine/render/d3d/NiD3DRender.h"
#include "game/career/CPlayerProfile.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/Container.h"
#include "game/gui/FastFont.h"
#include "game/gui/List.h"
#include "game/io/InputDriver.h"
#include "game/shell/CDriverSet.h"
#include "game/shell/CGameRoot.h"
#include "game/shell/GlobalScriptManager.h"
#include "game/shell/IGameContext.h"
#include "game/shell/StringTable.h"

namespace {

constexpr const char* DEVICE_LIST = "device_list";
constexpr const char* MODE_LIST = "video_mode_list";
constexpr const char* VIDEO_SCREEN = "container_option_video";
constexpr const char* CONTROLS_SCREEN = "container_option_controle";
constexpr const char* CONTROL_LABEL = "option_control_%i";
constexpr int STRING_PRESS_A_KEY = 9;
constexpr std::uint8_t FIRST_DIRECTION = 16;

constexpr std::uint8_t CONTROL_ACTIONS[CMenuDriver::CONTROL_COUNT] = {179, 180, 181, 182, 187, 188, 186, 185, 191};

int SelectedRow(const char* pcList)
{
    auto* pkList = FindMenuControl<List>(pcList);
    return pkList ? pkList->GetSelectedIndex() : -1;
}

void SetSetting(const char* pcName, int iValue)
{
    if (ScriptProperty* pkSetting = GetGlobalScriptManager()->FindProperty(pcName))
        pkSetting->ParseValue(std::to_string(iValue));
}

InputDriver* Input()
{
    CDriverSet* pkSet = CGameRoot::GetCurrentDriverSet();
    return pkSet ? dynamic_cast<InputDriver*>(pkSet->Get(CDriverSet::INPUT)) : nullptr;
}

void SetBindingMode(bool bOn)
{
    if (InputDriver* pkInput = Input())
        pkInput->SetBindingMode(bOn);
}

// Every child of the screen's root (de)activated.
void ActivateRootChildren(bool bOn)
{
    Container* pkRoot = GetScreenManager()->GetRoot();
    if (!pkRoot)
        return;
    for (int i = 0; i < pkRoot->GetChildCount(); ++i)
        if (Control* pkChild = pkRoot->GetChild(i))
            pkChild->SetActivated(bOn);
}

}  // namespace

std::uint8_t ControlAction(int iControl)
{
    return iControl >= 0 && iControl < CMenuDriver::CONTROL_COUNT ? CONTROL_ACTIONS[iControl] : 0;
}

bool PassesModeFilter(std::uint32_t uiWidth, std::uint32_t uiHeight, std::uint32_t uiBits,
                      std::uint64_t uiTextureMemory)
{
    if (uiWidth < 640 || uiHeight < 480 || (uiBits != 16 && uiBits != 32))
        return false;
    const std::uint64_t uiBytes =
        (uiBits == 32 ? 4u : 2u) * (static_cast<std::uint64_t>(uiWidth) * uiHeight + 250000u) * 4u;
    return uiBytes < uiTextureMemory;
}

const std::vector<NiD3DDeviceRecord>& CMenuDriver::GetDeviceList() const
{
    return m_pkDevices ? *m_pkDevices : NiD3DRender::GetDeviceList();
}

void CMenuDriver::ApplyVideoOptions()
{
    const int iDeviceRow = SelectedRow(DEVICE_LIST);
    const int iModeRow = SelectedRow(MODE_LIST);
    if (iDeviceRow < 0 || iModeRow < 0)
        return;
    const NiD3DDeviceRecord* pkDevice = nullptr;
    int iCount = 0;
    for (const NiD3DDeviceRecord& kRecord : GetDeviceList()) {
        if (!kRecord.m_bHardware)
            continue;
        if (iCount++ == iDeviceRow) {
            pkDevice = &kRecord;
            break;
        }
    }
    if (!pkDevice)
        return;
    std::uint32_t uiTotal = 0;
    std::uint32_t uiFree = 0;
    NiRender* pkRenderer = GetScreenManager()->GetRenderer();
    if (pkRenderer)
        pkRenderer->QueryTextureMemory(uiTotal, uiFree);
    const NiD3DDeviceRecord::Mode* pkMode = nullptr;
    iCount = 0;
    for (const NiD3DDeviceRecord::Mode& kMode : pkDevice->m_kModes) {
        if (!PassesModeFilter(kMode.m_uiWidth, kMode.m_uiHeight, kMode.m_uiBits, uiTotal))
            continue;
        if (iCount++ == iModeRow) {
            pkMode = &kMode;
            break;
        }
    }
    if (!pkMode)
        return;
    SetSetting("Render.Width", static_cast<int>(pkMode->m_uiWidth));
    SetSetting("Render.Height", static_cast<int>(pkMode->m_uiHeight));
    SetSetting("Render.32Bits", pkMode->m_uiBits == 32 ? 1 : 0);
    SetSetting("Render.Device", iDeviceRow);
    if (m_kApplyVideoMode)
        m_kApplyVideoMode();
    else if (IGameContext* pkContext = GetGameContext())
        pkContext->ApplyVideoMode();
    ShowContainer(VIDEO_SCREEN);
}

void CMenuDriver::StartKeyCapture(int iControl)
{
    m_iKeyCaptureIndex = iControl;
    ActivateRootChildren(false);
    char acName[32];
    std::snprintf(acName, sizeof acName, CONTROL_LABEL, iControl);
    if (auto* pkLabel = FindMenuControl<FastFont>(acName)) {
        pkLabel->SetActivated(true);
        pkLabel->SetInitialColour(NiRgba(1.0f, 1.0f, 1.0f, 1.0f));
        pkLabel->SetText(GetLocalText(STRING_PRESS_A_KEY));
    }
    m_bKeyCapture = true;
    SetBindingMode(true);
}

void CMenuDriver::CancelKeyCapture()
{
    if (!m_bKeyCapture)
        return;
    m_bKeyCapture = false;
    SetBindingMode(false);
}

void CMenuDriver::OnCaptureEvent(const InputEvent& kEvent)
{
    if (kEvent.state == InputEvent::RELEASED || (kEvent.state == InputEvent::MOVED && kEvent.code == 0))
        return;
    const std::uint8_t ucAction = ControlAction(m_iKeyCaptureIndex);
    // Stick directions can only steer, accelerate or brake.
    const bool bAccepted = kEvent.deviceKind != InputEvent::KIND_JOYSTICK || kEvent.code < FIRST_DIRECTION ||
                           (ucAction >= InputEvent::ACTION_ACCELERATE && ucAction <= InputEvent::ACTION_STEER_MINUS);
    if (!bAccepted)
        return;
    ActivateRootChildren(true);
    m_bKeyCapture = false;
    SetBindingMode(false);
    BindControl(kEvent, ucAction);
    ShowContainer(CONTROLS_SCREEN);
}

void CMenuDriver::BindControl(const InputEvent& kEvent, std::uint8_t ucAction)
{
    if (kEvent.deviceKind == InputEvent::KIND_KEYBOARD_1 && kEvent.code == KEY_ESCAPE)
        return;
    CPlayerProfile& kProfile = GetCurrentProfile();
    auto Unbind = [&](std::map<std::uint8_t, std::uint8_t>& rkMap, bool bSameKind) {
        for (auto it = rkMap.begin(); it != rkMap.end();) {
            if ((bSameKind && it->first == kEvent.code) || it->second == ucAction)
                it = rkMap.erase(it);
            else
                ++it;
        }
    };
    Unbind(kProfile.KeyBindings, kEvent.deviceKind == InputEvent::KIND_KEYBOARD_1);
    Unbind(kProfile.JoyBindings, kEvent.deviceKind == InputEvent::KIND_JOYSTICK);
    if (kEvent.deviceKind == InputEvent::KIND_KEYBOARD_1)
        kProfile.KeyBindings[kEvent.code] = ucAction;
    else if (kEvent.deviceKind == InputEvent::KIND_JOYSTICK)
        kProfile.JoyBindings[kEvent.code] = ucAction;
    // The race key maps follow at once.
    if (InputDriver* pkInput = Input()) {
        pkInput->SetKeyMap(InputKeyMap(kProfile.KeyBindings.begin(), kProfile.KeyBindings.end()),
                           InputEvent::KIND_KEYBOARD_1);
        pkInput->SetKeyMap(InputKeyMap(kProfile.JoyBindings.begin(), kProfile.JoyBindings.end()),
                           InputEvent::KIND_JOYSTICK);
    }
}

void CMenuDriver::ResetControls(bool bExtraKeys)
{
    struct Default {
        int iKind;
        std::uint8_t ucCode;
        std::uint8_t ucAction;
    };
    std::vector<Default> kDefaults;
    if (GetCurrentProfile().ActiveJoystick == -1)
        kDefaults = {{1, 200, 179}, {1, 203, 181}, {1, 205, 182}, {1, 208, 180}, {1, 32, 188}, {1, 57, 186}};
    else
        kDefaults = {{3, 18, 179}, {3, 16, 181}, {3, 17, 182}, {3, 19, 180}, {3, 0, 188}, {3, 1, 186}};
    if (bExtraKeys)
        kDefaults.insert(kDefaults.end(), {{1, 44, 187}, {1, 56, 185}, {1, 46, 191}});
    for (const Default& kDefault : kDefaults) {
        InputEvent kEvent;
        kEvent.deviceKind = kDefault.iKind;
        kEvent.code = kDefault.ucCode;
        kEvent.state = InputEvent::PRESSED;
        BindControl(kEvent, kDefault.ucAction);
    }
    ShowContainer(CONTROLS_SCREEN);
}
