// Button: quad, state actions, image swap and sounds.
#include "game/gui/Button.h"

#include "game/gui/CGuiSharedProperties.h"
#include "game/gui/CScreenManager.h"
#include "game/scene/CTextureCache.h"

Button::Button()
{
    AddPropertyOfKind("state_normal", ScriptBinding::BindObjectList(&m_kStateNormal), "Action");
    AddPropertyOfKind("state_over", ScriptBinding::BindObjectList(&m_kStateOver), "Action");
}

Button::Button(float fX, float fY, float fZ, float fWidth, float fHeight, bool bPreload) : Button()
{
    m_fWidth = fWidth;
    m_fHeight = fHeight;
    m_bPreload = bPreload;
    Button::SetPosition(fX, fY, fZ);
}

Button::~Button()
{
    for (ScriptObjectList* pkList : {&m_kStateNormal, &m_kStateOver}) {
        for (Anything* pkObject : *pkList)
            delete pkObject;
        pkList->Clear();
    }
}

const char* Button::GetClassName() const
{
    return "Button";
}

bool Button::IsKindOf(std::string_view kClassName) const
{
    return kClassName == "Button" || Control::IsKindOf(kClassName);
}

void Button::WriteQuadPositions()
{
    if (!m_spGeometry || m_spGeometry->m_usVertices < 4)
        return;
    NiVec3* pkAt = m_spGeometry->m_pVertex;
    pkAt[0] = NiVec3(m_fX, m_fY, m_fZ);
    pkAt[1] = NiVec3(m_fX + m_fWidth, m_fY, m_fZ);
    pkAt[2] = NiVec3(m_fX + m_fWidth, m_fY + m_fHeight, m_fZ);
    pkAt[3] = NiVec3(m_fX, m_fY + m_fHeight, m_fZ);
}

void Button::OnLoaded()
{
    ForEachStateAction([this](Action* pkAction) { pkAction->SetTarget(this); });
    // The script's image names reach the texture cache before the images are taken from
    // it, so a button written in a script shows its images (a button made in code has
    // set its images before).
    Control::OnLoaded();
    const NiVec3 akPositions[4] = {};
    const NiVec2 akTexture[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const NiRgba akColours[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    m_spGeometry = new NiScreenPolygon(4, akPositions, akTexture, akColours);
    WriteQuadPositions();
    m_spTexture = new NiTextureProperty;
    if (m_bPreload)
        for (int i = 0; i < IMAGE_STATES; ++i)
            m_aspImage[i] = CTextureCache::Get().GetTextureByIndex(m_aiImageIndex[i]);
    if (m_bOver && m_aspImage[IMAGE_OVER])
        m_spTexture->SetImage(m_aspImage[IMAGE_OVER]);
    else if ((m_bPressed || m_bSelected) && m_aspImage[IMAGE_SELECT])
        m_spTexture->SetImage(m_aspImage[IMAGE_SELECT]);
    else if (m_aspImage[IMAGE_INITIAL])
        m_spTexture->SetImage(m_aspImage[IMAGE_INITIAL]);
    NiPropertyState* pkState = m_spGeometry->GetPropertyState();
    pkState->SetProperty(CGuiSharedProperties::GetDither());
    pkState->SetProperty(m_spTexture);
    pkState->SetProperty(CGuiSharedProperties::GetTextureMode());
    pkState->SetProperty(CGuiSharedProperties::GetVertexColour());
    pkState->SetProperty(CGuiSharedProperties::GetBlending());
    pkState->SetProperty(CGuiSharedProperties::GetDepthTested());
}

void Button::OnSceneLoaded()
{
    ForEachStateAction([](Action* pkAction) { pkAction->OnSceneLoaded(); });
    Control::OnSceneLoaded();
}

void Button::SetPosition(float fX, float fY, float fZ)
{
    Control::SetPosition(fX, fY, fZ);
    WriteQuadPositions();
}

void Button::Show()
{
    Control::Show();
    ForEachStateAction([](Action* pkAction) { pkAction->OnTargetShown(); });
    UpdateFrame();
}

void Button::Hide()
{
    GetScreenManager()->HidePolygon(m_spGeometry);
    ForEachStateAction([](Action* pkAction) { pkAction->OnTargetHidden(); });
    Control::Hide();
}

void Button::SetActivated(bool bActivated)
{
    Control::SetActivated(bActivated);
}

void Button::SetAlpha(float fAlpha)
{
    Control::SetAlpha(fAlpha);
}

Action* Button::StateAction(const ScriptObjectList& kList) const
{
    if (m_iStateIndex < 0 || m_iStateIndex >= kList.GetCount())
        return nullptr;
    return dynamic_cast<Action*>(kList[m_iStateIndex]);
}

bool Button::IsReactive() const
{
    return m_kStateOver.GetCount() > 0 || m_aspImage[IMAGE_OVER] != nullptr;
}

void Button::UpdateFrame()
{
    Control::UpdateFrame();
    Action* pkNormal = StateAction(m_kStateNormal);
    Action* pkOver = StateAction(m_kStateOver);
    if (m_bOver) {
        if (pkOver && m_bActivated)
            pkOver->Execute();
        else if (pkNormal)
            pkNormal->Execute();
        else if (m_bActivated && m_aspImage[IMAGE_OVER] && m_spTexture)
            m_spTexture->SetImage(m_aspImage[IMAGE_OVER]);
    } else {
        if (pkNormal)
            pkNormal->Execute();
        else if (m_aspImage[IMAGE_INITIAL] && m_spTexture)
            m_spTexture->SetImage(m_aspImage[IMAGE_INITIAL]);
    }
    if (m_bActivated)
        RunEvent(ON_IDLE);
}

void Button::OnMouseDown(float, float, int)
{
    if (!m_bActivated)
        return;
    if (IsReactive())
        GetScreenManager()->PlayClickSound();
    RunEvent(ON_CLICK);
}

void Button::OnMouseUp(float, float, int)
{
    if (m_bActivated)
        RunEvent(ON_RELEASE);
}

void Button::OnMouseMove(float, float, int, float)
{
    if (m_bActivated)
        RunEvent(ON_OVER);
}

void Button::OnMouseEnter()
{
    if (!m_bActivated)
        return;
    if (IsReactive())
        GetScreenManager()->PlayHoverSound();
    RunEvent(ON_ENTER);
}

void Button::OnMouseLeave()
{
    if (!m_bActivated)
        return;
    RunEvent(ON_EXIT);
    if (m_bActivated && IsReactive())
        GetScreenManager()->ClearHover();
}
