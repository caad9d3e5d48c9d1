// BaseGUI: script keys, image names, showing and hiding.
#include "game/gui/BaseGUI.h"

#include "game/gui/CScreenManager.h"
#include "game/scene/CTextureCache.h"

namespace {

constexpr const char* EVENT_KEYS[BaseGUI::EVENT_COUNT] = {"on_idle",    "on_click", "on_over",
                                                          "on_release", "on_enter", "on_exit"};

}  // namespace

BaseGUI::BaseGUI()
{
    AddProperty("x", ScriptBinding::BindFloat(&m_fX));
    AddProperty("y", ScriptBinding::BindFloat(&m_fY));
    AddProperty("z", ScriptBinding::BindFloat(&m_fZ));
    AddProperty("size_x", ScriptBinding::BindFloat(&m_fWidth));
    AddProperty("size_y", ScriptBinding::BindFloat(&m_fHeight));
    AddProperty("preload", ScriptBinding::BindBool(&m_bPreload));
    for (int i = 0; i < EVENT_COUNT; ++i)
        AddPropertyOfKind(EVENT_KEYS[i], ScriptBinding::BindObject(&m_apkEvent[i]), "Action");
    AddProperty("initial_image", ScriptBinding::BindString(&m_akImageName[IMAGE_INITIAL]));
    AddProperty("over_image", ScriptBinding::BindString(&m_akImageName[IMAGE_OVER]));
    AddProperty("select_image", ScriptBinding::BindString(&m_akImageName[IMAGE_SELECT]));
    AddProperty("activated", ScriptBinding::BindBool(&m_bActivated));
}

BaseGUI::~BaseGUI()
{
    // A control deleted while shown takes its polygon out of the draw list, which would
    // otherwise keep drawing it.
    if (m_bShown)
        GetScreenManager()->HidePolygon(m_spGeometry);
    for (Anything*& pkEvent : m_apkEvent) {
        delete pkEvent;
        pkEvent = nullptr;
    }
}

const char* BaseGUI::GetClassName() const
{
    return "BaseGUI";
}

bool BaseGUI::IsKindOf(std::string_view kClassName) const
{
    return kClassName == "BaseGUI" || PersistControl::IsKindOf(kClassName);
}

Action* BaseGUI::GetEventAction(Event eEvent) const
{
    return dynamic_cast<Action*>(m_apkEvent[eEvent]);
}

void BaseGUI::RunEvent(Event eEvent)
{
    if (Action* pkAction = GetEventAction(eEvent))
        pkAction->Execute();
}

void BaseGUI::OnLoaded()
{
    if (!(m_fZ > MIN_Z))
        m_fZ = MIN_Z;
    ForEachEventAction([this](Action* pkAction) { pkAction->SetTarget(this); });
    const std::string* pkNames = m_akImageName;
    if (!pkNames[0].empty() || !pkNames[1].empty() || !pkNames[2].empty()) {
        auto NameOrNone = [](const std::string& kName) { return kName.empty() ? nullptr : kName.c_str(); };
        SetImages(NameOrNone(pkNames[0]), true, NameOrNone(pkNames[1]), true, NameOrNone(pkNames[2]), true);
    }
}

void BaseGUI::OnSceneLoaded()
{
    ForEachEventAction([](Action* pkAction) { pkAction->OnSceneLoaded(); });
}

void BaseGUI::SetImages(const char* pcInitial, bool, const char* pcOver, bool, const char* pcSelect, bool)
{
    const char* apcNames[IMAGE_STATES] = {pcInitial, pcOver, pcSelect};
    for (int i = 0; i < IMAGE_STATES; ++i) {
        if (m_bPreload)
            m_aiImageIndex[i] = CTextureCache::Get().GetTextureIndex(apcNames[i]);
        else if (apcNames[i])
            m_akStoredImageName[i] = apcNames[i];
    }
}

void BaseGUI::OnMouseDown(float, float, int) {}
void BaseGUI::OnMouseUp(float, float, int) {}
void BaseGUI::OnMouseMove(float, float, int, float) {}
void BaseGUI::OnChar(int) {}
void BaseGUI::OnKey(int) {}
void BaseGUI::UpdateFrame() {}

void BaseGUI::Show()
{
    ForEachEventAction([](Action* pkAction) { pkAction->OnTargetShown(); });
    GetScreenManager()->ShowPolygon(m_spGeometry);
    m_bShown = true;
}

void BaseGUI::Hide()
{
    ForEachEventAction([](Action* pkAction) { pkAction->OnTargetHidden(); });
    GetScreenManager()->HidePolygon(m_spGeometry);
    m_bShown = false;
}

void BaseGUI::SetActivated(bool bActivated)
{
    m_bActivated = bActivated;
}

void BaseGUI::SetPressed(bool bPressed)
{
    m_bPressed = bPressed;
}

void BaseGUI::SetFocus(bool bFocus)
{
    m_bFocus = bFocus;
}

bool BaseGUI::AcceptsFocus() const
{
    return false;
}

void BaseGUI::SetPosition(float fX, float fY, float fZ)
{
    m_fX = fX;
    m_fY = fY;
    m_fZ = fZ > MIN_Z ? fZ : MIN_Z;
}

void BaseGUI::SetPositionVec(const float afPosition[3])
{
    SetPosition(afPosition[0], afPosition[1], afPosition[2]);
}

void BaseGUI::SetSize(float fWidth, float fHeight)
{
    m_fWidth = fWidth;
    m_fHeight = fHeight;
}
