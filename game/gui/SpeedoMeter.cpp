// SpeedoMeter: build, needle, and the per-frame speed, gear and engine speed.
#include "game/gui/SpeedoMeter.h"

#include <cmath>
#include <cstdio>

#include "game/career/CGameType.h"
#include "game/career/CReplayFrame.h"
#include "game/career/Units.h"
#include "game/gui/ActionAnimableImage.h"
#include "game/gui/BMPFont.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/FastFont.h"
#include "game/gui/HudRaceSource.h"
#include "game/gui/WidgetQuads.h"
#include "game/race/CRacingLine.h"

namespace {

const NiRgba WHITE{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

SpeedoMeter::SpeedoMeter()
{
    hud::ReadSection(hud::NUMBERS_FILE, "RPMHack", m_afLimit, CLASS_COUNT);
}

SpeedoMeter::~SpeedoMeter()
{
    if (m_bNeedleShown)
        GetScreenManager()->HidePolygon(m_spNeedle);
}

int SpeedoMeter::ShownSpeed(float fMetresPerSecond, int iClass)
{
    const float fShown = std::fabs(ToDisplaySpeed(GetSpeedDisplayFactor(iClass) * fMetresPerSecond * 3.6f));
    if (!(fShown < static_cast<float>(MAX_SHOWN_SPEED)))
        return std::isnan(fShown) ? 0 : MAX_SHOWN_SPEED;
    return static_cast<int>(fShown);
}

void SpeedoMeter::Build()
{
    const float w = m_fWidth;
    BuildQuad(m_fX, m_fY, w, m_fHeight);
    m_pkSpeedText = hud::MakeDigitText(m_fX + 0.38f * w, m_fY + 0.52f * w, m_fZ, 2.6f * w, "000");
    m_pkGearText = hud::MakeDigitText(m_fX + 0.832f * w, m_fY + 0.24f * w, m_fZ, 2.48f * w, "0");
    m_pkLabel = std::make_unique<FastFont>(GetSpeedUnitText(), 0.96f * w, WHITE, WHITE, WHITE, 0);
    m_pkLabel->DisableDepthTest();
    m_pkLabel->SetPosition(m_fX + 0.616f * w, m_fY + 0.384f * w, m_fZ);
    m_pkLabel->RunLoadedHook();
}

void SpeedoMeter::Setup()
{
    ActionAnimableImage* pkAction = GetImageAction();
    if (!pkAction || !m_spGeometry)
        return;
    // The needle covers the control's quad with a texture of its own.
    m_spNeedle = widget::MakeQuad(m_fX, m_fY, m_fZ, m_fWidth, m_fHeight, widget::WHOLE_IMAGE, true);
    m_spNeedleTexture = new NiTextureProperty;
    widget::AttachImageProperties(m_spNeedle, m_spNeedleTexture, false);
    m_kNeedleImages.clear();
    for (size_t i = 1; i < pkAction->GetImages().size(); ++i)
        m_kNeedleImages.push_back(pkAction->GetImages()[i]);
    ShowImage(0);
    ShowNeedle(0);
    GetScreenManager()->ShowPolygon(m_spNeedle);
    m_bNeedleShown = true;
    m_kSpeedGlyphs = hud::FirstGlyphs(m_pkSpeedText.get(), 3);
    std::vector<NiScreenPolygon*> kGear = hud::FirstGlyphs(m_pkGearText.get(), 1);
    m_pkGearGlyph = kGear.empty() ? nullptr : kGear.front();
}

void SpeedoMeter::ShowNeedle(int i)
{
    m_iNeedle = i;
    if (m_spNeedleTexture && i >= 0 && i < static_cast<int>(m_kNeedleImages.size()))
        m_spNeedleTexture->SetImage(m_kNeedleImages[static_cast<size_t>(i)]);
}

void SpeedoMeter::UpdateFrame()
{
    IHudRaceSource* pkSource = GetHudRaceSource();
    const int iWatched = pkSource->GetWatchedKart();
    if (iWatched != m_iCachedKart) {
        m_fRpmScale = pkSource->GetRpmScale();
        m_iCachedKart = iWatched;
    }
    if (!m_bVisible) {
        ShowNeedle(0);
        return;
    }
    const CReplayFrame* pkFrame = pkSource->GetKartFrame(iWatched);
    const int iClass = pkSource->GetKartCategory();
    // The pose record's speed value is twice the kart's speed (the physics writes it so):
    // the dial shows the speed itself, as the results' top speed does.
    m_iSpeed = ShownSpeed(pkFrame ? KartSpeed(*pkFrame) : 0.0f, iClass);
    m_fRpm = pkFrame ? std::fabs(pkFrame->m_fRpm) : 0.0f;

    if (iWatched != 0) {
        hud::SetGlyphEntry(m_pkGearGlyph, m_pkDigits, hud::DIGIT_DASH);
    } else {
        m_iGear = iClass == 0 ? 1 : (pkFrame ? pkFrame->m_iGear : 0) + 1;
        char acGear[16];
        std::snprintf(acGear, sizeof(acGear), "%d", m_iGear);
        hud::SetGlyphDigit(m_pkGearGlyph, m_pkDigits, acGear[0]);
    }

    // The needle index is bounded by 9 and by the images there are; without a scale or a
    // limit for the class the needle rests.
    int iNeedle = 0;
    const bool bKnownClass = iClass >= 0 && iClass < CLASS_COUNT;
    if (bKnownClass && m_fRpmScale > 0.0f && m_afLimit[iClass] > 0.0f) {
        const float fIndex = std::fmin(m_fRpm / m_fRpmScale / m_afLimit[iClass] * LAST_NEEDLE,
                                       static_cast<float>(LAST_NEEDLE));
        iNeedle = widget::TruncHeld(fIndex, 0, LAST_NEEDLE);
    }
    const int iLastImage = static_cast<int>(m_kNeedleImages.size()) - 1;
    ShowNeedle(iNeedle > iLastImage ? (iLastImage < 0 ? 0 : iLastImage) : iNeedle);

    char acSpeed[16];
    std::snprintf(acSpeed, sizeof(acSpeed), "%03d", m_iSpeed);
    for (size_t i = 0; i < m_kSpeedGlyphs.size() && i < 3; ++i)
        hud::SetGlyphDigit(m_kSpeedGlyphs[i], m_pkDigits, acSpeed[i]);
}

void SpeedoMeter::Show()
{
    TellShown();
    ShowQuad();
    m_bShown = true;
    if (m_spNeedle) {
        GetScreenManager()->ShowPolygon(m_spNeedle);
        m_bNeedleShown = true;
    }
    if (m_pkSpeedText)
        m_pkSpeedText->Show();
    if (m_pkLabel)
        m_pkLabel->Show();
    if (m_pkGearText)
        m_pkGearText->Show();
    if (Action* pkAction = m_kDisplay.GetCount() > 0 ? dynamic_cast<Action*>(m_kDisplay[0]) : nullptr)
        pkAction->Execute();
}

void SpeedoMeter::Hide()
{
    TellHidden();
    HideQuad();
    m_bShown = false;
    if (m_spNeedle) {
        GetScreenManager()->HidePolygon(m_spNeedle);
        m_bNeedleShown = false;
    }
    if (m_pkSpeedText)
        m_pkSpeedText->Hide();
    if (m_pkLabel)
        m_pkLabel->Hide();
    if (m_pkGearText)
        m_pkGearText->Hide();
}

void SpeedoMeter::SetVisible(bool bVisible)
{
    if (bVisible == m_bVisible)
        return;
    if (bVisible)
        Show();
    else
        Hide();
    m_bVisible = bVisible;
}
