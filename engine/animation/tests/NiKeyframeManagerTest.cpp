// Keyframe manager and KF sequences: KF files written with the engine's writer, activation
// on a small skeleton and deactivation, failures that leave the model as it was, the
// sequence map, blend pairs, and the manager's own record with file and inline sequences.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/animation/NiKeyframeManager.h"
#include "engine/animation/NiSequenceStreamHelper.h"
#include "engine/animation/tests/ControllerTestSupport.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStringExtraData.h"

namespace {

using Key = NiAnimationKey;

// A keyframe controller that moves its object from the origin to kTo over one second.
NiKeyframeController* MoveTo(const NiVec3& kTo) {
    auto* pkController = new NiKeyframeController;
    pkController->SetPositionKeys(LinearPositions({{0.0f, {0, 0, 0}}, {1.0f, kTo}}), 2,
                                  Key::KEY_LINEAR, true);
    return pkController;
}

// One animated object of a KF file: its name record (none: a record of another kind
// stands in its place) and its controller (none: a controller without keyframe data).
struct Track {
    const char* pcName;
    NiVec3 kTo;
    bool bKeyframe = true;
};

class NiKeyframeManagerTest : public AnimationTest {
protected:
    void SetUp() override {
        AnimationTest::SetUp();
        char acDir[] = "/tmp/niKfXXXXXX";
        ASSERT_NE(mkdtemp(acDir), nullptr);
        m_kDir = acDir;
        // Bip01 { Pelvis { Spine }, Thigh }: depth-first order Bip01, Pelvis, Spine, Thigh.
        m_spRoot = MakeNode("Bip01");
        NiNode* pkPelvis = MakeNode("Pelvis");
        pkPelvis->InsertChild(MakeNode("Spine"));
        m_spRoot->InsertChild(pkPelvis);
        m_spRoot->InsertChild(MakeNode("Thigh"));
    }
    void TearDown() override { std::filesystem::remove_all(m_kDir); }

    static NiNode* MakeNode(const char* pcName) {
        auto* pkNode = new NiNode;
        pkNode->AssignName(pcName);
        return pkNode;
    }
    NiAVObject* Bone(const char* pcName) { return m_spRoot->FindObjectNamed(pcName); }

    // Writes a KF file: the helper's extra data in order (text keys first when asked, then
    // one name per track) and its controllers in the same order, plus surplus controllers.
    std::string WriteKf(const char* pcFile, const std::vector<Track>& kTracks,
                        bool bTextKeys = true, uint32_t uiSurplus = 0) {
        NiRef<NiSequenceStreamHelper> spHelper = new NiSequenceStreamHelper;
        // Both lists push at their head: add from the last to the first.
        for (uint32_t i = 0; i < uiSurplus; ++i) MoveTo({9, 9, 9})->AttachToTarget(spHelper);
        for (auto it = kTracks.rbegin(); it != kTracks.rend(); ++it) {
            if (it->pcName) spHelper->AddExtraData(new NiStringExtraData(it->pcName));
            else spHelper->AddExtraData(new NiTextKeyExtraData);
            NiKeyframeController* pkController = MoveTo(it->kTo);
            if (!it->bKeyframe) pkController->SetKeyframeData(nullptr);
            pkController->AttachToTarget(spHelper);
        }
        if (bTextKeys) {
            auto* pkTextKeys = new NiTextKeyExtraData;
            pkTextKeys->ReplaceKeys(new NiTextKey[2]{{0.0f, "start"}, {1.0f, "end"}}, 2);
            spHelper->AddExtraData(pkTextKeys);
        }
        const std::string kPath = m_kDir + "/" + pcFile;
        NiStream kStream;
        kStream.AddTopLevelObject(spHelper);
        EXPECT_TRUE(kStream.SaveFile(kPath.c_str())) << NiStreamErrorText;
        return kPath;
    }

    // Every controller of every object of the skeleton, per object.
    std::vector<std::vector<NiTimeController*>> ControllerLists() {
        std::vector<std::vector<NiTimeController*>> kLists;
        for (const char* pcName : {"Bip01", "Pelvis", "Spine", "Thigh"}) {
            kLists.emplace_back();
            for (NiTimeController* p = Bone(pcName)->FirstController(); p; p = p->GetNext()) {
                kLists.back().push_back(p);
            }
        }
        return kLists;
    }

    std::string m_kDir;
    NiRef<NiNode> m_spRoot;
};

TEST_F(NiKeyframeManagerTest, AKfSequenceAnimatesTheSkeletonWhileActive) {
    const std::string kPath =
        WriteKf("walk.kf", {{"Bip01", {1, 0, 0}}, {"Spine", {0, 2, 0}}, {"Thigh", {0, 0, 3}}});
    NiRef<NiKeyframeManager> spManager = new NiKeyframeManager(m_spRoot);
    EXPECT_EQ(m_spRoot->FirstController(), spManager);
    spManager->AddSequence(kPath.c_str(), "walk", 0);
    NiKeyframeSequence* pkWalk = spManager->FindSequence("walk");
    ASSERT_TRUE(pkWalk);
    EXPECT_EQ(spManager->FindSequence("Walk"), nullptr);  // case matters
    EXPECT_STREQ(pkWalk->GetFileName(), kPath.c_str());
    ASSERT_EQ(pkWalk->GetNumObjects(), 3u);
    EXPECT_STREQ(pkWalk->GetObjectName(1), "Spine");
    ASSERT_TRUE(pkWalk->GetTextKeys());
    EXPECT_EQ(pkWalk->GetTextKeys()->GetNumKeys(), 2u);
    EXPECT_EQ(pkWalk->GetState(), NiKeyframeSequence::INACTIVE);

    ASSERT_TRUE(spManager->ActivateSequence(pkWalk));
    EXPECT_EQ(pkWalk->GetState(), NiKeyframeSequence::ACTIVE);
    for (uint32_t i = 0; i < 3; ++i) {
        NiKeyframeController* pkController = pkWalk->GetController(i);
        EXPECT_EQ(pkController->GetTarget(), Bone(pkWalk->GetObjectName(i)));
        EXPECT_FALSE(pkController->IsActive());  // resting between the manager's updates
    }
    // The target's own controller sits right behind the manager.
    EXPECT_EQ(spManager->GetNext(), pkWalk->GetController(0));
    EXPECT_EQ(m_spRoot->FirstController(), spManager);

    m_spRoot->UpdateSubtree(0.5f);
    EXPECT_TRUE(NearVec(Bone("Bip01")->m_localTranslate, {0.5f, 0, 0}));
    EXPECT_TRUE(NearVec(Bone("Spine")->m_localTranslate, {0, 1, 0}));
    EXPECT_TRUE(NearVec(Bone("Thigh")->m_localTranslate, {0, 0, 1.5f}));
    EXPECT_TRUE(NearVec(Bone("Thigh")->m_worldTranslate, {0.5f, 0, 1.5f}));
    EXPECT_TRUE(NearVec(Bone("Pelvis")->m_localTranslate, {0, 0, 0}));

    ASSERT_TRUE(spManager->DeactivateSequence(pkWalk));
    EXPECT_EQ(pkWalk->GetState(), NiKeyframeSequence::INACTIVE);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(pkWalk->GetController(i)->GetTarget(), nullptr);
    EXPECT_EQ(spManager->GetNext(), nullptr);
    for (const auto& kList : ControllerLists()) EXPECT_LE(kList.size(), 1u);
    m_spRoot->UpdateSubtree(1.0f);
    EXPECT_TRUE(NearVec(Bone("Spine")->m_localTranslate, {0, 1, 0}));

    // And again: a sequence can be switched on and off repeatedly.
    ASSERT_TRUE(spManager->ActivateSequence(pkWalk));
    m_spRoot->UpdateSubtree(1.0f);
    EXPECT_TRUE(NearVec(Bone("Spine")->m_localTranslate, {0, 2, 0}));
    EXPECT_TRUE(spManager->DeactivateSequence(pkWalk));
}

TEST_F(NiKeyframeManagerTest, AFailingActivationLeavesTheModelAsItWas) {
    NiRef<NiKeyframeManager> spManager = new NiKeyframeManager(m_spRoot);
    struct Case {
        const char* pcFile;
        std::vector<Track> kTracks;
    };
    const Case aCases[] = {
        // Thigh comes after Spine in the skeleton: Thigh attaches, Spine is never found.
        {"order.kf", {{"Thigh", {1, 1, 1}}, {"Spine", {1, 1, 1}}}},
        {"missing.kf", {{"Pelvis", {1, 1, 1}}, {"Spine", {1, 1, 1}}, {"Tail", {1, 1, 1}}}},
    };
    const auto kBefore = ControllerLists();
    for (const Case& c : aCases) {
        spManager->AddSequence(WriteKf(c.pcFile, c.kTracks).c_str(), c.pcFile, 0);
        NiKeyframeSequence* pkSequence = spManager->FindSequence(c.pcFile);
        ASSERT_TRUE(pkSequence) << c.pcFile;
        EXPECT_FALSE(spManager->ActivateSequence(pkSequence)) << c.pcFile;
        EXPECT_EQ(pkSequence->GetState(), NiKeyframeSequence::INACTIVE);
        EXPECT_EQ(ControllerLists(), kBefore) << c.pcFile;
        for (uint32_t i = 0; i < pkSequence->GetNumObjects(); ++i) {
            EXPECT_EQ(pkSequence->GetController(i)->GetTarget(), nullptr) << c.pcFile;
        }
        m_spRoot->UpdateSubtree(0.5f);
        EXPECT_TRUE(NearVec(Bone("Pelvis")->m_localTranslate, {0, 0, 0})) << c.pcFile;
    }
}

TEST_F(NiKeyframeManagerTest, AFailingDeactivationPutsBackWhatItTookOff) {
    NiRef<NiKeyframeManager> spManager = new NiKeyframeManager(m_spRoot);
    spManager->AddSequence(WriteKf("a.kf", {{"Pelvis", {1, 0, 0}}, {"Thigh", {0, 1, 0}}}).c_str(),
                           "a", 0);
    NiKeyframeSequence* pkSequence = spManager->FindSequence("a");
    ASSERT_TRUE(spManager->ActivateSequence(pkSequence));
    // Pelvis leaves the skeleton: Thigh's controller comes off, Pelvis is not found.
    NiRef<NiAVObject> spPelvis = m_spRoot->RemoveChild(Bone("Pelvis"));
    EXPECT_FALSE(spManager->DeactivateSequence(pkSequence));
    EXPECT_EQ(pkSequence->GetState(), NiKeyframeSequence::ACTIVE);
    EXPECT_EQ(pkSequence->GetController(1)->GetTarget(), Bone("Thigh"));
    EXPECT_TRUE(Bone("Thigh")->HoldsController(pkSequence->GetController(1)));
}

TEST_F(NiKeyframeManagerTest, KfLayoutsWithoutTextKeysWithSurplusOrOddEntries) {
    NiRef<NiKeyframeManager> spManager = new NiKeyframeManager(m_spRoot);
    // No text keys, two surplus controllers, an entry without keyframe data.
    spManager->AddSequence(WriteKf("odd.kf", {{"Pelvis", {1, 0, 0}}, {"Thigh", {0, 1, 0}, false}},
                                   false, 2)
                               .c_str(),
                           "odd", 0);
    NiKeyframeSequence* pkOdd = spManager->FindSequence("odd");
    ASSERT_TRUE(pkOdd);
    EXPECT_FALSE(pkOdd->GetTextKeys());
    EXPECT_EQ(pkOdd->GetNumObjects(), 2u);
    ASSERT_TRUE(spManager->ActivateSequence(pkOdd));
    // The entry without data is passed over at each update.
    Bone("Thigh")->m_localTranslate = NiVec3(5, 5, 5);
    m_spRoot->UpdateSubtree(1.0f);
    EXPECT_TRUE(NearVec(Bone("Pelvis")->m_localTranslate, {1, 0, 0}));
    EXPECT_TRUE(NearVec(Bone("Thigh")->m_localTranslate, {5, 5, 5}));

    // A record of another kind in the name list is passed over with its controller.
    spManager->AddSequence(
        WriteKf("gap.kf", {{"Spine", {0, 0, 1}}, {nullptr, {7, 7, 7}}, {"Thigh", {0, 0, 2}}})
            .c_str(),
        "gap", 0);
    NiKeyframeSequence* pkGap = spManager->FindSequence("gap");
    ASSERT_TRUE(pkGap);
    ASSERT_EQ(pkGap->GetNumObjects(), 2u);
    EXPECT_STREQ(pkGap->GetObjectName(1), "Thigh");
    EXPECT_TRUE(NearVec(pkGap->GetController(1)->GetKeyframeData()->GetPosKeys()[1]->m_kValue,
                        {0, 0, 2}));

    // Files that cannot be used add nothing: missing, not a KF, or an index beyond it.
    const uint32_t uiCount = spManager->GetSequenceCount();
    spManager->AddSequence((m_kDir + "/none.kf").c_str(), "none", 0);
    spManager->AddSequence(WriteKf("index.kf", {{"Spine", {0, 0, 1}}}).c_str(), "index", 1);
    {
        NiStream kStream;
        NiRef<NiNode> spNode = new NiNode;
        kStream.AddTopLevelObject(spNode);
        ASSERT_TRUE(kStream.SaveFile((m_kDir + "/node.nif").c_str()));
    }
    spManager->AddSequence((m_kDir + "/node.nif").c_str(), "node", 0);
    EXPECT_EQ(spManager->GetSequenceCount(), uiCount);
    EXPECT_EQ(spManager->FindSequence("none"), nullptr);

    // A sequence with no names switches on and off trivially.
    spManager->FileSequence(std::make_unique<NiKeyframeSequence>("empty"));
    EXPECT_TRUE(spManager->ActivateSequence(spManager->FindSequence("empty")));
    EXPECT_TRUE(spManager->DeactivateSequence(spManager->FindSequence("empty")));
}

TEST_F(NiKeyframeManagerTest, TheMapDecidesReplacementAndDrivingOrder) {
    NiRef<NiKeyframeManager> spManager = new NiKeyframeManager(m_spRoot);
    const std::string kUp = WriteKf("up.kf", {{"Spine", {0, 0, 4}}});
    const std::string kSide = WriteKf("side.kf", {{"Spine", {4, 0, 0}}});
    // "b" lies in bucket 98 mod 37 = 24, "a" in 97 mod 37 = 23: "a" is driven first, so
    // "b" has the last word on a bone both animate, whatever the filing order.
    spManager->AddSequence(kUp.c_str(), "b", 0);
    spManager->AddSequence(kSide.c_str(), "a", 0);
    ASSERT_TRUE(spManager->ActivateSequence(spManager->FindSequence("a")));
    ASSERT_TRUE(spManager->ActivateSequence(spManager->FindSequence("b")));
    m_spRoot->UpdateSubtree(1.0f);
    EXPECT_TRUE(NearVec(Bone("Spine")->m_localTranslate, {0, 0, 4}));

    // Both come off together; an unknown name answers false and changes nothing.
    EXPECT_FALSE(spManager->DeactivateBlendPair("a", "c"));
    EXPECT_EQ(spManager->FindSequence("a")->GetState(), NiKeyframeSequence::ACTIVE);
    EXPECT_TRUE(spManager->DeactivateBlendPair("a", "b"));
    EXPECT_EQ(spManager->FindSequence("a")->GetState(), NiKeyframeSequence::INACTIVE);
    EXPECT_EQ(spManager->FindSequence("b")->GetState(), NiKeyframeSequence::INACTIVE);
    EXPECT_EQ(Bone("Spine")->FirstController(), nullptr);

    // A second sequence under a filed name replaces it; the old one's controllers leave
    // the skeleton with it.
    ASSERT_TRUE(spManager->ActivateSequence(spManager->FindSequence("a")));
    spManager->AddSequence(kUp.c_str(), "a", 0);
    EXPECT_EQ(spManager->GetSequenceCount(), 2u);
    EXPECT_STREQ(spManager->FindSequence("a")->GetFileName(), kUp.c_str());
    EXPECT_EQ(Bone("Spine")->FirstController(), nullptr);
}

TEST_F(NiKeyframeManagerTest, TheManagersRecordKeepsFileAndInlineSequences) {
    const std::string kPath = WriteKf("walk.kf", {{"Spine", {0, 2, 0}}});
    // File references are taken relative to the working folder.
    const std::filesystem::path kOldDir = std::filesystem::current_path();
    std::filesystem::current_path(m_kDir);
    struct Restore {
        std::filesystem::path kDir;
        ~Restore() { std::filesystem::current_path(kDir); }
    } kRestore{kOldDir};
    NiRef<NiKeyframeManager> spManager = new NiKeyframeManager(m_spRoot);
    spManager->AddSequence("walk.kf", "walk", 0);
    // An inline sequence made in code.
    auto spInline = std::make_unique<NiKeyframeSequence>("wave");
    spInline->SetReferenceValue(17);
    spInline->AddObject("Thigh", MoveTo({0, 0, 9}));
    spManager->FileSequence(std::move(spInline));

    auto kLoaded = RoundTrip({m_spRoot});
    ASSERT_EQ(kLoaded.size(), 1u);
    auto* pkRoot = NiCastTo<NiNode>(kLoaded[0].Get());
    ASSERT_TRUE(pkRoot);
    auto* pkManager = NiCastTo<NiKeyframeManager>(pkRoot->FirstController());
    ASSERT_TRUE(pkManager);
    EXPECT_EQ(pkManager->GetTarget(), pkRoot);
    EXPECT_TRUE(pkManager->IsEqualTo(spManager));
    NiKeyframeSequence* pkWave = pkManager->FindSequence("wave");
    ASSERT_TRUE(pkWave);
    EXPECT_EQ(pkWave->GetReferenceValue(), 17u);
    EXPECT_EQ(pkWave->GetFileName(), nullptr);
    ASSERT_TRUE(pkWave->GetController(0));
    EXPECT_EQ(pkWave->GetController(0)->GetKeyframeData()->GetNumPosKeys(), 2u);
    ASSERT_TRUE(pkManager->ActivateSequence(pkWave));
    pkRoot->UpdateSubtree(1.0f);
    EXPECT_TRUE(NearVec(pkRoot->FindObjectNamed("Thigh")->m_localTranslate, {0, 0, 9}));

    // References that reach outside the working folder are not followed on reading.
    for (const std::string& kOutside : {kPath, std::string("../") +
                                                   std::filesystem::path(m_kDir).filename().string() +
                                                   "/walk.kf"}) {
        NiRef<NiNode> spOther = MakeNode("Other");
        NiRef<NiKeyframeManager> spOutside = new NiKeyframeManager(spOther);
        spOutside->AddSequence(kOutside.c_str(), "outside", 0);
        ASSERT_TRUE(spOutside->FindSequence("outside")) << kOutside;
        auto kBack = RoundTrip({spOther});
        ASSERT_EQ(kBack.size(), 1u);
        auto* pkBack = NiCastTo<NiKeyframeManager>(NiCastTo<NiNode>(kBack[0].Get())->FirstController());
        ASSERT_TRUE(pkBack);
        EXPECT_EQ(pkBack->GetSequenceCount(), 0u) << kOutside;
    }

    // A file reference whose KF file has gone is dropped without an error.
    std::filesystem::remove(kPath);
    auto kAgain = RoundTrip({m_spRoot});
    ASSERT_EQ(kAgain.size(), 1u);
    auto* pkNext = NiCastTo<NiKeyframeManager>(NiCastTo<NiNode>(kAgain[0].Get())->FirstController());
    ASSERT_TRUE(pkNext);
    EXPECT_EQ(pkNext->FindSequence("walk"), nullptr);
    EXPECT_TRUE(pkNext->FindSequence("wave"));
    EXPECT_FALSE(pkNext->IsEqualTo(spManager));
    EXPECT_EQ(DebugText(spManager), TimeControllerLines(spManager));
}

TEST_F(NiKeyframeManagerTest, HostileManagerRecordsFailTheLoad) {
    auto Base = [](RecordBuilder& b) {
        b.Header().TopLevel().Record("NiKeyframeManager", 1);
        b.Link(0).U16(12).F32(1).F32(0).F32(0).F32(1).Link(0);
    };
    RecordBuilder kCount;
    Base(kCount);
    kCount.U32(0x7FFFFFFF).End();
    RecordBuilder kObjects;
    Base(kObjects);
    kObjects.U32(1).Str("x").U8(0).U32(0).Link(0).U32(0x20000000).End();
    RecordBuilder kWrongLink;  // a controller link naming the manager itself
    Base(kWrongLink);
    kWrongLink.U32(1).Str("x").U8(0).U32(0).Link(0).U32(1).Str("Bip01").Link(1).End();
    for (const RecordBuilder* pkBytes : {&kCount, &kObjects, &kWrongLink}) {
        NiStream kStream;
        EXPECT_FALSE(kStream.LoadFromMemory(pkBytes->Data(), pkBytes->Size()));
    }
    // An inline entry from built bytes: name, flag 0, reference value, text-key link,
    // one object with its name and controller link.
    RecordBuilder kInline;
    Base(kInline);
    kInline.U32(1).Str("idle").U8(0).U32(5).Link(0).U32(1).Str("Spine").Link(2);
    kInline.Record("NiKeyframeController", 2);
    kInline.Link(0).U16(12).F32(1).F32(0).F32(0).F32(1).Link(0).Link(0).End();
    {
        NiStream kStream;
        ASSERT_TRUE(kStream.LoadFromMemory(kInline.Data(), kInline.Size())) << NiStreamErrorText;
        auto* pkManager = NiCastTo<NiKeyframeManager>(kStream.TopLevelObject(0));
        ASSERT_TRUE(pkManager);
        NiKeyframeSequence* pkIdle = pkManager->FindSequence("idle");
        ASSERT_TRUE(pkIdle);
        EXPECT_EQ(pkIdle->GetReferenceValue(), 5u);
        ASSERT_EQ(pkIdle->GetNumObjects(), 1u);
        EXPECT_STREQ(pkIdle->GetObjectName(0), "Spine");
        EXPECT_TRUE(pkIdle->GetController(0));
    }

    RecordBuilder kEmpty;
    Base(kEmpty);
    kEmpty.U32(0).End();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(kEmpty.Data(), kEmpty.Size())) << NiStreamErrorText;
    auto* pkManager = NiCastTo<NiKeyframeManager>(kStream.TopLevelObject(0));
    ASSERT_TRUE(pkManager);
    EXPECT_EQ(pkManager->GetSequenceCount(), 0u);
}

}  // namespace
