#include "game/scene/CTrackScene.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/animation/NiPathController.h"
#include "engine/animation/NiPosData.h"
#include "engine/animation/NiOptimize.h"
#include "engine/animation/NiFlipController.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/render/NiRender.h"
#include "engine/render/d3d/NiD3DRender.h"
#include "engine/core/NiZBufferProperty.h"
#include "game/scene/CCameraManager.h"
#include "game/scene/CLensFlare.h"
#include "game/scene/CRaceCamera.h"
#include "game/scene/CTextureModeSwitcher.h"
#include "game/scene/CTrackBillboards.h"
#include "game/scene/RenderHelpers.h"
#include "game/scene/CSkyLayers.h"
#include "game/scene/IRaceSceneContext.h"
#include "game/scene/SceneGraphHelpers.h"
#include "game/shell/CRenderSettings.h"
#include "platform/win32/Crt.h"

bool IsUnderCover(int iTrackIndex, bool bLongLayout, int a)
{
    auto In = [a](int lo, int hi) { return a >= lo && a <= hi; };
    switch (iTrackIndex) {
    case 1: return bLongLayout && In(44, 47);
    case 2: return bLongLayout ? (a == 62 || a == 63 || a == 69) : a == 37;
    case 4: return bLongLayout && In(47, 54);
    case 5: return bLongLayout ? In(136, 146) : In(96, 105);
    case 8: return !bLongLayout && In(41, 52);
    default: return false;
    }
}

CTrackScene::CTrackScene()
{
    m_kTuning.AddProperty("MaxForwardSectorSize", ScriptBinding::BindIntList(&m_kTuneForward));
    m_kTuning.AddProperty("MaxBackwardSectorSize", ScriptBinding::BindIntList(&m_kTuneBackward));
}

CTrackScene::~CTrackScene() = default;

bool CTrackScene::LoadModel(const std::string& kTrackPath, NiNode* pkRoot)
{
    m_kTrackPath = kTrackPath;
    m_pkRoot = pkRoot;
    m_iCurrentSector = 0;
    m_iCullZoneSize = 65536;
    m_pkTrackNode = nullptr;
    m_kForward.clear();
    m_kBackward.clear();
    m_kSectionNodes.clear();
    m_kTriangles.clear();
    m_bSunEnabled = true;
    m_pkBillboards.reset();
    m_pkLensFlare.reset();
    m_spSunNode = nullptr;
    m_uiReferenceDepth = 0;
    if (!m_kSectors.Load(kTrackPath.c_str()))
        return false;
    const int iWeather = m_pkContext ? m_pkContext->GetWeather() : 0;
    if (iWeather == 1 || iWeather == 2)
        m_bSunEnabled = false;
    if (pkRoot) {
        LoadNifIntoNode(m_kSectors.GetModelFileName().c_str(), pkRoot);
        pkRoot->UpdateSubtree(0.0f);
    }
    if (m_pkContext) {
        m_iTrackIndex = m_pkContext->GetTrackIndex();
        m_bLongLayout = m_pkContext->IsLongLayout();
        if (!m_pkContext->GetRenderSettings().m_bMultitexture && pkRoot) {
            DetachPropertyTypeFromSubtree(pkRoot, NiProperty::MULTI_TEXTURE);
            pkRoot->RefreshPropertyState();
        }
        SetupBillboards();
    }
    if (pkRoot) {
        // A display that is not true colour would lose the 4-bit alpha of decals to dither:
        // one-bit alpha keeps their edges.
        if (!IsTrueColour())
            CTextureModeSwitcher(pkRoot).SwitchSubtree(pkRoot, NiImage::TEX_RGBA4444, NiImage::TEX_RGBA5551);
        // Every node with a single child hands its name down to it before the collapse.
        NiPtrArray<NiNode> kSingles(0, 16);
        SgCollectSingleChildNodes(pkRoot, kSingles);
        for (uint32_t i = 0; i < kSingles.GetSize(); ++i) {
            NiNode* pkNode = kSingles.GetAt(i);
            if (pkNode && pkNode->GetChildAt(0))
                pkNode->GetChildAt(0)->AssignName(pkNode->GetNameText());
        }
        if (kSingles.GetSize() > 0)
            SgCollapseNode(pkRoot);
        SgCleanGeometry(pkRoot);
        pkRoot->UpdateSubtree(0.0f);
        pkRoot->RefreshPropertyState();
    }
    bool bAll = true;
    for (int i = 0; i < m_kSectors.GetSectorCount(); ++i) {
        char acName[32];
        std::snprintf(acName, sizeof(acName), "Section %d", i);
        NiNode* pkSection = NiCastTo<NiNode>(FindNodeByName(pkRoot, acName));
        if (!pkSection) {
            bAll = false;
            break;
        }
        m_kSectionNodes.push_back(pkSection);
    }
    return bAll;
}

void CTrackScene::RemoveBillboards()
{
    ObjectArray kBillboards(25);
    CollectNodesByName(m_pkRoot, "billboard", kBillboards);
    for (NiObjectNET* pkObject : kBillboards) {
        auto* pkNode = static_cast<NiNode*>(pkObject);
        if (pkNode->GetParent())
            pkNode->GetParent()->RemoveChild(pkNode);
    }
}

void CTrackScene::SetupBillboards()
{
    if (!m_pkContext->GetRenderSettings().m_bLensFlareEffect) {
        RemoveBillboards();
        return;
    }
    ObjectArray kModels(25);
    CollectNodesByName(m_pkRoot, "billboard", kModels);
    m_pkBillboards = std::make_unique<CTrackBillboards>(m_pkCamera, m_pkRenderer, m_iTrackIndex);
    m_pkLensFlare = std::make_unique<CLensFlare>(m_pkRenderer, m_pkContext->GetTracksFolder());
    NiRef<NiAVObject> spSun;
    for (NiObjectNET* pkObject : kModels) {
        auto* pkModel = static_cast<NiNode*>(pkObject);
        if (std::strcmp(pkModel->GetNameText(), "billboard sun") == 0) {
            if (!m_bSunEnabled) {
                // In fog and rain there is no sun.
                if (pkModel->GetParent())
                    pkModel->GetParent()->RemoveChild(pkModel);
                continue;
            }
            if (pkModel->GetChildCount() > 0)
                spSun = pkModel->GetChildAt(0);
        }
        m_pkBillboards->AddBillboard(pkModel);
    }
    m_pkBillboards->Finish();
    if (spSun && spSun->GetParent()) {
        m_spSunNode = spSun->GetParent();
        CTrackBillboards::SetupProperties(spSun, true);
        spSun->RefreshPropertyState();
    }
}

uint32_t CTrackScene::SampleDepth(float fX, float fY) const
{
    return m_kDepthSampler ? m_kDepthSampler(fX, fY) : SampleDepthBuffer(m_pkRenderer, fX, fY);
}

void CTrackScene::TestSunVisible()
{
    if (!m_pkLensFlare)
        return;
    float x = 0.0f, y = 0.0f;
    if (m_spSunNode && m_pkCamera && m_pkCamera->WorldToScreen(m_spSunNode->m_worldTranslate, x, y) &&
        SampleDepth(x, y) == m_uiReferenceDepth) {
        m_pkLensFlare->SetVisible(true);
        m_pkLensFlare->SetSunPosition(x, y);
    } else {
        m_pkLensFlare->SetVisible(false);
    }
}

void CTrackScene::DrawLensFlare()
{
    if (!m_pkLensFlare)
        return;
    TestSunVisible();
    if (m_pkRenderer)
        m_pkRenderer->StartScene(m_pkCamera);
    m_pkLensFlare->Draw(m_bLensFlareGamma);
    if (m_pkRenderer)
        m_pkRenderer->FinishScene();
}

void CTrackScene::Load()
{
    m_pkTrackNode = NiCastTo<NiNode>(FindNodeByName(m_pkRoot, "New Track Node"));
    m_bLensFlareGamma = true;
    m_pkCameras = nullptr;
    if (m_pkTrackNode) {
        m_pkTrackNode->RefreshPropertyState();
        m_pkTrackNode->UpdateSubtree(0.0f);
    }
    LoadTune();
    BuildVisibility();
    m_spWaterfall = nullptr;
    m_spWaterfallTexture = nullptr;
    if (m_iTrackIndex == 1 && !SetupWaterfall()) {
        m_spWaterfall = nullptr;
        m_spWaterfallTexture = nullptr;
    }
}

bool CTrackScene::SetupWaterfall()
{
    NiAVObject* pkNode = FindNodeByName(m_pkRoot, "waterfall");
    auto* pkTexture = pkNode ? static_cast<NiTextureProperty*>(pkNode->FindPropertyOfType(NiProperty::TEXTURE)) : nullptr;
    if (!pkTexture)
        return false;
    m_spWaterfall = new NiFlipController();
    m_spWaterfall->SetFrameInterval(0.05f);
    const std::string kFolder = m_pkContext ? m_pkContext->GetTracksFolder() : "";
    for (int n = 1; n <= 15; ++n) {
        char acName[64];
        std::snprintf(acName, sizeof(acName), "AnimatedTextures/waterfall%02d.nif", n);
        NiImage* pkImage = NiImage::CreateFromFile((kFolder + acName).c_str(), NiImage::OPTION_DEFAULT,
                                                   NiImage::TEX_RGBA8888, NiImage::OPTION_DEFAULT);
        if (pkImage && m_pkRenderer)
            m_pkRenderer->LoadTexture(pkImage, true, false);
        m_spWaterfall->SetImageAt(pkImage, static_cast<uint32_t>(n - 1));
    }
    m_spWaterfallTexture = pkTexture;
    m_spWaterfall->SetAnimType(NiTimeController::APP_TIME);
    m_spWaterfall->SetFlagBit(true, 3);
    m_spWaterfall->SetCycleType(NiTimeController::LOOP);
    m_spWaterfall->AttachToTarget(pkTexture);
    m_spWaterfall->SetStartKeyTime(0.0f);
    m_spWaterfall->Activate();
    return true;
}

void CTrackScene::SetWaterfallTime(float fTime)
{
    if (m_spWaterfall)
        m_spWaterfall->AdvanceTo(fTime);
}

void CTrackScene::UpdateRainZone()
{
    if (!m_pkRain || !m_pkContext || !m_pkCameraNode)
        return;
    const int a = m_pkContext->FindClosestAINode(m_pkCameraNode->m_worldTranslate);
    m_pkRain->SetEnabled(!IsUnderCover(m_iTrackIndex, m_bLongLayout, a));
}

void CTrackScene::Start() {}

void CTrackScene::StartWith(CCameraManager* pkCameras, NiAVObject* pkCameraNode)
{
    m_pkCameras = pkCameras;
    m_pkCameraNode = pkCameraNode;
    if (m_pkLensFlare) {
        // The cleared depth: where the sun's pixel still holds it, nothing hides the sun.
        if (m_pkCamera)
            m_pkCamera->ClearTargets(NiRender::CLEAR_DEPTH);
        m_uiReferenceDepth = SampleDepth(0.5f, 0.5f);
    }
    if (m_pkCameraNode && FindSector(m_pkCameraNode->m_worldTranslate, true) == NO_SECTOR)
        m_iCurrentSector = 0;
    SetupPerfectLine();
    if (m_spSunNode && m_pkSky)
        m_pkSky->MoveToSkyScene(m_spSunNode);
    for (const char* pcName : {"transparent lac", "waterfall"}) {
        if (NiAVObject* pkObject = FindNodeByName(m_pkRoot, pcName))
            SetupWaterSurface(pkObject);
    }
}

void CTrackScene::SetupPerfectLine()
{
    const bool bMulti = !m_pkContext || m_pkContext->GetRenderSettings().m_bMultitexture;
    for (NiNode* pkSection : m_kSectionNodes) {
        ObjectArray kFound(4);
        CollectObjectsByName(pkSection, "trajet parfait", kFound);
        if (kFound.GetCount() != 1)
            continue;
        auto* pkObject = static_cast<NiAVObject*>(kFound[0]);
        if (bMulti)
            SetupWaterSurface(pkObject);
        else if (pkObject->GetParent())
            pkObject->GetParent()->RemoveChild(pkObject);
    }
}

bool CTrackScene::IsTrueColour() const
{
    return !m_pkRenderer || (m_pkRenderer->GetCapabilityFlags() & NiD3DRender::CAPS_TRUE_COLOUR);
}

void CTrackScene::SetupWaterSurface(NiAVObject* pkObject)
{
    // Blended water needs its full alpha: one bit would make it solid where it is not clear.
    if (!IsTrueColour())
        CTextureModeSwitcher(nullptr).SwitchObject(pkObject, NiImage::TEX_RGBA5551, NiImage::TEX_RGBA8888);
    pkObject->DetachPropertyOfType(NiProperty::ALPHA);
    NiAlphaProperty* pkAlpha = new NiAlphaProperty();
    pkAlpha->SetAlphaBlending(true);
    pkAlpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
    pkAlpha->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
    pkAlpha->SetAlphaTesting(true);
    pkAlpha->SetTestMode(NiAlphaProperty::TEST_GREATER);
    pkAlpha->SetTestRef(4);
    pkObject->AttachProperty(pkAlpha);
    pkObject->DetachPropertyOfType(NiProperty::ZBUFFER);
    NiZBufferProperty* pkDepth = new NiZBufferProperty();
    pkDepth->SetZBufferTest(true);
    pkDepth->SetZBufferWrite(false);
    pkObject->AttachProperty(pkDepth);
    pkObject->RefreshPropertyState();
}

void CTrackScene::Unload()
{
    m_pkBillboards.reset();
    m_pkLensFlare.reset();
    m_spSunNode = nullptr;
    m_kSectionNodes.clear();
    m_kTriangles.clear();
    m_kForward.clear();
    m_kBackward.clear();
    m_kSectors.Clear();
    if (m_spWaterfallTexture)
        NiTimeController::DeactivateSubtree(m_spWaterfallTexture);
    m_spWaterfall = nullptr;
    m_spWaterfallTexture = nullptr;
    m_pkCameras = nullptr;
    m_pkCameraNode = nullptr;
}

void CTrackScene::Update(float fTime)
{
    if (m_pkBillboards)
        m_pkBillboards->Update(fTime);
    if (m_spWaterfall && !(m_pkContext && m_pkContext->IsRenderDriverPaused()))
        m_spWaterfall->AdvanceTo(fTime);
    if (m_bRecomputeSector && m_pkCameraNode) {
        if (FindSector(m_pkCameraNode->m_worldTranslate, true) == NO_SECTOR)
            m_iCurrentSector = 0;
        m_bRecomputeSector = false;
    }
    UpdateRainZone();
}

// --- Sectors and visibility

int CTrackScene::ValidSector(int iSector) const
{
    // A current sector of 255 (no sector) stands for sector 0 wherever lists are indexed.
    return (iSector >= 0 && iSector < GetSectorCount()) ? iSector : 0;
}

int CTrackScene::SizeOf(const std::vector<int>& kSizes, int iSector) const
{
    if (iSector < 0 || iSector >= static_cast<int>(kSizes.size()))
        return 1;
    return std::max(kSizes[iSector], 1);
}

int CTrackScene::GetTriangleCount(int iSector) const
{
    return (iSector >= 0 && iSector < static_cast<int>(m_kTriangles.size())) ? m_kTriangles[iSector] : 0;
}

void CTrackScene::SaveTune()
{
    m_kTuneForward.Clear();
    m_kTuneBackward.Clear();
    for (int v : m_kForward)
        m_kTuneForward.Add(v);
    for (int v : m_kBackward)
        m_kTuneBackward.Add(v);
    m_kTuning.SaveFile(m_kTuneFile.c_str());
}

void CTrackScene::LoadTune()
{
    m_kTuneFile = m_kTrackPath + ".TUNE";
    std::vector<TSectorRecord>& kRecords = m_kSectors.GetRecords();
    const int n = GetSectorCount();
    if (_access(m_kTuneFile.c_str(), 0) != 0) {
        m_kForward.clear();
        m_kBackward.clear();
        for (int i = 0; i < n; ++i) {
            m_kForward.push_back(i < static_cast<int>(kRecords.size())
                                     ? static_cast<int>(kRecords[i].m_kForward.size()) : 3);
            m_kBackward.push_back(i < static_cast<int>(kRecords.size())
                                      ? static_cast<int>(kRecords[i].m_kBackward.size()) : 3);
        }
        SaveTune();
    }
    m_kTuneForward.Clear();
    m_kTuneBackward.Clear();
    m_kTuning.LoadFile(m_kTuneFile.c_str(), false);
    // One size per sector: a short or damaged file is padded with the default of 3 (the
    // default list length) and extra values are dropped. A list never needs more entries
    // than the track has sectors, so a larger size is cut to that; a negative one reads as
    // 0, the smallest size the debug keys make.
    m_kForward.assign(n, 3);
    m_kBackward.assign(n, 3);
    for (int i = 0; i < n && i < m_kTuneForward.GetCount(); ++i)
        m_kForward[i] = std::clamp(static_cast<int>(m_kTuneForward[i]), 0, n);
    for (int i = 0; i < n && i < m_kTuneBackward.GetCount(); ++i)
        m_kBackward[i] = std::clamp(static_cast<int>(m_kTuneBackward[i]), 0, n);
}

void CTrackScene::BuildVisibility()
{
    std::vector<TSectorRecord>& kRecords = m_kSectors.GetRecords();
    const int n = GetSectorCount();
    if (kRecords.empty() && n > 0) {
        for (int i = 0; i < n; ++i) {
            TSectorRecord kRecord;
            for (int s = i; s != (i + 3) % n; s = (s + 1) % n)
                kRecord.m_kForward.push_back(s);
            for (int s = (i + n - 3 % n) % n; s != i; s = (s + 1) % n)
                kRecord.m_kBackward.push_back(s);
            kRecords.push_back(std::move(kRecord));
        }
    }
    m_kTriangles.assign(n, 0);
    for (int i = 0; i < n; ++i) {
        ExtendVisibleList(false, i);
        ExtendVisibleList(true, i);
    }
    std::vector<int> kSectionTriangles;
    for (NiNode* pkSection : m_kSectionNodes)
        kSectionTriangles.push_back(static_cast<int>(CountTriangles(pkSection)));
    for (int j = 0; j < n; ++j) {
        const std::vector<int>& kForward = kRecords[j].m_kForward;
        const int iSize = std::min<int>(SizeOf(m_kForward, j), static_cast<int>(kForward.size()));
        for (int k = 0; k < iSize; ++k) {
            if (kForward[k] >= 0 && kForward[k] < static_cast<int>(kSectionTriangles.size()))
                m_kTriangles[j] += kSectionTriangles[kForward[k]];
        }
    }
}

void CTrackScene::ExtendVisibleList(bool bBackward, int iSector)
{
    const int n = GetSectorCount();
    std::vector<TSectorRecord>& kRecords = m_kSectors.GetRecords();
    if (iSector < 0 || iSector >= n || iSector >= static_cast<int>(kRecords.size()))
        return;
    const int k = SizeOf(bBackward ? m_kBackward : m_kForward, iSector);
    std::vector<int>& kList = bBackward ? kRecords[iSector].m_kBackward : kRecords[iSector].m_kForward;
    // An empty list starts from the sector itself: ahead with the sector, behind with the
    // one before it.
    if (kList.empty() && !bBackward && k > 0)
        kList.push_back(iSector);
    // The last sector number may be anything the file held: it is brought onto the track
    // before it is stepped from, so that stepping cannot overflow.
    int iLast = kList.empty() ? iSector : ((kList.back() % n) + n) % n;
    while (static_cast<int>(kList.size()) < std::min(k, n)) {
        iLast = bBackward ? (iLast + n - 1) % n : (iLast + 1) % n;
        kList.push_back(iLast);
    }
}

int CTrackScene::FindSector(const NiVec3& kPoint, bool bMakeCurrent)
{
    if (!m_pkCameras && !m_pkCameraNode)
        return NO_SECTOR;
    int iFound = NO_SECTOR;
    for (int i = 0; i < GetSectorCount(); ++i) {
        if (m_kSectors.Contains(i, kPoint)) {
            iFound = i;
            break;
        }
    }
    if (bMakeCurrent) {
        m_iCurrentSector = iFound;
        if (iFound != NO_SECTOR)
            RefreshVisibility();
    }
    return iFound;
}

bool CTrackScene::TrackSector(const NiVec3& kPoint)
{
    const int n = GetSectorCount();
    if (n == 0)
        return true;
    const int s = ValidSector(m_iCurrentSector);
    const std::vector<NiPlaneEq>& kStarts = m_kSectors.GetStartPlanes();
    int iNew = s;
    if (kStarts[(s + 1) % n].Distance(kPoint) > 0.0f)
        iNew = (s + 1) % n;
    else if (kStarts[s].Distance(kPoint) < 0.0f)
        iNew = (s + n - 1) % n;
    if (iNew != m_iCurrentSector) {
        m_iCurrentSector = iNew;
        RefreshVisibility();
    }
    return true;
}

void CTrackScene::RefreshVisibility()
{
    const int n = GetSectorCount();
    std::vector<TSectorRecord>& kRecords = m_kSectors.GetRecords();
    if (n == 0 || kRecords.empty())
        return;
    for (NiNode* pkSection : m_kSectionNodes)
        pkSection->SetAppCulledFlag(true);
    const int s = ValidSector(m_iCurrentSector);
    auto Show = [&](const std::vector<int>& kList, int iCount) {
        for (int k = 0; k < iCount && k < static_cast<int>(kList.size()); ++k) {
            const int v = kList[k];
            if (v >= 0 && v < static_cast<int>(m_kSectionNodes.size()))
                m_kSectionNodes[v]->SetAppCulledFlag(false);
        }
    };
    Show(kRecords[s].m_kForward, SizeOf(m_kForward, s));
    Show(kRecords[s].m_kBackward, SizeOf(m_kBackward, s));
}

bool CTrackScene::IsSectorVisible(int /*iIgnored*/, int iSector, bool /*bBackward*/) const
{
    if (m_iCurrentSector == NO_SECTOR || m_iCurrentSector >= GetSectorCount() || iSector < 0 ||
        iSector >= GetSectorCount())
        return false;
    const TSectorData& kData = m_kSectors;
    const auto& kRecords = const_cast<TSectorData&>(kData).GetRecords();
    if (m_iCurrentSector >= static_cast<int>(kRecords.size()))
        return false;
    const TSectorRecord& kRecord = kRecords[m_iCurrentSector];
    auto Holds = [&](const std::vector<int>& kList, int iCount) {
        for (int k = 0; k < iCount && k < static_cast<int>(kList.size()); ++k) {
            if (kList[k] == iSector)
                return true;
        }
        return false;
    };
    return Holds(kRecord.m_kForward, SizeOf(m_kForward, m_iCurrentSector)) ||
           Holds(kRecord.m_kBackward, SizeOf(m_kBackward, m_iCurrentSector));
}

void CTrackScene::AdjustSectorSizes(int iDelta, bool bBackward)
{
    const int n = GetSectorCount();
    if (n == 0)
        return;
    const int s = ValidSector(m_iCurrentSector);
    std::vector<int>& kSizes = bBackward ? m_kBackward : m_kForward;
    kSizes[s] = std::clamp(kSizes[s] + iDelta, 0, n);
    ExtendVisibleList(bBackward, s);
    RefreshVisibility();
    SaveTune();
}

bool CTrackScene::GetOutsidePathBounds(NiVec3& kCorner, float& fWidth, float& fDepth) const
{
    NiAVObject* pkDummy = FindNodeByName(m_pkRoot, "dummy outside path");
    if (!pkDummy)
        return false;
    // The path controller is searched for by class, and a path needs two keys: the last
    // key (which closes the loop) is left out of the mean.
    NiPathController* pkPath = FindPathController(pkDummy);
    NiPosData* pkData = pkPath ? pkPath->GetPathData() : nullptr;
    if (!pkData || pkData->GetNumKeys() < 2)
        return false;
    const uint32_t m = pkData->GetNumKeys() - 1;
    NiVec3 kMean;
    for (uint32_t i = 0; i < m; ++i)
        kMean += pkData->GetSequence().GetKeyAt(i)->m_kValue;
    kMean = kMean * (1.0f / static_cast<float>(m));
    kCorner = NiVec3(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                     std::numeric_limits<float>::max());
    for (uint32_t i = 0; i < m; ++i) {
        const NiVec3 kD = pkData->GetSequence().GetKeyAt(i)->m_kValue - kMean;
        kCorner.x = std::min(kCorner.x, kD.x);
        kCorner.y = std::min(kCorner.y, kD.y);
        kCorner.z = std::min(kCorner.z, kD.z);
    }
    fWidth = 2.0f * (kMean.x - kCorner.x);
    fDepth = 2.0f * (kMean.z - kCorner.z);
    return true;
}
