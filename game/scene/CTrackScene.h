// CTrackScene: the track component. Loads the track model into the scene root, keeps the
// sectors and the visibility tuning, shows and hides the track's section nodes as the
// camera moves from sector to sector, and prepares the track's special objects.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/NiNode.h"
#include "engine/core/NiRef.h"
#include "game/scene/CSceneComponent.h"
#include "game/scene/nitools3/sectorizer/TSectorData.h"
#include "game/shell/Anything.h"

class CCameraManager;
class CLensFlare;
class CRaceCamera;
class CSkyLayers;
class CTrackBillboards;
class IRaceSceneContext;
class IRainEffect;
class NiFlipController;
class NiTextureProperty;

// Whether the racing-line node lies in a covered stretch of the track, where the rain
// stops.
bool IsUnderCover(int iTrackIndex, bool bLongLayout, int iNode);
class NiRender;

class CTrackScene : public CSceneComponent {
public:
    static constexpr int NO_SECTOR = 255;

    CTrackScene();
    ~CTrackScene() override;

    // What the scene hands the track before loading.
    void SetSceneRoot(NiNode* pkRoot) { m_pkRoot = pkRoot; }
    void SetContext(const IRaceSceneContext* pkContext) { m_pkContext = pkContext; }
    void SetRenderer(NiRender* pkRenderer) { m_pkRenderer = pkRenderer; }
    void SetSky(CSkyLayers* pkSky) { m_pkSky = pkSky; }
    void SetTrackPath(const std::string& kPath) { m_kTrackPath = kPath; }
    void SetRain(IRainEffect* pkRain) { m_pkRain = pkRain; }
    // The main camera: billboards go to its overlay, the lens flare draws with it.
    void SetCamera(CRaceCamera* pkCamera) { m_pkCamera = pkCamera; }
    // Reads the depth buffer at a screen point (0..1 from the left and the bottom); the
    // renderer's depth buffer unless replaced.
    void SetDepthSampler(std::function<uint32_t(float, float)> kSampler) { m_kDepthSampler = std::move(kSampler); }

    // Reads the sectors and attaches the track model ("<path>_S.NIF") to the root. False
    // when the sector file is damaged (nothing loaded) or a section node is missing.
    bool LoadModel(const std::string& kTrackPath, NiNode* pkRoot);
    void Load() override;
    // Takes the camera manager's camera node for sector tracking.
    void Start() override;
    void StartWith(CCameraManager* pkCameras, NiAVObject* pkCameraNode);
    void Unload() override;
    void Update(float fTime) override;

    // Sectors and visibility.
    void LoadTune();
    void BuildVisibility();
    void ExtendVisibleList(bool bBackward, int iSector);
    int FindSector(const NiVec3& kPoint, bool bMakeCurrent);
    bool TrackSector(const NiVec3& kPoint);
    void RefreshVisibility();
    bool IsSectorVisible(int iIgnored, int iSector, bool bBackward) const;
    void AdjustSectorSizes(int iDelta, bool bBackward);
    void RequestSectorRecompute() { m_bRecomputeSector = true; }

    // The waterfall's animated texture at that time (replays).
    void SetWaterfallTime(float fTime);
    NiFlipController* GetWaterfallController() const { return m_spWaterfall; }
    // Rain off over the covered stretches (the camera's nearest racing-line node).
    void UpdateRainZone();

    // The sun's lens flare: visible when the sun projects into the view onto a depth-buffer
    // value equal to the cleared depth sampled at start, then drawn in a scene of its own.
    void TestSunVisible();
    void DrawLensFlare();
    CTrackBillboards* GetBillboards() const { return m_pkBillboards.get(); }
    CLensFlare* GetLensFlare() const { return m_pkLensFlare.get(); }
    NiNode* GetSunNode() const { return m_spSunNode; }
    uint32_t GetReferenceDepth() const { return m_uiReferenceDepth; }

    // Corner, width and depth of the "dummy outside path" node's path; false without one.
    bool GetOutsidePathBounds(NiVec3& kCorner, float& fWidth, float& fDepth) const;

    int GetCurrentSector() const { return m_iCurrentSector; }
    int GetSectorCount() const { return m_kSectors.GetSectorCount(); }
    int GetCullZoneSize() const { return m_iCullZoneSize; }
    int GetTriangleCount(int iSector) const;
    TSectorData& GetSectorData() { return m_kSectors; }
    const std::vector<NiNode*>& GetSectionNodes() const { return m_kSectionNodes; }
    const std::vector<int>& GetForwardSizes() const { return m_kForward; }
    const std::vector<int>& GetBackwardSizes() const { return m_kBackward; }
    NiNode* GetTrackNode() const { return m_pkTrackNode; }
    bool IsSunEnabled() const { return m_bSunEnabled; }
    const std::string& GetTuneFileName() const { return m_kTuneFile; }

private:
    int ValidSector(int iSector) const;
    int SizeOf(const std::vector<int>& kSizes, int iSector) const;
    void SaveTune();
    void SetupPerfectLine();
    void SetupWaterSurface(NiAVObject* pkObject);
    // The renderer's capability flags hold true colour (or there is no renderer).
    bool IsTrueColour() const;
    void RemoveBillboards();
    void SetupBillboards();
    uint32_t SampleDepth(float fX, float fY) const;
    bool SetupWaterfall();

    NiNode* m_pkRoot = nullptr;
    const IRaceSceneContext* m_pkContext = nullptr;
    NiRender* m_pkRenderer = nullptr;
    CSkyLayers* m_pkSky = nullptr;
    IRainEffect* m_pkRain = nullptr;
    CRaceCamera* m_pkCamera = nullptr;
    std::unique_ptr<CTrackBillboards> m_pkBillboards;
    std::unique_ptr<CLensFlare> m_pkLensFlare;
    NiRef<NiNode> m_spSunNode;
    uint32_t m_uiReferenceDepth = 0;
    bool m_bLensFlareGamma = true;
    std::function<uint32_t(float, float)> m_kDepthSampler;
    NiRef<NiFlipController> m_spWaterfall;
    NiRef<NiTextureProperty> m_spWaterfallTexture;
    CCameraManager* m_pkCameras = nullptr;
    NiAVObject* m_pkCameraNode = nullptr;
    std::string m_kTrackPath;
    std::string m_kTuneFile;

    NiNode* m_pkTrackNode = nullptr;
    std::vector<NiNode*> m_kSectionNodes;
    std::vector<int> m_kTriangles;
    std::vector<int> m_kForward;
    std::vector<int> m_kBackward;
    int m_iCullZoneSize = 65536;
    int m_iCurrentSector = NO_SECTOR;
    bool m_bRecomputeSector = false;
    bool m_bSunEnabled = true;
    int m_iTrackIndex = 0;
    bool m_bLongLayout = false;

    // The ".TUNE" file: the two size lists, one value per sector.
    Anything m_kTuning;
    ScriptArray<int> m_kTuneForward{25};
    ScriptArray<int> m_kTuneBackward{25};

    TSectorData m_kSectors;
};
