#include "game/sampledata/SampleTrackBuilder.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine/animation/NiFloatData.h"
#include "engine/animation/NiFloatKey.h"
#include "engine/animation/NiPathController.h"
#include "engine/animation/NiPosData.h"
#include "engine/animation/NiPosKey.h"
#include "engine/core/NiImage.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTextureModeProperty.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/geometry/NiTriShape.h"
#include "engine/geometry/NiTriShapeData.h"
#include "game/scene/CTrackEnvironment.h"
#include "game/scene/nitools3/sectorizer/TSectorData.h"
#include "game/shell/Anything.h"
#include "platform/win32/Crt.h"
#include "platform/win32/Win32File.h"

namespace {

// The ring: inner and outer corners of the four sectors (racing direction +x along the
// first side, z = -10).
const NiVec3 kInner[4] = {{-8, 0, -8}, {8, 0, -8}, {8, 0, 8}, {-8, 0, 8}};
const NiVec3 kOuter[4] = {{-12, 0, -12}, {12, 0, -12}, {12, 0, 12}, {-12, 0, 12}};

// One shape of the quads (four corners each), wound one way or the other, in one colour
// and drawn unlit.
NiTriShape* QuadShape(const std::vector<NiVec3>& kCorners, const NiRgba& kColour, bool bFlip)
{
    const uint16_t usVertices = static_cast<uint16_t>(kCorners.size());
    const uint16_t usQuads = usVertices / 4;
    auto* pkVertices = new NiVec3[usVertices];
    auto* pkColours = new NiRgba[usVertices];
    for (uint16_t i = 0; i < usVertices; ++i) {
        pkVertices[i] = kCorners[i];
        pkColours[i] = kColour;
    }
    auto* pusList = new uint16_t[usQuads * 6];
    for (uint16_t q = 0; q < usQuads; ++q) {
        const uint16_t b = q * 4;
        const uint16_t a[6] = {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)};
        for (int k = 0; k < 6; ++k)
            pusList[q * 6 + k] = bFlip ? a[5 - k] : a[k];
    }
    auto* pkShape = new NiTriShape(new NiTriShapeData(usVertices, pkVertices, nullptr, pkColours,
                                                      nullptr, usQuads * 2, pusList));
    auto* pkUnlit = new NiVertexColorProperty();
    pkUnlit->SetSourceMode(NiVertexColorProperty::SOURCE_EMISSIVE);
    pkUnlit->SetLightingMode(NiVertexColorProperty::LIGHTING_E);
    pkShape->AttachProperty(pkUnlit);
    return pkShape;
}

// A node with the quads seen from both sides (two shapes, so the node is never folded
// into a single child).
NiNode* TwoSidedNode(const char* pcName, const std::vector<NiVec3>& kCorners, const NiRgba& kColour)
{
    auto* pkNode = new NiNode();
    pkNode->AssignName(pcName);
    pkNode->InsertChild(QuadShape(kCorners, kColour, false));
    pkNode->InsertChild(QuadShape(kCorners, kColour, true));
    return pkNode;
}

NiNode* Marker(const char* pcName, const NiVec3& kAt)
{
    auto* pkNode = new NiNode();
    pkNode->AssignName(pcName);
    pkNode->m_localTranslate = kAt;
    return pkNode;
}

bool SaveScene(NiNode* pkRoot, const std::string& kFile, std::string& kError)
{
    return WriteSceneIfChanged(pkRoot, kFile, kError);
}

}  // namespace

NiPathController* AttachPathController(NiAVObject* pkTarget, std::vector<NiVec3> kPoints, float fDuration,
                                       bool bClosed)
{
    if (bClosed && !kPoints.empty())
        kPoints.push_back(kPoints.front());
    const uint32_t n = static_cast<uint32_t>(kPoints.size());
    auto** ppkKeys = new NiPosKey*[n];
    for (uint32_t i = 0; i < n; ++i)
        ppkKeys[i] = new NiLinPosKey(n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f, kPoints[i]);
    NiRef<NiPosData> spPositions = new NiPosData();
    spPositions->ReplaceKeys(ppkKeys, n, NiAnimationKey::KEY_LINEAR);
    auto** ppkPercent = new NiFloatKey*[2];
    ppkPercent[0] = new NiLinFloatKey(0.0f, 0.0f);
    ppkPercent[1] = new NiLinFloatKey(fDuration, 1.0f);
    NiRef<NiFloatData> spPercent = new NiFloatData();
    spPercent->ReplaceKeys(ppkPercent, 2, NiAnimationKey::KEY_LINEAR);
    auto* pkPath = new NiPathController();
    pkPath->SetPathData(spPositions);
    pkPath->SetPercentageData(spPercent);
    pkPath->SetKeyTimes(0.0f, fDuration);
    pkPath->SetOpenPath(!bClosed);
    pkPath->AttachToTarget(pkTarget);
    return pkPath;
}

NiRef<NiNode> BuildFlyByPath(const std::vector<NiVec3>& kPoints, float fDuration)
{
    NiRef<NiNode> spNode = new NiNode();
    spNode->AssignName("travelling path");
    AttachPathController(spNode, kPoints, fDuration, false);
    return spNode;
}

NiTriShape* MakeUnlitShape(const char* pcName, const std::vector<NiVec3>& kPoints, const std::vector<NiVec2>& kUv,
                           const std::vector<NiRgba>& kColours, const std::vector<uint16_t>& kTriangles,
                           NiImage* pkImage)
{
    if (kPoints.empty() || kPoints.size() > 65535 || kTriangles.size() / 3 > 65535 || kUv.size() != kPoints.size() ||
        kColours.size() != kPoints.size())
        return nullptr;
    const uint16_t n = static_cast<uint16_t>(kPoints.size());
    auto* pkPoints = new NiVec3[n];
    auto* pkColours = new NiRgba[n];
    auto* pkUv = new NiVec2[n];
    std::copy(kPoints.begin(), kPoints.end(), pkPoints);
    std::copy(kColours.begin(), kColours.end(), pkColours);
    std::copy(kUv.begin(), kUv.end(), pkUv);
    auto* pusList = new uint16_t[kTriangles.size()];
    std::copy(kTriangles.begin(), kTriangles.end(), pusList);
    auto* pkShape = new NiTriShape(n, pkPoints, nullptr, pkColours, pkUv, static_cast<uint16_t>(kTriangles.size() / 3),
                                   pusList);
    if (pcName)
        pkShape->AssignName(pcName);
    auto* pkUnlit = new NiVertexColorProperty();
    pkUnlit->SetSourceMode(NiVertexColorProperty::SOURCE_EMISSIVE);
    pkUnlit->SetLightingMode(NiVertexColorProperty::LIGHTING_E);
    pkShape->AttachProperty(pkUnlit);
    if (pkImage) {
        auto* pkTexture = new NiTextureProperty();
        pkTexture->SetImage(pkImage);
        pkShape->AttachProperty(pkTexture);
        auto* pkMode = new NiTextureModeProperty();
        pkMode->SetFilterMode(NiTextureModeProperty::FILTER_BILERP);
        pkShape->AttachProperty(pkMode);
    }
    return pkShape;
}

NiRef<NiNode> BuildSampleTrackModel(const SampleTrackColours& kColours)
{
    NiRef<NiNode> spRoot = new NiNode();
    spRoot->AssignName("Scene Root");
    auto* pkTrack = new NiNode();
    pkTrack->AssignName("New Track Node");
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        const std::string kName = "Section " + std::to_string(i);
        pkTrack->InsertChild(TwoSidedNode(kName.c_str(), {kInner[i], kOuter[i], kOuter[j], kInner[j]},
                                          kColours.m_kTrack));
    }
    pkTrack->InsertChild(Marker("follow cam01", NiVec3(14.0f, 3.0f, -14.0f)));
    // The start grid on the first side, facing +x: pole at the front, two columns, three
    // units between rows.
    for (int n = 1; n <= 8; ++n) {
        const int iRow = (n - 1) / 2;
        const std::string kName = "start0" + std::to_string(n);
        pkTrack->InsertChild(Marker(kName.c_str(), NiVec3(4.5f - 3.0f * iRow, 0.0f, (n - 1) % 2 == 0 ? -9.2f : -10.8f)));
    }
    std::vector<NiVec3> kLoop(std::begin(kOuter), std::end(kOuter));
    kLoop.push_back(kOuter[0]);
    NiRef<NiNode> spOutside = BuildFlyByPath(kLoop, 8.0f);
    spOutside->AssignName("dummy outside path");
    pkTrack->InsertChild(spOutside);
    spRoot->InsertChild(pkTrack);

    // The sky: a box of 1000 units round the track; clouds: a sheet high above.
    const float s = 500.0f;
    const std::vector<NiVec3> kBox = {
        {-s, -s, -s}, {s, -s, -s}, {s, s, -s}, {-s, s, -s},  {-s, -s, s}, {s, -s, s},
        {s, s, s},    {-s, s, s},  {-s, -s, -s}, {-s, -s, s}, {-s, s, s}, {-s, s, -s},
        {s, -s, -s},  {s, -s, s},  {s, s, s},   {s, s, -s},  {-s, s, -s}, {s, s, -s},
        {s, s, s},    {-s, s, s},  {-s, -s, -s}, {s, -s, -s}, {s, -s, s}, {-s, -s, s}};
    spRoot->InsertChild(TwoSidedNode("sky", kBox, kColours.m_kSky));
    const float c = 300.0f;
    spRoot->InsertChild(TwoSidedNode("sky02", {{-c, 400, -c}, {c, 400, -c}, {c, 400, c}, {-c, 400, c}},
                                     kColours.m_kClouds));
    spRoot->InsertChild(Marker("sun", NiVec3(100.0f, 550.0f, 100.0f)));
    return spRoot;
}

bool WriteFileIfChanged(const std::string& kFile, const std::vector<uint8_t>& kBytes)
{
    const std::string kPath = KartResolvePathForCreate(kFile.c_str());
    {
        std::ifstream kIn(kPath, std::ios::binary);
        if (kIn) {
            std::vector<uint8_t> kOld((std::istreambuf_iterator<char>(kIn)), std::istreambuf_iterator<char>());
            if (kOld == kBytes)
                return true;
        }
    }
    const std::string kTemporary = kPath + ".tmp";
    {
        std::ofstream kOut(kTemporary, std::ios::binary | std::ios::trunc);
        kOut.write(reinterpret_cast<const char*>(kBytes.data()), static_cast<std::streamsize>(kBytes.size()));
        if (!kOut.flush()) {
            std::remove(kTemporary.c_str());
            return false;
        }
    }
    if (std::rename(kTemporary.c_str(), kPath.c_str()) != 0) {
        std::remove(kTemporary.c_str());
        return false;
    }
    return true;
}

bool WriteSceneIfChanged(NiObject* pkTop, const std::string& kFile, std::string& kError)
{
    NiStream kStream;
    kStream.AddTopLevelObject(pkTop);
    std::vector<uint8_t> kBytes;
    if (!kStream.SaveToMemory(kBytes) || !WriteFileIfChanged(kFile, kBytes)) {
        kError = kFile + ": cannot be written";
        return false;
    }
    return true;
}

bool ReplaceFromScratch(const std::string& kScratch, const std::string& kFile, std::string& kError)
{
    const std::string kScratchPath = KartResolvePathForCreate(kScratch.c_str());
    std::ifstream kIn(kScratchPath, std::ios::binary);
    std::vector<uint8_t> kText((std::istreambuf_iterator<char>(kIn)), std::istreambuf_iterator<char>());
    kIn.close();
    std::remove(kScratchPath.c_str());
    if (!WriteFileIfChanged(kFile, kText)) {
        kError = kFile + ": cannot be written";
        return false;
    }
    return true;
}

bool WriteScriptIfChanged(Anything& kObject, const std::string& kFile, std::string& kError)
{
    const std::string kScratch = kFile + ".new";
    if (kObject.SaveFile(kScratch.c_str()) != SCRIPT_FILE_OK) {
        kError = kFile + ": cannot be written";
        return false;
    }
    return ReplaceFromScratch(kScratch, kFile, kError);
}

bool WriteSampleTrack(const std::string& kFolder, const std::string& kStem, std::string& kError)
{
    const std::string kBase = kFolder + "/" + kStem;
    NiRef<NiNode> spModel = BuildSampleTrackModel();
    if (!SaveScene(spModel, kBase + "_S.NIF", kError))
        return false;

    // The sectors: the ring's corners and each sector's next two and previous one, written
    // by the sector data itself.
    TSectorData kSectors;
    for (int i = 0; i < 4; ++i) {
        kSectors.m_kInnerPoints.Add({{kInner[i].x, kInner[i].y, kInner[i].z}});
        kSectors.m_kOuterPoints.Add({{kOuter[i].x, kOuter[i].y, kOuter[i].z}});
        kSectors.m_kForwardSizes.Add(3);
        kSectors.m_kBackwardSizes.Add(1);
        kSectors.GetRecords().push_back({{i, (i + 1) % 4, (i + 2) % 4}, {(i + 3) % 4}});
    }
    // The sector file is compared with what is there first, like the models.
    const std::string kFile = kBase + ".SECTO";
    const std::string kScratch = kBase + ".SECTO.new";
    kSectors.SetSectorFileName(kScratch);
    if (!kSectors.Save()) {
        kError = kFile + ": cannot be written";
        return false;
    }
    if (!ReplaceFromScratch(kScratch, kFile, kError))
        return false;

    // The environment: the default fog and one crowd sound by the start, so that loading
    // the track finds its file instead of writing a default one without sounds.
    CTrackEnvironment kEnvironment;
    kEnvironment.m_kSoundPositions.Add({{0.0f, 2.0f, 0.0f}});
    kEnvironment.m_kSoundScales.Add(40.0f);
    kEnvironment.m_kSoundGains.Add(1.0f);
    kEnvironment.m_kSoundIndices.Add(48);
    kEnvironment.m_kSoundStyles.Add(0);
    return WriteScriptIfChanged(kEnvironment, kBase + ".CFG", kError);
}

bool WriteSampleFlyBys(const std::string& kFolder, std::string& kError)
{
    // The intro flies in from high above the start towards the first side; the exit
    // circles up and away behind kart 0.
    NiRef<NiNode> spStart = BuildFlyByPath({{-30, 20, -30}, {-20, 10, -20}, {-10, 3, -12}}, 3.0f);
    NiRef<NiNode> spExit = BuildFlyByPath({{-3, 1.5f, 0}, {0, 4, 6}, {5, 8, 0}}, 4.0f);
    return SaveScene(spStart, kFolder + "/StartTravellingPath01.nif", kError) &&
           SaveScene(spExit, kFolder + "/ExitTravellingPath01.nif", kError);
}
