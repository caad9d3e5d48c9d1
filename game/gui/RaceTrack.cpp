// RaceTrack: the mini-map's polygons and the markers' projection.
#include "game/gui/RaceTrack.h"

#include <algorithm>
#include <cmath>

#include "engine/core/NiAVObject.h"
#include "engine/core/NiNode.h"
#include "game/career/CReplayFrame.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/HudRaceSource.h"
#include "game/gui/WidgetQuads.h"
#include "game/scene/CTextureCache.h"
#include "game/scene/SceneGraphHelpers.h"

namespace {

RaceTrack*& CurrentMap()
{
    static RaceTrack* s_pkMap = nullptr;
    return s_pkMap;
}

// Display images of the map: background with several karts, with one kart, the player's
// marker, the other markers.
enum { IMAGE_SEVERAL = 0, IMAGE_ONE = 1, IMAGE_PLAYER = 2, IMAGE_OTHER = 3 };

}  // namespace

RaceTrack* GetCurrentMap()
{
    return CurrentMap();
}

RaceTrack::RaceTrack()
{
    CurrentMap() = this;
}

RaceTrack::~RaceTrack()
{
    ShowPolygons(false);
    if (CurrentMap() == this)
        CurrentMap() = nullptr;
}

void RaceTrack::Build()
{
    BuildQuad(m_fX, m_fY, m_fWidth, m_fHeight);
    m_fMapX0 = m_fX + 0.2f * m_fWidth;
    m_fMapY0 = m_fY + 0.2f * m_fHeight;
    m_fMapX1 = m_fX + 0.8f * m_fWidth;
    m_fMapY1 = m_fY + 0.8f * m_fHeight;
}

void RaceTrack::Setup()
{
    if (!GetImageAction())
        return;
    IHudRaceSource* pkSource = GetHudRaceSource();
    ShowPolygons(false);
    m_spTrackTexture = new NiTextureProperty;
    const std::string kStem = pkSource->GetTrackStem();
    if (!kStem.empty())
        if (NiImage* pkImage = CTextureCache::Get().GetTexture(("data\\interface\\" + kStem + "_track.nif").c_str()))
            m_spTrackTexture->SetImage(pkImage);
    m_spTrack = widget::MakeQuad(m_fMapX0, m_fMapY0, m_fZ, m_fMapX1 - m_fMapX0, m_fMapY1 - m_fMapY0,
                                 widget::WHOLE_IMAGE, true);
    widget::AttachImageProperties(m_spTrack, m_spTrackTexture, false);

    const int iKarts = std::clamp(pkSource->GetKartCount(), 0, 8);
    m_bGhost = pkSource->IsReplayAllowed();
    const int iMarkers = iKarts + (m_bGhost ? 1 : 0);
    m_kMarkers.clear();
    for (int i = 0; i < iMarkers; ++i) {
        NiRef<NiScreenPolygon> spMarker =
            widget::MakeQuad(m_fMapX0, m_fMapY0, m_fZ, MARKER_WIDTH, MARKER_HEIGHT, widget::WHOLE_IMAGE, true);
        NiRef<NiTextureProperty> spTexture = new NiTextureProperty;
        if (NiImage* pkImage = GetDisplayImage(i == 0 ? IMAGE_PLAYER : IMAGE_OTHER))
            spTexture->SetImage(pkImage);
        widget::AttachImageProperties(spMarker, spTexture, false);
        m_kMarkers.push_back(spMarker);
    }
    ShowPolygons(true);
}

void RaceTrack::ShowPolygons(bool bShow)
{
    CScreenManager* pkManager = GetScreenManager();
    if (!bShow) {
        if (m_bPolygonsShown) {
            pkManager->HidePolygon(m_spTrack);
            for (const auto& spMarker : m_kMarkers)
                pkManager->HidePolygon(spMarker);
        }
        m_bPolygonsShown = false;
        return;
    }
    if (!m_spTrack)
        return;
    // The track, the other markers, then the player's marker over them.
    pkManager->ShowPolygon(m_spTrack);
    for (size_t i = 1; i < m_kMarkers.size(); ++i)
        pkManager->ShowPolygon(m_kMarkers[i]);
    if (!m_kMarkers.empty())
        pkManager->ShowPolygon(m_kMarkers[0]);
    m_bPolygonsShown = true;
}

void RaceTrack::ComputeBounds()
{
    m_bBoundsComputed = true;
    NiNode* pkScene = GetScreenManager()->GetSceneRoot();
    NiAVObject* pkFirst = pkScene ? FindNodeByName(pkScene, FIRST_CORNER) : nullptr;
    NiAVObject* pkSecond = pkScene ? FindNodeByName(pkScene, SECOND_CORNER) : nullptr;
    if (pkFirst && pkSecond) {
        const NiVec3& a = pkFirst->m_worldTranslate;
        const NiVec3& b = pkSecond->m_worldTranslate;
        const bool bSwap = b.x < a.x && a.z < b.z;
        const NiVec3& kFirst = bSwap ? b : a;
        const NiVec3& kSecond = bSwap ? a : b;
        m_afFirst[0] = kFirst.x, m_afFirst[1] = kFirst.y, m_afFirst[2] = kFirst.z;
        m_afSecond[0] = kSecond.x, m_afSecond[1] = kSecond.y, m_afSecond[2] = kSecond.z;
    }
    // Without both corners, or with corners that share an x or a z, no marker can be placed.
    const float fExtentX = std::fabs(m_afSecond[0] - m_afFirst[0]);
    const float fExtentZ = std::fabs(m_afSecond[2] - m_afFirst[2]);
    m_bMarkersVisible = pkFirst && pkSecond && fExtentX > 0.0f && fExtentZ > 0.0f && std::isfinite(fExtentX) &&
                        std::isfinite(fExtentZ);
    ShowImage(GetHudRaceSource()->GetKartCount() < 2 ? IMAGE_ONE : IMAGE_SEVERAL);
}

void RaceTrack::PlaceMarker(NiScreenPolygon* pkMarker, float fX, float fY, float fZ)
{
    widget::PlaceQuad(pkMarker, fX, fY, fZ, MARKER_WIDTH, MARKER_HEIGHT);
}

void RaceTrack::CollapseMarkers()
{
    for (const auto& spMarker : m_kMarkers)
        for (uint16_t v = 0; v < spMarker->m_usVertices; ++v)
            spMarker->m_pVertex[v] = NiVec3(0.0f, 0.0f, 0.0f);
}

void RaceTrack::UpdateFrame()
{
    if (!m_bBoundsComputed)
        ComputeBounds();
    if (!m_bMarkersVisible) {
        CollapseMarkers();
        return;
    }
    IHudRaceSource* pkSource = GetHudRaceSource();
    const float fExtentX = std::fabs(m_afSecond[0] - m_afFirst[0]);
    const float fExtentZ = std::fabs(m_afSecond[2] - m_afFirst[2]);
    const int iKarts = pkSource->GetKartCount();
    for (int i = 0; i < static_cast<int>(m_kMarkers.size()); ++i) {
        float u = 0.0f, v = 0.0f;
        if (i == 1 && m_bGhost) {
            float fX = 0.0f, fZ = 0.0f;
            if (!m_bFirstLapDone || !pkSource->GetGhostPosition(fX, fZ)) {
                u = v = GHOST_WAITING;
            } else {
                u = (fX - m_afFirst[0]) / fExtentX;
                v = (fZ - m_afFirst[2]) / fExtentZ;
            }
        } else {
            // Marker i follows the kart of slot i; with a ghost marker in a race of several
            // karts the last marker has no kart and stays off the map.
            const CReplayFrame* pkFrame = i < iKarts ? pkSource->GetKartFrame(i) : nullptr;
            if (!pkFrame) {
                u = v = GHOST_WAITING;
            } else {
                u = (pkFrame->m_kPosition.x - m_afFirst[0]) / fExtentX;
                v = (pkFrame->m_kPosition.z - m_afFirst[2]) / fExtentZ;
            }
        }
        // The first corner's z is the map's top edge. Seen from above with that edge up,
        // the world's +x lies to the right (a camera's right is its direction crossed with
        // its up), so x runs left to right: 1 - u would draw the track mirrored.
        float U = u;
        float V = 1.0f - std::fabs(v);
        if (!m_bGhost) {
            U = std::clamp(U, 0.0f, 1.0f);
            V = std::clamp(V, 0.0f, 1.0f);
        }
        const float fX = m_fMapX0 + (m_fMapX1 - m_fMapX0) * U - MARKER_WIDTH * 0.5f;
        const float fY = m_fMapY0 + (m_fMapY1 - m_fMapY0) * V - MARKER_HEIGHT * 0.5f;
        PlaceMarker(m_kMarkers[static_cast<size_t>(i)], fX, fY, 1.0f);
    }
}

void RaceTrack::SetMarkerVisible(int iMarker, bool bVisible)
{
    NiScreenPolygon* pkMarker = GetMarker(iMarker);
    if (!pkMarker || !pkMarker->m_pColor)
        return;
    for (uint16_t v = 0; v < pkMarker->m_usVertices; ++v)
        pkMarker->m_pColor[v].a = bVisible ? 1.0f : 0.0f;
}

bool RaceTrack::IsMarkerVisible(int iMarker) const
{
    NiScreenPolygon* pkMarker = GetMarker(iMarker);
    return pkMarker && pkMarker->m_pColor && pkMarker->m_usVertices > 0 && pkMarker->m_pColor[0].a != 0.0f;
}

NiScreenPolygon* RaceTrack::GetMarker(int iMarker) const
{
    return iMarker >= 0 && iMarker < static_cast<int>(m_kMarkers.size()) ? m_kMarkers[static_cast<size_t>(iMarker)]
                                                                          : nullptr;
}

void RaceTrack::GetMarkerPosition(int iMarker, float& rfX, float& rfY) const
{
    NiScreenPolygon* pkMarker = GetMarker(iMarker);
    rfX = pkMarker ? pkMarker->m_pVertex[0].x : 0.0f;
    rfY = pkMarker ? pkMarker->m_pVertex[0].y : 0.0f;
}

void RaceTrack::GetMapRectangle(float afRect[4]) const
{
    afRect[0] = m_fMapX0, afRect[1] = m_fMapY0, afRect[2] = m_fMapX1, afRect[3] = m_fMapY1;
}

void RaceTrack::GetPositionAnchor(float& rfX, float& rfY) const
{
    rfX = m_fX + 0.76171875f * m_fWidth;
    rfY = m_fY + (256.0f - 217.0f) / 256.0f * m_fHeight;
}

void RaceTrack::UseSecondImage()
{
    ShowImage(IMAGE_ONE);
}

void RaceTrack::Show()
{
    ShowQuad();
    m_bShown = true;
    TellShown();
    ShowPolygons(true);
}

void RaceTrack::Hide()
{
    TellHidden();
    ShowPolygons(false);
    HideQuad();
    m_bShown = false;
}

void RaceTrack::SetVisible(bool bVisible)
{
    if (bVisible)
        Show();
    else
        Hide();
}
