// A generated race track: a flat "sol" ground, a kerb "vibreur 01", kart nodes with their
// bound boxes, a border file with walls at x = ±10 and grass strips inside them, and the
// physics settings; plus recording doubles of the linker and the race game.
#pragma once

#include "game/race/CPhysicsDriver.h"
#include "game/race/tests/RaceTestSupport.h"

#include "engine/core/NiNode.h"
#include "engine/geometry/NiTriShape.h"

#include <cstring>

namespace race_fixture {

// A tri-shape from quads of four corners each (two triangles per quad).
inline NiRef<NiTriShape> MakeQuads(const char* pcName, const std::vector<NiVec3>& kCorners)
{
    const uint16_t usQuads = static_cast<uint16_t>(kCorners.size() / 4);
    NiVec3* pkVertex = new NiVec3[usQuads * 4];
    uint16_t* pusList = new uint16_t[usQuads * 6];
    for (uint16_t q = 0; q < usQuads; ++q) {
        for (int i = 0; i < 4; ++i)
            pkVertex[q * 4 + i] = kCorners[q * 4 + i];
        const uint16_t b = static_cast<uint16_t>(q * 4);
        const uint16_t ausTri[6] = {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2),
                                    b, static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3)};
        std::memcpy(pusList + q * 6, ausTri, sizeof(ausTri));
    }
    NiRef<NiTriShape> sp = new NiTriShape(static_cast<uint16_t>(usQuads * 4), pkVertex, nullptr,
                                          nullptr, nullptr, static_cast<uint16_t>(usQuads * 2), pusList);
    sp->AssignName(pcName);
    return sp;
}

// The six faces of a box of the size centred on the origin.
inline std::vector<NiVec3> BoxCorners(const NiVec3& s)
{
    const float x = s.x / 2, y = s.y / 2, z = s.z / 2;
    return {{-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z},
            {-x, y, -z}, {-x, y, z}, {x, y, z}, {x, y, -z},
            {-x, -y, -z}, {-x, y, -z}, {x, y, -z}, {x, -y, -z},
            {-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z},
            {-x, -y, -z}, {-x, -y, z}, {-x, y, z}, {-x, y, -z},
            {x, -y, -z}, {x, y, -z}, {x, y, z}, {x, -y, z}};
}

struct RecordingLinker : IPhysicsEventSink {
    std::vector<std::pair<int, SKartBodyCollision>> kCollisions;
    std::vector<std::pair<int, SKartWheelContact>> kSkids;
    std::vector<std::pair<int, SKartWheelContact>> kBumpers;
    int iWheelEffects = 0;
    void OnKartCollision(int i, const SKartBodyCollision& r) override { kCollisions.push_back({i, r}); }
    void OnKartSkid(int i, const SKartWheelContact& r) override { kSkids.push_back({i, r}); }
    void OnKartBumper(int i, const SKartWheelContact& r) override { kBumpers.push_back({i, r}); }
    void OnKartWheelEffect(int, float) override { ++iWheelEffects; }
};

struct RecordingRaceGame : KartStateListener {
    std::vector<std::pair<int, CReplayFrame>> kFrames;
    void OnKartState(int i, const CReplayFrame& f) override { kFrames.push_back({i, f}); }
};

struct TrackFixture {
    TempFolder kFolder;
    NiRef<NiNode> spRoot = new NiNode;
    CPhysicsRaceSetup kSetup;

    // Karts on a grid along z from −60, two abreast at x = ±2.5.
    explicit TrackFixture(int iKarts = 2, bool bWithKartNodes = true)
    {
        NiRef<NiNode> spGround = new NiNode;
        spGround->AssignName("sol 01");
        spGround->InsertChild(MakeQuads("sol mesh", {{-200, 0, -200}, {-200, 0, 200}, {200, 0, 200},
                                                     {200, 0, -200}}).Get());
        spRoot->InsertChild(spGround.Get());
        // A kerb 0.05 high, 2 wide, 6 long, at x = 4..6, z = 0..6.
        NiRef<NiTriShape> spKerb = MakeQuads("vibreur 01", {{0, 0.05f, 0}, {0, 0.05f, 6}, {2, 0.05f, 6},
                                                            {2, 0.05f, 0}});
        spKerb->m_localTranslate = {4, 0, 0};
        spRoot->InsertChild(spKerb.Get());
        for (int i = 0; bWithKartNodes && i < iKarts; ++i) {
            NiRef<NiNode> spKart = new NiNode;
            char acName[32];
            std::snprintf(acName, sizeof(acName), "Kart #%d", i);
            spKart->AssignName(acName);
            spKart->m_localTranslate = {i % 2 ? 2.5f : -2.5f, 0.5f, -60.0f + 4.0f * (i / 2)};
            spKart->InsertChild(MakeQuads("kartboundbox", BoxCorners({1.0f, 0.4f, 1.6f})).Get());
            spRoot->InsertChild(spKart.Get());
        }
        spRoot->UpdateSubtree(0.0f);
        // Walls at x = ±10 from z = −100 to 100 in two sectors per side; strips 2 wide.
        std::string kColl = "Inner.outSector (1,1,2)\nOuter.outSector (3,3,4)\n";
        kColl += "Inner.outPoints (<-10,0,-100>,<-10,0,0>,<-10,0,100>)\n";
        kColl += "Inner.inPoints (<-8,0.01,-100>,<-8,0.01,0>,<-8,0.01,100>)\n";
        kColl += "Outer.outPoints (<10,0,-100>,<10,0,0>,<10,0,100>)\n";
        kColl += "Outer.inPoints (<8,0.01,-100>,<8,0.01,0>,<8,0.01,100>)\n";
        kFolder.Write("track.COLL", kColl);
        std::filesystem::copy_file(KART_SOURCE_DIR "/data/scripts/physettings.cfg",
                                   kFolder.Path() + "physettings.cfg");
        kSetup.m_pkSceneRoot = spRoot.Get();
        kSetup.m_iKartCount = iKarts;
        kSetup.m_iGroundKind = SURFACE_GRASS;
        kSetup.m_iCategory = 1;
        kSetup.m_kTrackPath = kFolder.Path() + "track.nif";
        kSetup.m_kSettingsPath = kFolder.Path() + "physettings.cfg";
        kSetup.m_kPropertiesFolder = KART_SOURCE_DIR "/data/scripts/kartphysics/";
        kSetup.m_kAI.assign(iKarts, false);
    }
};

} // namespace race_fixture
