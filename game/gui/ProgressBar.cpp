// ProgressBar: background, bar and percentage text.
#include "game/gui/ProgressBar.h"

#include <algorithm>

#include "game/gui/BMPFont.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/WidgetQuads.h"
#include "game/scene/CTextureCache.h"

ProgressBar::ProgressBar()
{
    AddProperty("orientation_type", ScriptBinding::BindInt(&m_iOrientation));
    AddProperty("display_type", ScriptBinding::BindInt(&m_iDisplayType));
    AddProperty("draw_text", ScriptBinding::BindBool(&m_bDrawText));
    AddProperty("bar_pos_x", ScriptBinding::BindFloat(&m_fBarX));
    AddProperty("bar_pos_y", ScriptBinding::BindFloat(&m_fBarY));
    AddProperty("bar_pos_size_x", ScriptBinding::BindFloat(&m_fBarLength));
    AddProperty("bar_pos_size_y", ScriptBinding::BindFloat(&m_fBarHeight));
    AddProperty("bar_image", ScriptBinding::BindString(&m_kBarImage));
}

ProgressBar::~ProgressBar()
{
    GetScreenManager()->HidePolygon(m_spBar);
}

const char* ProgressBar::GetClassName() const
{
    return "ProgressBar";
}

bool ProgressBar::IsKindOf(std::string_view kClassName) const
{
    return kClassName == "ProgressBar" || Control::IsKindOf(kClassName);
}

void ProgressBar::OnLoaded()
{
    Control::OnLoaded();
    m_spGeometry = widget::MakeQuad(m_fX, m_fY, m_fZ, m_fWidth, m_fHeight, widget::WHOLE_IMAGE, true);
    m_spTexture = new NiTextureProperty;
    if (m_bPreload)
        for (int i = 0; i < IMAGE_STATES; ++i)
            m_aspImage[i] = CTextureCache::Get().GetTextureByIndex(m_aiImageIndex[i]);
    m_spTexture->SetImage(widget::StateImage(*this));
    widget::AttachImageProperties(m_spGeometry, m_spTexture, true);
    if (m_bDrawText) {
        m_fTextX = m_fX + m_fWidth * 0.5f - 0.025f;
        m_fTextY = m_fY + m_fHeight * 0.5f - 0.02f;
        MakeText("0 %", 0.0f);
    }
    BuildBar();
    m_bBuilt = true;
}

void ProgressBar::MakeText(const std::string& kText, float fZ)
{
    m_spText = std::make_unique<BMPFont>(m_fTextX, m_fTextY, fZ, 0.0f, 0.0f, kText.c_str(), TEXT_FONT, TEXT_PALETTE,
                                         nullptr, nullptr, nullptr, nullptr, true, 0);
    m_spText->OnLoaded();
}

void ProgressBar::BuildBar()
{
    if (!m_spBar) {
        const float v = m_fValue;
        const NiVec2 akVertical[4] = {{0, v}, {1, v}, {1, 0}, {0, 0}};
        const NiVec2 akHorizontal[4] = {{0, 1}, {v, 1}, {v, 0}, {0, 0}};
        m_spBar = widget::MakeQuad(0, 0, 0, 0, 0, m_iOrientation == ORIENTATION_VERTICAL ? akVertical : akHorizontal,
                                   true);
        m_spBarTexture = new NiTextureProperty;
        if (!m_kBarImage.empty())
            m_spBarTexture->SetImage(NiImage::CreateFromFile(m_kBarImage.c_str(), NiImage::OPTION_OFF,
                                                             NiImage::TEX_DEFAULT, NiImage::OPTION_DEFAULT));
        widget::AttachImageProperties(m_spBar, m_spBarTexture, false);
        SetAlpha(m_fAlpha);
    }
    widget::PlaceQuad(m_spBar, GetBarX(), GetBarY(), m_fZ - 0.03f, GetBarLength() * m_fValue, GetBarHeight());
}

void ProgressBar::SetValue(float fValue)
{
    m_fValue = std::isnan(fValue) ? 0.0f : std::clamp(fValue, 0.0f, 1.0f);
    BuildBar();
    if (!m_bDrawText)
        return;
    if (m_spText) {
        m_spText->Hide();
        m_spText.reset();
    }
    MakeText(std::to_string(static_cast<int>(m_fValue * 100.0f)) + " %", m_fZ);
    m_spText->OnSceneLoaded();
    m_spText->Show();
}

void ProgressBar::UpdateFrame() {}

void ProgressBar::Show()
{
    Control::Show();
    GetScreenManager()->ShowPolygon(m_spBar);
    if (m_bDrawText && m_spText)
        m_spText->Show();
}

void ProgressBar::Hide()
{
    Control::Hide();
    if (m_bDrawText && m_spText)
        m_spText->Hide();
    GetScreenManager()->HidePolygon(m_spBar);
}

void ProgressBar::SetPosition(float fX, float fY, float fZ)
{
    const float fDx = fX - m_fX;
    const float fDy = fY - m_fY;
    const float fOldZ = m_fZ;
    Control::SetPosition(fX, fY, fZ);
    if (!m_bBuilt || (fDx == 0.0f && fDy == 0.0f && m_fZ == fOldZ))
        return;
    widget::PlaceQuad(m_spGeometry, m_fX, m_fY, m_fZ, m_fWidth, m_fHeight);
    m_fTextX += fDx;
    m_fTextY += fDy;
    if (m_spText)
        m_spText->SetPosition(m_fTextX, m_fTextY, m_spText->GetZ());
    BuildBar();
}

void ProgressBar::OnMouseEnter()
{
    RunEvent(ON_ENTER);
}

void ProgressBar::OnMouseLeave()
{
    RunEvent(ON_EXIT);
}

void ProgressBar::SetAlpha(float fAlpha)
{
    if (fAlpha < 0.0f)
        return;
    widget::SetQuadAlpha(m_spBar, fAlpha);
    Control::SetAlpha(fAlpha);
}
