// Container: children, background and input routing.
#include "game/gui/Container.h"

#include <vector>

#include "game/gui/CScreenManager.h"

namespace {

// Full-screen backgrounds shared by every container that names the same image.
std::vector<std::unique_ptr<CTiledImage>>& SharedBackgrounds()
{
    static auto* s_pkShared = new std::vector<std::unique_ptr<CTiledImage>>;
    return *s_pkShared;
}

}  // namespace

Container::Container()
{
    m_fWidth = 1.0f;
    m_fHeight = 1.0f;
    AddPropertyOfKind("new", ScriptBinding::BindObjectList(&m_kChildren), "Control");
    AddProperty("background", ScriptBinding::BindString(&m_kBackground));
    AddProperty("backcontainer", ScriptBinding::BindBool(&m_bBackContainer));
}

Container::~Container()
{
    CScreenManager* pkScreens = GetScreenManager();
    if (pkScreens->GetRoot() == this)
        pkScreens->ForgetRoot();
    ScriptObjectList kChildren(m_kChildren);
    m_kChildren.Clear();
    for (Anything* pkChild : kChildren)
        delete pkChild;
    if (m_pkBackground) {
        m_pkBackground->Hide();
        if (!m_bShared)
            delete m_pkBackground;
        m_pkBackground = nullptr;
    }
}

void Container::ReleaseSharedBackgrounds()
{
    SharedBackgrounds().clear();
}

const char* Container::GetClassName() const
{
    return "Container";
}

bool Container::IsKindOf(std::string_view kClassName) const
{
    return kClassName == "Container" || Control::IsKindOf(kClassName);
}

Control* Container::GetChild(int iIndex) const
{
    if (iIndex < 0 || iIndex >= m_kChildren.GetCount())
        return nullptr;
    return dynamic_cast<Control*>(m_kChildren[iIndex]);
}

Anything* Container::FindByName(std::string_view kName)
{
    if (Anything* pkFound = Control::FindByName(kName))
        return pkFound;
    for (Anything* pkChild : m_kChildren)
        if (Anything* pkFound = pkChild->FindByName(kName))
            return pkFound;
    return nullptr;
}

void Container::OnLoaded()
{
    ForEachChild([this](Control* pkChild) {
        pkChild->SetPosition(pkChild->GetX() * m_fWidth + m_fX, pkChild->GetY() * m_fHeight + m_fY, pkChild->GetZ());
    });
    if (!m_kBackground.empty()) {
        if (m_fWidth == 1.0f && m_fHeight == 1.0f) {
            m_bShared = true;
            for (const auto& pkShared : SharedBackgrounds()) {
                if (pkShared->GetFileName() == m_kBackground) {
                    m_pkBackground = pkShared.get();
                    break;
                }
            }
        }
        if (!m_pkBackground) {
            auto pkTiles = std::make_unique<CTiledImage>(m_kBackground);
            pkTiles->Load(m_fX, m_fY, m_fZ, m_fWidth, m_fHeight, m_bBackContainer);
            m_pkBackground = pkTiles.get();
            if (m_bShared)
                SharedBackgrounds().push_back(std::move(pkTiles));
            else
                pkTiles.release();
        }
    }
    Control::OnLoaded();
}

void Container::OnSceneLoaded()
{
    Control::OnSceneLoaded();
    for (Anything* pkChild : m_kChildren)
        pkChild->OnSceneLoaded();
}

void Container::Show()
{
    Control::Show();
    ForEachChild([](Control* pkChild) { pkChild->Show(); });
    if (!m_bBackContainer && m_pkBackground)
        m_pkBackground->Show();
}

void Container::Hide()
{
    ForEachChild([](Control* pkChild) { pkChild->Hide(); });
    if (!m_bBackContainer && m_pkBackground)
        m_pkBackground->Hide();
    Control::Hide();
}

void Container::DrawBackground()
{
    if (m_bBackContainer && m_pkBackground)
        m_pkBackground->Draw();
}

void Container::ShowBackground()
{
    if (m_pkBackground)
        m_pkBackground->Show();
}

void Container::UpdateFrame()
{
    RunEvent(ON_IDLE);
    ForEachChild([](Control* pkChild) { pkChild->UpdateFrame(); });
    Control::UpdateFrame();
}

void Container::SetActivated(bool bActivated)
{
    ForEachChild([bActivated](Control* pkChild) { pkChild->SetActivated(bActivated); });
    Control::SetActivated(bActivated);
}

void Container::SetPressed(bool bPressed)
{
    Control::SetPressed(bPressed);
    if (!bPressed)
        ForEachChild([](Control* pkChild) { pkChild->SetPressed(false); });
}

void Container::SetAlpha(float fAlpha)
{
    if (m_pkBackground)
        m_pkBackground->SetColour(NiRgba(1.0f, 1.0f, 1.0f, fAlpha));
    ForEachChild([fAlpha](Control* pkChild) { pkChild->SetAlpha(fAlpha); });
    Control::SetAlpha(fAlpha);
}

void Container::OnChar(int iCharacter)
{
    ForEachChild([iCharacter](Control* pkChild) {
        if (pkChild->IsActivated())
            pkChild->OnChar(iCharacter);
    });
}

void Container::OnKey(int iKey)
{
    ForEachChild([iKey](Control* pkChild) { pkChild->OnKey(iKey); });
}

bool Container::IsUnder(const Control* pkChild, float fX, float fY)
{
    return pkChild->IsActivated() && pkChild->GetX() < fX && fX < pkChild->GetX() + pkChild->GetWidth() &&
           pkChild->GetY() < fY && fY < pkChild->GetY() + pkChild->GetHeight();
}

Control* Container::FindChildAt(float fX, float fY) const
{
    Control* pkTop = nullptr;
    for (int i = 0; i < m_kChildren.GetCount(); ++i) {
        Control* pkChild = GetChild(i);
        if (pkChild && IsUnder(pkChild, fX, fY) && (!pkTop || pkChild->GetZ() < pkTop->GetZ()))
            pkTop = pkChild;
    }
    return pkTop;
}

void Container::OnMouseDown(float fX, float fY, int iButton)
{
    m_bFocus = true;
    RunEvent(ON_CLICK);
    Control* pkTop = FindChildAt(fX, fY);
    ForEachChild([fX, fY](Control* pkChild) {
        if (pkChild->IsActivated() && !IsUnder(pkChild, fX, fY) && pkChild->HasFocus())
            pkChild->SetFocus(false);
    });
    if (pkTop) {
        pkTop->SetFocus(true);
        pkTop->SetPressed(true);
        pkTop->OnMouseDown(fX, fY, iButton);
    }
}

void Container::OnMouseUp(float fX, float fY, int iButton)
{
    RunEvent(ON_RELEASE);
    if (Control* pkTop = FindChildAt(fX, fY))
        pkTop->OnMouseUp(fX, fY, iButton);
    ForEachChild([](Control* pkChild) { pkChild->SetPressed(false); });
}

void Container::OnMouseMove(float fX, float fY, int iButtons, float fWheel)
{
    RunEvent(ON_OVER);
    Container::OnMouseEnter();
    ForEachChild([fX, fY](Control* pkChild) {
        if (!pkChild->IsActivated())
            return;
        const bool bUnder = IsUnder(pkChild, fX, fY);
        if (bUnder && !pkChild->IsOver())
            pkChild->OnMouseEnter();
        else if (!bUnder && pkChild->IsOver())
            pkChild->OnMouseLeave();
        pkChild->SetOver(bUnder);
    });
    if (Control* pkTop = FindChildAt(fX, fY))
        pkTop->OnMouseMove(fX, fY, iButtons, fWheel);
}

void Container::OnMouseEnter()
{
    RunEvent(ON_ENTER);
}

void Container::OnMouseLeave()
{
    RunEvent(ON_EXIT);
}

void Container::RemoveChild(Control* pkChild)
{
    for (int i = 0; i < m_kChildren.GetCount(); ++i) {
        if (m_kChildren[i] == pkChild) {
            ScriptObjectList kKept;
            for (int j = 0; j < m_kChildren.GetCount(); ++j)
                if (j != i)
                    kKept.Add(m_kChildren[j]);
            m_kChildren = kKept;
            pkChild->SetParent(nullptr);
            return;
        }
    }
}

void Container::AddChild(Control* pkChild)
{
    if (!pkChild)
        return;
    pkChild->SetParent(this);
    m_kChildren.Add(pkChild);
}

void Container::MouseDownAt(int iX, int iY, int iButton)
{
    float fX = 0.0f;
    float fY = 0.0f;
    PixelsToScreen(iX, iY, fX, fY);
    OnMouseDown(fX, fY, iButton);
}

void Container::MouseUpAt(int iX, int iY, int iButton)
{
    float fX = 0.0f;
    float fY = 0.0f;
    PixelsToScreen(iX, iY, fX, fY);
    OnMouseUp(fX, fY, iButton);
}

void Container::MouseMoveAt(int iX, int iY, int iButtons, float fWheel)
{
    if (!GetScreenManager()->IsMouseEnabled())
        return;
    float fX = 0.0f;
    float fY = 0.0f;
    PixelsToScreen(iX, iY, fX, fY);
    OnMouseMove(fX, fY, iButtons, fWheel);
}
