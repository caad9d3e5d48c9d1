// Scene files whose links name objects that nothing in the result holds, or that would
// hold what holds them, and keyframe-file references that lead back into files being
// loaded. Each file is built record by record; what loads is then updated, copied and
// compared, so that a link left pointing at a freed object shows under the sanitizers.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "engine/animation/NiAnimBlender.h"
#include "engine/animation/NiEngineRegistration.h"
#include "engine/animation/NiIKController.h"
#include "engine/animation/NiIKGoal.h"
#include "engine/animation/NiIKMaster.h"
#include "engine/animation/NiKeyframeController.h"
#include "engine/animation/NiKeyframeManager.h"
#include "engine/animation/NiLookAtController.h"
#include "engine/animation/NiParticleSystemController.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/core/tests/RecordBuilder.h"
#include "platform/win32/Win32Debug.h"

namespace {

constexpr uint16_t ACTIVE_CLAMP = 12;

// The named-object part: name, extra-data link, controller link.
RecordBuilder& NetPart(RecordBuilder& b, const char* pcName, uint32_t uiExtra = 0,
                       uint32_t uiController = 0) {
    return b.Str(pcName).Link(uiExtra).Link(uiController);
}

// The rest of an AV object: flags, translation, identity rotation, scale 1, no velocity,
// no properties, no collision volume.
RecordBuilder& AvPart(RecordBuilder& b, float fX = 0, float fY = 0, float fZ = 0) {
    b.U16(0).F32(fX).F32(fY).F32(fZ);
    for (int i = 0; i < 9; ++i) b.F32(i % 4 == 0 ? 1.0f : 0.0f);
    return b.F32(1).F32(0).F32(0).F32(0).U32(0).U32(0);
}

RecordBuilder& Node(RecordBuilder& b, uint32_t uiId, const char* pcName, uint32_t uiController,
                    std::initializer_list<uint32_t> kChildren, float fZ = 0) {
    b.Record("NiNode", uiId);
    NetPart(b, pcName, 0, uiController);
    AvPart(b, 0, 0, fZ);
    b.U32(static_cast<uint32_t>(kChildren.size()));
    for (uint32_t uiChild : kChildren) b.Link(uiChild);
    return b.U32(0);  // no effects
}

// The controller part after the record's own id: next, flags, frequency, phase, key times,
// target.
RecordBuilder& ControllerPart(RecordBuilder& b, uint32_t uiNext, uint32_t uiTarget) {
    return b.Link(uiNext).U16(ACTIVE_CLAMP).F32(1).F32(0).F32(0).F32(1).Link(uiTarget);
}

// A particle-system controller record: no forces or colliders, no colour data; the target,
// the template mesh with its generation meshes, and one stored record per mesh given (the
// capacity is their count).
RecordBuilder& ParticleSystem(RecordBuilder& b, uint32_t uiId, uint32_t uiTarget, uint32_t uiTemplate,
                              std::initializer_list<uint32_t> kGenerations = {},
                              std::initializer_list<uint32_t> kRecordMeshes = {}) {
    b.Record("NiParticleSystemController", uiId);
    ControllerPart(b, 0, uiTarget);
    b.U32(static_cast<uint32_t>(kRecordMeshes.size()));          // capacity
    for (int i = 0; i < 12; ++i) b.F32(1.0f);                      // sizes, speeds, rates, spares
    b.F32(0).F32(0).F32(-1).U32(0).F32(0).F32(0).U32(0).F32(0);  // axis, generations, rotation
    b.F32(1).F32(0).F32(0).F32(0).F32(-1);                         // rotation axis, pre-run, stop
    for (int i = 0; i < 4; ++i) b.F32(0);                          // declination, planar angle
    b.Link(uiTemplate);
    if (uiTemplate != 0) {
        b.U32(static_cast<uint32_t>(kGenerations.size()));
        for (uint32_t uiMesh : kGenerations) b.Link(uiMesh);
    }
    b.U32(kRecordMeshes.size() != 0 ? 1 : 0);
    for (uint32_t uiMesh : kRecordMeshes) {
        // Rotation speed, age, generation, position, direction, mesh, angle, axis.
        b.F32(0).F32(0).U32(0).F32(0).F32(0).F32(0).F32(0).F32(0).F32(-1);
        b.Link(uiMesh).F32(0).F32(1).F32(0).F32(0);
    }
    return b.U32(0).U32(0).Link(0).F32(0).F32(0);  // forces, colliders, colour data, ramps
}

// A manager record naming keyframe files: (sequence name, file name) each at index 0.
RecordBuilder& Manager(RecordBuilder& b, uint32_t uiId, uint32_t uiTarget,
                       std::initializer_list<std::pair<const char*, const char*>> kFiles) {
    b.Record("NiKeyframeManager", uiId);
    ControllerPart(b, 0, uiTarget);
    b.U32(static_cast<uint32_t>(kFiles.size()));
    for (const auto& kFile : kFiles) b.Str(kFile.first).U8(1).Str(kFile.second).U32(0);
    return b;
}

// A scene file whose root holds a manager that names the given keyframe files.
std::vector<uint8_t> SceneNaming(std::initializer_list<std::pair<const char*, const char*>> kFiles) {
    RecordBuilder b;
    b.Header().TopLevel();
    Node(b, 1, "root", 2, {});
    Manager(b, 2, 1, kFiles);
    b.End();
    return b.Bytes();
}

// An inverse-kinematics joint record: no limits, soft limits or springs, rotation about Z,
// rest pose at the origin, no parent joint.
RecordBuilder& Joint(RecordBuilder& b, uint32_t uiId, uint32_t uiNext, uint32_t uiTarget,
                     uint32_t uiMaster, uint32_t uiGoal) {
    b.Record("NiIKController", uiId);
    ControllerPart(b, uiNext, uiTarget).U8(0);
    for (int i = 0; i < 6; ++i) b.F32(-1).F32(1).F32(0).F32(1).F32(0);
    b.U32(0).U8(1u << 5).U8(0).U8(0).U8(0).F32(0).F32(0).F32(0);
    for (int i = 0; i < 9; ++i) b.F32(i % 4 == 0 ? 1.0f : 0.0f);
    return b.Link(uiMaster).Link(uiGoal).Link(0);
}

// A master record: one goal (or none), a solver, a root joint (also the chain, when given).
RecordBuilder& Master(RecordBuilder& b, uint32_t uiId, uint32_t uiGoal, uint32_t uiSolver,
                      uint32_t uiRoot) {
    b.Record("NiIKMaster", uiId).F32(0.1f).F32(0.1f).U32(uiGoal ? 1 : 0);
    if (uiGoal) b.Link(uiGoal);
    b.Link(uiSolver).Link(uiRoot).U32(uiRoot ? 1 : 0);
    if (uiRoot) b.Link(uiRoot);
    return b.U32(0);
}

// A goal record: the position on every axis, no offsets, towards the given object.
RecordBuilder& Goal(RecordBuilder& b, uint32_t uiId, uint32_t uiObject) {
    b.Record("NiIKGoal", uiId).U32(7).F32(1).F32(1).F32(0).F32(0).F32(0);
    for (int i = 0; i < 9; ++i) b.F32(i % 4 == 0 ? 1.0f : 0.0f);
    return b.F32(0).F32(0).F32(0).Link(uiObject);
}

// Files served from memory while a test runs, with the debug output captured.
class LoadedLinksTest : public ::testing::Test {
protected:
    static std::map<std::string, std::vector<uint8_t>>& Files() {
        static std::map<std::string, std::vector<uint8_t>> s_kFiles;
        return s_kFiles;
    }
    static bool Serve(const char* pcName, const uint8_t*& rpucData, std::size_t& ruiBytes) {
        auto kIter = Files().find(pcName);
        if (kIter == Files().end()) return false;
        rpucData = kIter->second.data();
        ruiBytes = kIter->second.size();
        return true;
    }
    void SetUp() override {
        NiRegisterAllEngineClasses();
        Files().clear();
        m_pfnOldSource = NiStream::SetFileSource(&Serve);
        m_kOldSink = KartSetDebugOutputSink([this](const char* pcText) { m_kDebug += pcText; });
    }
    void TearDown() override {
        NiStream::SetFileSource(m_pfnOldSource);
        KartSetDebugOutputSink(m_kOldSink);
        Files().clear();
    }

    // Updates the tree at a few times, copies it and compares the copy with it (copies
    // are unnamed, so they differ from a named tree), then writes it and reads it back:
    // what is read back equals what loaded.
    static void UseTree(NiNode* pkRoot) {
        for (float fTime : {0.0f, 0.5f, 1.0f, 3.0f}) pkRoot->UpdateSubtree(fTime);
        NiRef<NiNode> spCopy = NiCastTo<NiNode>(pkRoot->MakeCopy());
        ASSERT_NE(spCopy, nullptr);
        EXPECT_EQ(spCopy->GetChildCount(), pkRoot->GetChildCount());
        EXPECT_EQ(spCopy->IsEqualTo(pkRoot), pkRoot->IsEqualTo(spCopy));
        spCopy->UpdateSubtree(2.0f);

        NiStream kOut;
        kOut.AddTopLevelObject(pkRoot);
        std::vector<uint8_t> kBytes;
        ASSERT_TRUE(kOut.SaveToMemory(kBytes));
        NiStream kIn;
        ASSERT_TRUE(kIn.LoadFromMemory(kBytes.data(), kBytes.size())) << NiStreamErrorText;
        ASSERT_EQ(kIn.GetTopLevelCount(), 1u);
        EXPECT_TRUE(kIn.TopLevelObject(0)->IsEqualTo(pkRoot));
    }

    NiStream::FileSource m_pfnOldSource = nullptr;
    KartDebugSink m_kOldSink;
    std::string m_kDebug;
};

TEST_F(LoadedLinksTest, ControllerTargetThatDoesNotHoldTheControllerIsDropped) {
    // The root holds a keyframe controller whose target is a node that nothing holds.
    RecordBuilder b;
    b.Header().TopLevel();
    Node(b, 1, "root", 2, {});
    b.Record("NiKeyframeController", 2);
    ControllerPart(b, 0, 3).Link(4);
    Node(b, 3, "stray", 0, {});
    b.Record("NiKeyframeData", 4).U32(0).U32(0).U32(0);
    b.End();

    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    NiRef<NiNode> spRoot = NiCastTo<NiNode>(kStream.TopLevelObject(0));
    ASSERT_NE(spRoot, nullptr);
    auto* pkController = NiCastTo<NiKeyframeController>(spRoot->FirstController());
    ASSERT_NE(pkController, nullptr);
    EXPECT_EQ(pkController->GetTarget(), nullptr);
    EXPECT_NE(m_kDebug.find("target link dropped"), std::string::npos) << m_kDebug;
    UseTree(spRoot);

    // A target that holds the controller keeps it.
    RecordBuilder kGood;
    kGood.Header().TopLevel();
    Node(kGood, 1, "root", 2, {});
    kGood.Record("NiKeyframeController", 2);
    ControllerPart(kGood, 0, 1).Link(0);
    kGood.End();
    NiStream kGoodStream;
    ASSERT_TRUE(kGoodStream.LoadFromMemory(kGood.Data(), kGood.Size())) << NiStreamErrorText;
    NiObjectNET* pkRoot = NiCastTo<NiObjectNET>(kGoodStream.TopLevelObject(0));
    ASSERT_NE(pkRoot, nullptr);
    EXPECT_EQ(pkRoot->FirstController()->GetTarget(), pkRoot);
}

TEST_F(LoadedLinksTest, KeyframeFileWhoseControllerNamesAStrayTargetLoadsSafely) {
    // The keyframe file: a helper holding one controller (named "arm") whose target is a
    // node that nothing holds.
    RecordBuilder kf;
    kf.Header().TopLevel().Record("NiSequenceStreamHelper", 1);
    NetPart(kf, "helper", 2, 3);
    kf.Record("NiStringExtraData", 2).Link(0).U32(0).Str("arm");
    kf.Record("NiKeyframeController", 3);
    ControllerPart(kf, 0, 4).Link(0);
    Node(kf, 4, "stray", 0, {});
    kf.End();
    Files()["walk.kf"] = kf.Bytes();
    Files()["scene.nif"] = SceneNaming({{"walk", "walk.kf"}});

    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFile("scene.nif")) << NiStreamErrorText;
    NiRef<NiNode> spRoot = NiCastTo<NiNode>(kStream.TopLevelObject(0));
    ASSERT_NE(spRoot, nullptr);
    auto* pkManager = NiCastTo<NiKeyframeManager>(spRoot->FirstController());
    ASSERT_NE(pkManager, nullptr);
    NiKeyframeSequence* pkWalk = pkManager->FindSequence("walk");
    ASSERT_NE(pkWalk, nullptr);
    ASSERT_EQ(pkWalk->GetNumObjects(), 1u);
    NiKeyframeController* pkController = pkWalk->GetController(0);
    ASSERT_NE(pkController, nullptr);
    EXPECT_EQ(pkController->GetTarget(), nullptr);

    // Nothing in the tree is named "arm": activation finds no object and changes nothing.
    EXPECT_FALSE(pkManager->ActivateSequence(pkWalk));
    UseTree(spRoot);
}

TEST_F(LoadedLinksTest, LookAtObjectOutsideTheTreeIsHeld) {
    // root -> eye (looks at "ball", which nothing but the controller holds).
    RecordBuilder b;
    b.Header().TopLevel();
    Node(b, 1, "root", 0, {2});
    Node(b, 2, "eye", 3, {});
    b.Record("NiLookAtController", 3);
    ControllerPart(b, 0, 2).Link(4);
    Node(b, 4, "ball", 0, {}, 5.0f);
    b.End();

    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    NiRef<NiNode> spRoot = NiCastTo<NiNode>(kStream.TopLevelObject(0));
    ASSERT_NE(spRoot, nullptr);
    NiAVObject* pkEye = spRoot->GetChildAt(0);
    ASSERT_NE(pkEye, nullptr);
    auto* pkLookAt = NiCastTo<NiLookAtController>(pkEye->FirstController());
    ASSERT_NE(pkLookAt, nullptr);
    NiAVObject* pkBall = pkLookAt->GetLookAt();
    ASSERT_NE(pkBall, nullptr);
    EXPECT_STREQ(pkBall->GetNameText(), "ball");
    pkBall->UpdateSubtree(0.0f);
    UseTree(spRoot);
    // The eye turned: its rotation is no longer the identity.
    EXPECT_FALSE(pkEye->m_localRotate == NiMat3::Identity);

    // The ball goes with the file's writer too: the copy written and read back still
    // looks at a ball.
    NiStream kOut;
    kOut.AddTopLevelObject(spRoot);
    std::vector<uint8_t> kBytes;
    ASSERT_TRUE(kOut.SaveToMemory(kBytes));
    NiStream kAgain;
    ASSERT_TRUE(kAgain.LoadFromMemory(kBytes.data(), kBytes.size())) << NiStreamErrorText;
    auto* pkRoot2 = NiCastTo<NiNode>(kAgain.TopLevelObject(0));
    ASSERT_NE(pkRoot2, nullptr);
    auto* pkLookAt2 = NiCastTo<NiLookAtController>(pkRoot2->GetChildAt(0)->FirstController());
    ASSERT_NE(pkLookAt2, nullptr);
    ASSERT_NE(pkLookAt2->GetLookAt(), nullptr);
    EXPECT_STREQ(pkLookAt2->GetLookAt()->GetNameText(), "ball");
}

TEST_F(LoadedLinksTest, LinksThatWouldHoldWhatHoldsThemAreDropped) {
    // The eye looks at the root that holds it; a manager's inline sequence names a
    // controller whose chain leads to the manager. Both would be reference loops.
    RecordBuilder b;
    b.Header().TopLevel();
    Node(b, 1, "root", 5, {2});
    Node(b, 2, "eye", 3, {});
    b.Record("NiLookAtController", 3);
    ControllerPart(b, 0, 2).Link(1);
    b.Record("NiKeyframeController", 4);
    ControllerPart(b, 5, 0).Link(0);
    b.Record("NiKeyframeManager", 5);
    ControllerPart(b, 0, 1);
    b.U32(1).Str("idle").U8(0).U32(0).Link(0).U32(1).Str("eye").Link(4);
    b.End();

    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    NiRef<NiNode> spRoot = NiCastTo<NiNode>(kStream.TopLevelObject(0));
    ASSERT_NE(spRoot, nullptr);
    auto* pkLookAt = NiCastTo<NiLookAtController>(spRoot->GetChildAt(0)->FirstController());
    ASSERT_NE(pkLookAt, nullptr);
    EXPECT_EQ(pkLookAt->GetLookAt(), nullptr);
    EXPECT_NE(m_kDebug.find("look-at link dropped"), std::string::npos) << m_kDebug;
    auto* pkManager = NiCastTo<NiKeyframeManager>(spRoot->FirstController());
    ASSERT_NE(pkManager, nullptr);
    NiKeyframeSequence* pkIdle = pkManager->FindSequence("idle");
    ASSERT_NE(pkIdle, nullptr);
    ASSERT_EQ(pkIdle->GetNumObjects(), 1u);
    EXPECT_EQ(pkIdle->GetController(0), nullptr);
    EXPECT_NE(m_kDebug.find("controller holds the manager"), std::string::npos) << m_kDebug;
    UseTree(spRoot);
    // Releasing the root frees everything (the leak checker sees any loop left behind).
}

TEST_F(LoadedLinksTest, ParticleMeshesThatHoldTheirControllerAreDropped) {
    // A particle system held by a node's controller list whose mesh is that node, or a node
    // above it: the controller would hold what holds it, whatever its target is (none, or a
    // node whose list does not hold it, so that the link is dropped).
    struct Case {
        const char* pcName;
        std::function<void(RecordBuilder&)> kRecords;
        bool bTemplateKept;
    };
    const Case aCases[] = {
        {"template mesh: the owner, no target",
         [](RecordBuilder& b) {
             Node(b, 1, "root", 2, {});
             ParticleSystem(b, 2, 0, 1);
         },
         false},
        {"template mesh: the owner, the target a child that does not hold the controller",
         [](RecordBuilder& b) {
             Node(b, 1, "root", 2, {3});
             ParticleSystem(b, 2, 3, 1);
             Node(b, 3, "leaf", 0, {});
         },
         false},
        {"generation mesh: the owner",
         [](RecordBuilder& b) {
             Node(b, 1, "root", 2, {3});
             ParticleSystem(b, 2, 0, 3, {1});
             Node(b, 3, "spark", 0, {});
         },
         true},
        {"stored record's mesh: the node above the owner",
         [](RecordBuilder& b) {
             Node(b, 1, "root", 0, {2});
             Node(b, 2, "emitter", 3, {});
             ParticleSystem(b, 3, 0, 0, {}, {1});
         },
         false},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pcName);
        m_kDebug.clear();
        RecordBuilder b;
        b.Header().TopLevel();
        c.kRecords(b);
        b.End();
        NiRef<NiNode> spRoot;
        {
            NiStream kStream;
            ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
            spRoot = NiCastTo<NiNode>(kStream.TopLevelObject(0));
        }
        ASSERT_NE(spRoot, nullptr);
        NiObjectNET* pkOwner =
            spRoot->FirstController() ? static_cast<NiObjectNET*>(spRoot) : spRoot->GetChildAt(0);
        ASSERT_NE(pkOwner, nullptr);
        auto* pkSystem = NiCastTo<NiParticleSystemController>(pkOwner->FirstController());
        ASSERT_NE(pkSystem, nullptr);
        EXPECT_EQ(pkSystem->GetTemplateMesh() != nullptr, c.bTemplateKept);
        EXPECT_EQ(pkSystem->GetGenerationMesh(0), nullptr);
        for (const NiParticleRecord& kRecord : pkSystem->GetStoredRecords()) {
            EXPECT_EQ(kRecord.m_spMesh, nullptr);
        }
        EXPECT_NE(m_kDebug.find("mesh link dropped"), std::string::npos) << m_kDebug;
        // Nothing but this reference holds the root: with the loop it would never be freed.
        EXPECT_EQ(spRoot->GetRefCount(), 1);
        UseTree(spRoot);
    }

    // The first loop in a file without a top-level object: nothing of it is handed out, so
    // only the leak checker can see it left behind.
    RecordBuilder kLoose;
    kLoose.Header();
    Node(kLoose, 1, "", 2, {});
    ParticleSystem(kLoose, 2, 0, 1);
    kLoose.End();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(kLoose.Data(), kLoose.Size())) << NiStreamErrorText;
    EXPECT_EQ(kStream.GetTopLevelCount(), 0u);
}

TEST_F(LoadedLinksTest, KeyframeFileReferencesBackIntoLoadingFilesAreRefused) {
    struct Case {
        const char* pcName;
        std::map<std::string, std::vector<uint8_t>> kFiles;
        const char* pcMessage;
    };
    std::map<std::string, std::vector<uint8_t>> kChain;
    for (int i = 0; i < 12; ++i) {
        std::string kNext = "chain" + std::to_string(i + 1) + ".nif";
        kChain["chain" + std::to_string(i) + ".nif"] = SceneNaming({{"next", kNext.c_str()}});
    }
    const Case aCases[] = {
        {"a file that names itself", {{"a.nif", SceneNaming({{"self", "a.nif"}})}},
         "a.nif is being loaded already"},
        {"two files that name each other",
         {{"a.nif", SceneNaming({{"other", "b.nif"}})},
          {"b.nif", SceneNaming({{"back", "a.nif"}})}},
         "a.nif is being loaded already"},
        {"a chain deeper than the cap", kChain, "nested too deep"},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pcName);
        Files() = c.kFiles;
        m_kDebug.clear();
        const char* pcFirst = c.kFiles.count("a.nif") ? "a.nif" : "chain0.nif";
        NiStream kStream;
        // The outer file loads; the reference that leads back is dropped with a message.
        ASSERT_TRUE(kStream.LoadFile(pcFirst)) << NiStreamErrorText;
        EXPECT_NE(m_kDebug.find(c.pcMessage), std::string::npos) << m_kDebug;
        NiRef<NiNode> spRoot = NiCastTo<NiNode>(kStream.TopLevelObject(0));
        ASSERT_NE(spRoot, nullptr);
        UseTree(spRoot);
    }
}

TEST_F(LoadedLinksTest, PlainLinksKeepOnlyWhatTheResultHoldsOnceEveryLinkIsInPlace) {
    // root (joint 2, then the chain's tail) ─ target (blender 7)
    // The joint's master 4 names its root joint and chain, goal 5 and the blender name one
    // object, and a second, top-level solver 8 names a master. Each case points one of
    // these plain links at an object that goes when the load ends (or at one that a later
    // link step takes hold of); what loads is then solved, compared, copied and written.
    struct Case {
        const char* pcName;
        uint32_t uiObject, uiRoot, uiSolverMaster, uiTail;
        std::function<void(RecordBuilder&)> kExtra;
        const char* pcObjectKept;  // the name of the object kept, or null
        bool bRootKept, bSolverMasterKept;
    };
    const Case aCases[] = {
        {"every link within the tree", 3, 2, 4, 0, [](RecordBuilder&) {}, "target", true, true},
        {"the object a loose node's child", 21, 2, 4, 0,
         [](RecordBuilder& b) {
             Node(b, 20, "loose", 0, {21});
             Node(b, 21, "stray", 0, {});
         },
         nullptr, true, true},
        {"the object a particle mesh whose link a later step drops", 23, 2, 4, 22,
         [](RecordBuilder& b) {
             ParticleSystem(b, 22, 1, 23);
             Node(b, 23, "mesh", 24, {});
             b.Record("NiKeyframeController", 24);
             ControllerPart(b, 22, 23).Link(0);
         },
         nullptr, true, true},
        {"the object a ball that a later step's look-at link holds", 26, 2, 4, 25,
         [](RecordBuilder& b) {
             b.Record("NiLookAtController", 25);
             ControllerPart(b, 0, 1).Link(26);
             Node(b, 26, "ball", 0, {}, 5.0f);
         },
         "ball", true, true},
        {"the root joint held by a loose controller's chain", 3, 28, 4, 0,
         [](RecordBuilder& b) {
             b.Record("NiKeyframeController", 27);
             ControllerPart(b, 28, 0).Link(0);
             Joint(b, 28, 0, 0, 0, 0);
         },
         "target", false, true},
        {"the solver's master held by a loose joint", 3, 2, 30, 0,
         [](RecordBuilder& b) {
             Master(b, 30, 0, 0, 0);
             Joint(b, 31, 0, 0, 30, 0);
         },
         "target", true, false},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pcName);
        RecordBuilder b;
        b.Header().TopLevel();
        Node(b, 1, "root", 2, {3});
        Joint(b, 2, c.uiTail, 1, 4, 5);
        Node(b, 3, "target", 7, {}, 2.0f);
        Master(b, 4, 5, 6, c.uiRoot);
        Goal(b, 5, c.uiObject);
        b.Record("NiIKCCDSolver", 6).U32(20).U8(0).Link(4);
        b.Record("NiAnimBlender", 7);
        ControllerPart(b, 0, 3).Link(0).U32(1).Link(c.uiObject).Link(0).U32(0);
        b.TopLevel().Record("NiIKCCDSolver", 8).U32(20).U8(0).Link(c.uiSolverMaster);
        c.kExtra(b);
        b.End();

        NiRef<NiNode> spRoot;
        NiRef<NiIKSolver> spSolver;
        {
            NiStream kStream;
            ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
            ASSERT_EQ(kStream.GetTopLevelCount(), 2u);
            spRoot = NiCastTo<NiNode>(kStream.TopLevelObject(0));
            spSolver = NiCastTo<NiIKSolver>(kStream.TopLevelObject(1));
        }
        ASSERT_NE(spRoot, nullptr);
        ASSERT_NE(spSolver, nullptr);
        auto* pkJoint = NiCastTo<NiIKController>(spRoot->FirstController());
        ASSERT_NE(pkJoint, nullptr);
        NiIKMaster* pkMaster = pkJoint->GetMaster();
        ASSERT_NE(pkMaster, nullptr);
        ASSERT_NE(pkJoint->GetGoal(), nullptr);
        auto* pkBlender = NiCastTo<NiAnimBlender>(spRoot->GetChildAt(0)->FirstController());
        ASSERT_NE(pkBlender, nullptr);

        for (NiObjectNET* pkObject : {static_cast<NiObjectNET*>(pkJoint->GetGoal()->GetGoalObject()),
                                      pkBlender->GetObjectAt(0)}) {
            if (c.pcObjectKept) {
                ASSERT_NE(pkObject, nullptr);
                EXPECT_STREQ(pkObject->GetNameText(), c.pcObjectKept);
            } else {
                EXPECT_EQ(pkObject, nullptr);
            }
        }
        EXPECT_EQ(pkMaster->GetRootController(), c.bRootKept ? pkJoint : nullptr);
        EXPECT_EQ(pkMaster->GetChain().size(), c.bRootKept ? 1u : 0u);
        EXPECT_EQ(spSolver->GetMaster(), c.bSolverMasterKept ? pkMaster : nullptr);

        EXPECT_TRUE(pkMaster->IsEqualTo(pkMaster));
        EXPECT_TRUE(pkBlender->IsEqualTo(pkBlender));
        spSolver->Solve(0.5f);
        UseTree(spRoot);
        NiStream kOut;
        kOut.AddTopLevelObject(spSolver);
        std::vector<uint8_t> kBytes;
        EXPECT_TRUE(kOut.SaveToMemory(kBytes));
    }
}

TEST_F(LoadedLinksTest, AFailedLoadDropsPlainLinksWithoutWalkingWhatItRead) {
    // A goal names the root of a chain of nodes far deeper than a load accepts, written
    // deepest first, so that only the root's last link step finds the depth. The load
    // fails and the goal's link is dropped; a walk down the chain would overflow the stack.
    constexpr uint32_t DEPTH = 100000;
    RecordBuilder b;
    b.Header().TopLevel();
    Goal(b, DEPTH + 1, 1);
    for (uint32_t uiId = DEPTH; uiId >= 1; --uiId) {
        if (uiId == 1) b.TopLevel();
        if (uiId < DEPTH) Node(b, uiId, "", 0, {uiId + 1});
        else Node(b, uiId, "", 0, {});
    }
    b.End();
    NiStream kStream;
    EXPECT_FALSE(kStream.LoadFromMemory(b.Data(), b.Size()));
    EXPECT_EQ(NiStreamErrorCode, NI_STREAM_BAD_VALUE);
    auto* pkGoal = NiCastTo<NiIKGoal>(kStream.TopLevelObject(0));
    ASSERT_NE(pkGoal, nullptr);
    EXPECT_EQ(pkGoal->GetGoalObject(), nullptr);
}

}  // namespace
