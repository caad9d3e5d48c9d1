// RaceTrack: the HUD's mini-map: the track's picture with one marker per kart, placed each
// frame by a linear projection of the kart's ground position between the track's two
// corner nodes, and in a race with a ghost kart one more marker that follows the ghost
// once the first lap is done.
#pragma once

#include <vector>

#include "game/gui/HudControl.h"

class RaceTrack : public HudControl {
public:
    static constexpr float MARKER_WIDTH = 0.01125f;
    static constexpr float MARKER_HEIGHT = 0.015f;
    // Where the ghost marker waits before the first lap is done (far off the map).
    static constexpr float GHOST_WAITING = 222.0f;
    static constexpr const char* FIRST_CORNER = "position01";
    static constexpr const char* SECOND_CORNER = "position02";

    // Publishes itself as the current map.
    RaceTrack();
    ~RaceTrack() override;

    const char* GetClassName() const override { return "RaceTrack"; }
    // The markers follow the karts.
    void UpdateFrame() override;
    void Show() override;
    void Hide() override;

    void Setup();
    void SetVisible(bool bVisible);
    void SetMarkerVisible(int iMarker, bool bVisible);
    bool IsMarkerVisible(int iMarker) const;
    void UseSecondImage();
    // Where the race-position display stands beside the map.
    void GetPositionAnchor(float& rfX, float& rfY) const;
    void SetFirstLapDone(bool bDone) { m_bFirstLapDone = bDone; }

    int GetMarkerCount() const { return static_cast<int>(m_kMarkers.size()); }
    bool HasGhostMarker() const { return m_bGhost; }
    bool AreMarkersVisible() const { return m_bMarkersVisible; }
    // The lower-left corner of a marker.
    void GetMarkerPosition(int iMarker, float& rfX, float& rfY) const;
    NiScreenPolygon* GetMarker(int iMarker) const;
    NiScreenPolygon* GetTrackPolygon() const { return m_spTrack; }
    void GetMapRectangle(float afRect[4]) const;

protected:
    void Build() override;

private:
    void ComputeBounds();
    void PlaceMarker(NiScreenPolygon* pkMarker, float fX, float fY, float fZ);
    void CollapseMarkers();
    void ShowPolygons(bool bShow);

    bool m_bBoundsComputed = false;
    bool m_bGhost = false;
    bool m_bMarkersVisible = false;
    bool m_bFirstLapDone = false;
    bool m_bPolygonsShown = false;
    float m_afFirst[3] = {};
    float m_afSecond[3] = {};
    float m_fMapX0 = 0.0f, m_fMapY0 = 0.0f, m_fMapX1 = 0.0f, m_fMapY1 = 0.0f;
    NiRef<NiScreenPolygon> m_spTrack;
    NiRef<NiTextureProperty> m_spTrackTexture;
    // Marker 0 is the local player's kart (drawn last, over the others).
    std::vector<NiRef<NiScreenPolygon>> m_kMarkers;
};

// The last RaceTrack built (null when none exists).
RaceTrack* GetCurrentMap();
