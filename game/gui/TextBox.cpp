// TextBox: typing, focus, the blinking cursor and the shown text.
#include "game/gui/TextBox.h"

#include <algorithm>

#include "game/gui/CScreenManager.h"
#include "game/gui/FastFont.h"
#include "game/gui/WidgetQuads.h"
#include "game/scene/CTextureCache.h"

TextBox::TextBox()
{
    AddProperty("cursor_image", ScriptBinding::BindString(&m_kCursorImage));
    AddProperty("text_x", ScriptBinding::BindFloat(&m_fTextX));
    AddProperty("text_y", ScriptBinding::BindFloat(&m_fTextY));
    AddProperty("text_size_x", ScriptBinding::BindFloat(&m_fTextSizeX));
    AddProperty("char_ratio_x", ScriptBinding::BindFloat(&m_fCharRatioX));
    AddProperty("char_ratio_y", ScriptBinding::BindFloat(&m_fCharRatioY));
    AddProperty("text_max", ScriptBinding::BindInt(&m_iTextMax));
    AddProperty("initial_color", ScriptBinding::BindVec4(&m_kInitialColour));
    AddProperty("select_color", ScriptBinding::BindVec4(&m_kSelectColour));
    AddProperty("over_color", ScriptBinding::BindVec4(&m_kOverColour));
    AddProperty("font", ScriptBinding::BindInt(&m_iFont));
    AddProperty("keepFocusOnEnter", ScriptBinding::BindBool(&m_bKeepFocusOnEnter));
    AddProperty("generateEnterOnMissClick", ScriptBinding::BindBool(&m_bGenerateEnterOnMissClick));
}

TextBox::~TextBox()
{
    // The text goes with its own polygons; the cursor leaves the draw list here.
    GetScreenManager()->HidePolygon(m_spCursor);
    if (m_bFocus && GetScreenManager()->IsTextInput())
        GetScreenManager()->ClearTextInput();
}

const char* TextBox::GetClassName() const
{
    return "TextBox";
}

bool TextBox::IsKindOf(std::string_view kClassName) const
{
    return kClassName == "TextBox" || Control::IsKindOf(kClassName);
}

void TextBox::OnLoaded()
{
    Control::OnLoaded();
    m_fCursorHeight = m_fHeight - 0.005f;
    m_fTextX = std::clamp(m_fTextX, 0.0f, 1.0f) * m_fWidth + m_fX;
    m_fTextY = std::clamp(m_fTextY, 0.0f, 1.0f) * m_fHeight + m_fY;
    m_fTextSizeX = m_fWidth * std::clamp(m_fTextSizeX, 0.0f, 1.0f);
    if (m_fTextX + m_fTextSizeX > m_fX + m_fWidth)
        m_fTextSizeX = m_fX + m_fWidth - m_fTextX;

    // The background: only for state images given with preloading.
    const bool bImages = m_aiImageIndex[IMAGE_INITIAL] >= 0 || m_aiImageIndex[IMAGE_OVER] >= 0 ||
                         m_aiImageIndex[IMAGE_SELECT] >= 0;
    if (m_bPreload && bImages) {
        m_spGeometry = widget::MakeQuad(m_fX, m_fY, m_fZ, m_fWidth, m_fHeight, widget::WHOLE_IMAGE, true);
        m_spTexture = new NiTextureProperty;
        for (int i = 0; i < IMAGE_STATES; ++i)
            m_aspImage[i] = CTextureCache::Get().GetTextureByIndex(m_aiImageIndex[i]);
        m_spTexture->SetImage(widget::StateImage(*this));
        widget::AttachImageProperties(m_spGeometry, m_spTexture, true);
    }

    m_fCursorBottom = m_fY + m_fHeight * 0.5f - m_fCursorHeight * 0.5f;
    m_spCursor = widget::MakeQuad(m_fTextX, m_fCursorBottom, m_fZ, BUILD_CURSOR_WIDTH, m_fCursorHeight,
                                  widget::WHOLE_IMAGE, false);
    m_spCursorTexture = new NiTextureProperty;
    if (!m_kCursorImage.empty())
        m_spCursorTexture->SetImage(NiImage::CreateFromFile(m_kCursorImage.c_str(), NiImage::OPTION_OFF,
                                                            NiImage::TEX_DEFAULT, NiImage::OPTION_DEFAULT));
    widget::AttachImageProperties(m_spCursor, m_spCursorTexture, true);
    m_bBoxShown = false;
    m_bBuilt = true;
}

float TextBox::ShownTextWidth() const
{
    return m_spFont ? m_spFont->GetTextWidth() : 0.0f;
}

void TextBox::RebuildText()
{
    if (m_kChange) {
        // A callback that assigns the text itself does not call itself again.
        ChangeCallback kCallback = std::move(m_kChange);
        kCallback(m_kText);
        if (!m_kChange)
            m_kChange = std::move(kCallback);
    }
    if (m_spFont) {
        m_spFont->Hide();
        m_spFont.reset();
    }
    if (m_bBoxShown && !m_kText.empty()) {
        m_spFont = std::make_unique<FastFont>(m_kText.c_str(), m_fCharRatioX, m_kInitialColour, m_kSelectColour,
                                              m_kOverColour, m_iFont);
        m_spFont->OnLoaded();
        m_spFont->OnSceneLoaded();
        m_spFont->SetSelected(m_bFocus);
        m_spFont->SetPosition(m_fTextX, m_fTextY, m_fZ - FRONT_OFFSET);
        m_spFont->OnLoaded();
        m_spFont->Show();
    }
    PlaceCursor(ShownTextWidth());
}

void TextBox::PlaceCursor(float fOffset)
{
    const float fLeft = m_fTextX + fOffset;
    widget::PlaceQuad(m_spCursor, fLeft, m_fCursorBottom, m_fZ - FRONT_OFFSET, CURSOR_WIDTH, m_fCursorHeight);
}

void TextBox::RemoveLastCharacter()
{
    if (m_kText.empty())
        return;
    m_kText.pop_back();
    RebuildText();
}

void TextBox::OnChar(int iCharacter)
{
    if (!m_bFocus)
        return;
    if (iCharacter == CHARACTER_BACKSPACE) {
        RemoveLastCharacter();
        return;
    }
    // Codes below the space are not typed; the font has 256 glyphs; '|' separates columns.
    if (iCharacter < ' ' || iCharacter > 255 || iCharacter == FastFont::SEPARATOR)
        return;
    const char acCharacter[2] = {static_cast<char>(iCharacter), '\0'};
    if (ShownTextWidth() + MeasureText(m_fCharRatioX, acCharacter, m_iFont) >= m_fTextSizeX)
        return;
    if (m_iTextMax != 0 && static_cast<int>(m_kText.size()) >= m_iTextMax)
        return;
    m_kText += acCharacter[0];
    RebuildText();
}

void TextBox::OnKey(int iKey)
{
    if (!m_bFocus)
        return;
    if (iKey == ACTION_ERASE) {
        RemoveLastCharacter();
    } else if (iKey == ACTION_VALIDATE) {
        if (!m_bKeepFocusOnEnter)
            SetFocus(false);
        m_bEntered = true;
    }
}

void TextBox::SetFocus(bool bFocus)
{
    if (!m_bFocus) {
        if (bFocus)
            GetScreenManager()->SetTextInput();
        m_bFocus = bFocus;
    } else if (!bFocus) {
        if (m_bGenerateEnterOnMissClick)
            m_bEntered = true;
        GetScreenManager()->ClearTextInput();
        m_bFocus = false;
    }
}

bool TextBox::AcceptsFocus() const
{
    return true;
}

void TextBox::UpdateFrame()
{
    CScreenManager* pkScreens = GetScreenManager();
    const float fNow = pkScreens->GetMenuClock();
    if (m_bFocus != m_bFocusSeen) {
        m_bFocusSeen = m_bFocus;
        if (m_bFocus)
            pkScreens->PlayClickSound();
        RebuildText();
    }
    if (m_spFont) {
        m_spFont->SetOver(m_bOver);
        m_spFont->UpdateFrame();
    }
    if (m_bFocus && m_bBoxShown) {
        m_fSinceBlink = fNow - m_fLastBlink;
        if (m_fSinceBlink > BLINK_SECONDS) {
            m_fLastBlink = fNow;
            if (m_bCursorVisible)
                pkScreens->HidePolygon(m_spCursor);
            else
                pkScreens->ShowPolygon(m_spCursor);
            m_bCursorVisible = !m_bCursorVisible;
        }
    } else if (m_bCursorVisible) {
        pkScreens->HidePolygon(m_spCursor);
        m_bCursorVisible = false;
    }
    Control::UpdateFrame();
}

void TextBox::Show()
{
    m_bBoxShown = true;
    Control::Show();
    if (m_bFocus && m_bCursorVisible)
        GetScreenManager()->ShowPolygon(m_spCursor);
    RebuildText();
}

void TextBox::Hide()
{
    // The base takes the background quad out of the draw list.
    Control::Hide();
    if (m_spFont)
        m_spFont->Hide();
    GetScreenManager()->HidePolygon(m_spCursor);
    m_bBoxShown = false;
}

void TextBox::SetPosition(float fX, float fY, float fZ)
{
    const float fDx = fX - m_fX;
    const float fDy = fY - m_fY;
    const float fOldZ = m_fZ;
    Control::SetPosition(fX, fY, fZ);
    if (!m_bBuilt || (fDx == 0.0f && fDy == 0.0f && m_fZ == fOldZ))
        return;
    m_fTextX += fDx;
    m_fTextY += fDy;
    m_fCursorBottom += fDy;
    widget::PlaceQuad(m_spGeometry, m_fX, m_fY, m_fZ, m_fWidth, m_fHeight);
    PlaceCursor(ShownTextWidth());
    if (m_spFont)
        m_spFont->SetPosition(m_fTextX, m_fTextY, m_fZ - FRONT_OFFSET);
}

void TextBox::OnMouseEnter()
{
    if (m_bActivated)
        GetScreenManager()->PlayHoverSound();
    RunEvent(ON_ENTER);
}

void TextBox::OnMouseLeave()
{
    RunEvent(ON_EXIT);
    if (m_bActivated)
        GetScreenManager()->ClearHover();
}

void TextBox::SetAlpha(float fAlpha)
{
    if (m_spFont)
        m_spFont->SetAlpha(fAlpha);
    Control::SetAlpha(fAlpha);
}

std::string TextBox::TakeText()
{
    m_bEntered = false;
    return m_kText;
}

void TextBox::ClearText()
{
    m_bEntered = false;
    m_kText.clear();
    RebuildText();
}

void TextBox::AssignText(const std::string& kText)
{
    const std::string kCopy = kText;
    m_kText = kCopy;
    RebuildText();
}
