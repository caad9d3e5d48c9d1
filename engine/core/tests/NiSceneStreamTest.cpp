// Scene-file records of AV objects, nodes, effects and lights: read from independently
// built bytes, written back and read again, and malformed input that must fail the load.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiSpotLight.h"
#include "engine/core/NiStream.h"
#include "engine/core/tests/RecordBuilder.h"

namespace {

class NiSceneStreamTest : public ::testing::Test {
protected:
    void SetUp() override { NiRegisterCoreClasses(); }
};

struct AVFields {
    const char* pcName = nullptr;
    uint16_t usFlags = 4;
    float afTranslate[3] = {0.0f, 0.0f, 0.0f};
    float fScale = 1.0f;
    float afVelocity[3] = {0.0f, 0.0f, 0.0f};
    std::vector<uint32_t> kProperties;
    uint32_t uiHasCollision = 0;
};

// The NiObjectNET and NiAVObject parts after the class name and link id.
void AVPart(RecordBuilder& b, const AVFields& f) {
    b.Str(f.pcName).Link(0).Link(0);
    b.U16(f.usFlags);
    for (float v : f.afTranslate) b.F32(v);
    const float afRotate[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (float v : afRotate) b.F32(v);
    b.F32(f.fScale);
    for (float v : f.afVelocity) b.F32(v);
    b.U32(static_cast<uint32_t>(f.kProperties.size()));
    for (uint32_t id : f.kProperties) b.Link(id);
    b.U32(f.uiHasCollision);
}

void NodePart(RecordBuilder& b, const std::vector<uint32_t>& kChildren,
              const std::vector<uint32_t>& kEffects) {
    b.U32(static_cast<uint32_t>(kChildren.size()));
    for (uint32_t id : kChildren) b.Link(id);
    b.U32(static_cast<uint32_t>(kEffects.size()));
    for (uint32_t id : kEffects) b.Link(id);
}

// root (1, alpha 2) -> [child node 3, empty, point light 4, spot light 5]; effects 5, 4.
RecordBuilder BuildScene() {
    RecordBuilder b;
    b.Header().TopLevel().Record("NiNode", 1);
    AVFields kRoot;
    kRoot.pcName = "root";
    kRoot.kProperties = {2};
    AVPart(b, kRoot);
    NodePart(b, {3, 0, 4, 5}, {5, 4});

    b.Record("NiAlphaProperty", 2).Str(nullptr).Link(0).Link(0).U16(0x00ED).U8(128);

    b.Record("NiNode", 3);
    AVFields kChild;
    kChild.pcName = "child";
    kChild.usFlags = 4 | 1;  // app-culled
    kChild.afTranslate[0] = 2.0f;
    kChild.fScale = 3.0f;
    kChild.afVelocity[1] = -1.5f;
    AVPart(b, kChild);
    NodePart(b, {}, {});

    b.Record("NiPointLight", 4);
    AVPart(b, AVFields{});
    b.U32(2).Link(1).Link(3);  // affected nodes: read and ignored
    b.F32(0.5f);                                    // dimmer
    b.F32(0.1f).F32(0.2f).F32(0.3f);                // ambient
    b.F32(0.4f).F32(0.5f).F32(0.6f);                // diffuse
    b.F32(0.7f).F32(0.8f).F32(0.9f);                // specular
    b.F32(1.0f).F32(2.0f).F32(3.0f);                // attenuation

    b.Record("NiSpotLight", 5);
    AVPart(b, AVFields{});
    b.U32(0);
    b.F32(1.0f);
    for (int i = 0; i < 9; ++i) b.F32(1.0f);
    b.F32(0.0f).F32(1.0f).F32(0.0f);
    b.F32(30.0f).F32(2.0f);
    b.End();
    return b;
}

TEST_F(NiSceneStreamTest, SceneReadFromBuiltBytesLinksChildrenPropertiesAndLights) {
    RecordBuilder b = BuildScene();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    ASSERT_EQ(kStream.GetTopLevelCount(), 1u);
    NiNode* pkRoot = NiCastTo<NiNode>(kStream.TopLevelObject(0));
    ASSERT_NE(pkRoot, nullptr);
    EXPECT_STREQ(pkRoot->GetNameText(), "root");
    EXPECT_EQ(pkRoot->GetChildCount(), 4u);
    EXPECT_EQ(pkRoot->GetChildAt(1), nullptr);

    NiAVObject* pkChild = pkRoot->GetChildAt(0);
    ASSERT_NE(pkChild, nullptr);
    EXPECT_EQ(pkChild->GetParent(), pkRoot);
    EXPECT_TRUE(pkChild->GetAppCulledFlag());
    EXPECT_EQ(pkChild->m_localTranslate, NiVec3(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(pkChild->m_fLocalScale, 3.0f);
    EXPECT_EQ(pkChild->GetLocalVelocity(), NiVec3(0.0f, -1.5f, 0.0f));
    EXPECT_EQ(pkRoot->GetLocalVelocity(), NiVec3::Zero);

    auto* pkAlpha = NiCastTo<NiAlphaProperty>(pkRoot->FindPropertyOfType(NiProperty::ALPHA));
    ASSERT_NE(pkAlpha, nullptr);
    EXPECT_EQ(pkAlpha->GetFlags(), 0x00ED);

    auto* pkPoint = NiCastTo<NiPointLight>(pkRoot->GetChildAt(2));
    auto* pkSpot = NiCastTo<NiSpotLight>(pkRoot->GetChildAt(3));
    ASSERT_NE(pkPoint, nullptr);
    ASSERT_NE(pkSpot, nullptr);
    EXPECT_EQ(pkPoint->m_fDimmer, 0.5f);
    EXPECT_EQ(pkPoint->m_diff, NiRgb(0.4f, 0.5f, 0.6f));
    EXPECT_EQ(pkPoint->m_fAtten2, 3.0f);
    EXPECT_EQ(pkSpot->m_fSpotAngle, 30.0f);
    EXPECT_EQ(pkSpot->m_fSpotExponent, 2.0f);
    // The effect list ends in file order; each light lists only the node that named it.
    const NiPtrListNode<NiDynamicEffect>& kEffects = pkRoot->GetEffectList();
    EXPECT_EQ(kEffects.GetItem(), pkSpot);
    ASSERT_NE(kEffects.GetNext(), nullptr);
    EXPECT_EQ(kEffects.GetNext()->GetItem(), pkPoint);
    EXPECT_EQ(pkPoint->GetAffectedNodeList().CountItems(), 1u);
    EXPECT_EQ(pkPoint->GetAffectedNodeList().GetItem(), pkRoot);
}

TEST_F(NiSceneStreamTest, SceneWrittenBackReadsAsAnEqualScene) {
    RecordBuilder b = BuildScene();
    NiStream kFirst;
    ASSERT_TRUE(kFirst.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    NiRef<NiNode> spRoot = NiCastTo<NiNode>(kFirst.TopLevelObject(0));

    NiStream kWriter;
    kWriter.AddTopLevelObject(spRoot);
    std::vector<uint8_t> kBytes;
    ASSERT_TRUE(kWriter.SaveToMemory(kBytes));
    NiStream kSecond;
    ASSERT_TRUE(kSecond.LoadFromMemory(kBytes.data(), kBytes.size())) << NiStreamErrorText;
    NiNode* pkAgain = NiCastTo<NiNode>(kSecond.TopLevelObject(0));
    ASSERT_NE(pkAgain, nullptr);

    // Effects compare the very nodes they light, so the lights of two loads never match:
    // compare the trees without them and the lights field by field.
    NiRef<NiPointLight> spPointA = NiCastTo<NiPointLight>(spRoot->GetChildAt(2));
    NiRef<NiPointLight> spPointB = NiCastTo<NiPointLight>(pkAgain->GetChildAt(2));
    ASSERT_NE(spPointB, nullptr);
    EXPECT_EQ(spPointB->m_fAtten1, spPointA->m_fAtten1);
    EXPECT_EQ(spPointB->m_spec, spPointA->m_spec);
    EXPECT_EQ(pkAgain->GetEffectList().CountItems(), 2u);
    spRoot->DetachAllEffects();
    pkAgain->DetachAllEffects();
    EXPECT_TRUE(pkAgain->IsEqualTo(spRoot));
    EXPECT_TRUE(spPointB->IsEqualTo(spPointA));
    EXPECT_EQ(pkAgain->GetChildAt(0)->GetLocalVelocity(), NiVec3(0.0f, -1.5f, 0.0f));
}

TEST_F(NiSceneStreamTest, EffectWithoutAffectedNodesWritesCountZeroAndNothingElse) {
    NiRef<NiPointLight> spLight = new NiPointLight;
    NiStream kWriter;
    kWriter.AddTopLevelObject(spLight);
    std::vector<uint8_t> kBytes;
    ASSERT_TRUE(kWriter.SaveToMemory(kBytes));

    RecordBuilder b;
    b.Header().TopLevel().Record("NiPointLight", 1);
    AVPart(b, AVFields{});
    b.U32(0).F32(1.0f);
    for (int i = 0; i < 9; ++i) b.F32(1.0f);
    b.F32(0.0f).F32(1.0f).F32(0.0f);
    b.End();
    // The header lines may differ; from the top-level marker on the bytes are the same.
    RecordBuilder kHeader;
    kHeader.Header();
    std::size_t uiTail = b.Size() - kHeader.Size();
    ASSERT_GE(kBytes.size(), uiTail);
    EXPECT_EQ(std::memcmp(kBytes.data() + kBytes.size() - uiTail, b.Data() + kHeader.Size(), uiTail), 0);
    NiStream kRead;
    ASSERT_TRUE(kRead.LoadFromMemory(kBytes.data(), kBytes.size())) << NiStreamErrorText;
    EXPECT_TRUE(spLight->IsEqualTo(kRead.TopLevelObject(0)));
}

TEST_F(NiSceneStreamTest, NodeWithManyChildEntriesLoadsInLinearTime) {
    // Entries are stored by index as they are resolved; growing the array one entry per
    // store would take time quadratic in the count a file gives.
    constexpr uint32_t CHILD_ENTRIES = 200000;
    RecordBuilder b;
    b.Header().TopLevel().Record("NiNode", 1);
    AVPart(b, AVFields{});
    std::vector<uint32_t> kChildren(CHILD_ENTRIES, 0);
    kChildren.back() = 2;
    NodePart(b, kChildren, {});
    b.Record("NiNode", 2);
    AVPart(b, AVFields{});
    NodePart(b, {}, {});
    b.End();
    NiStream kStream;
    // Well under a second; one store at a time took minutes (the test run's time-out).
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    auto* pkRoot = NiCastTo<NiNode>(kStream.TopLevelObject(0));
    ASSERT_NE(pkRoot, nullptr);
    EXPECT_EQ(pkRoot->GetChildCount(), CHILD_ENTRIES);
    ASSERT_NE(pkRoot->GetChildAt(CHILD_ENTRIES - 1), nullptr);
    EXPECT_EQ(pkRoot->GetChildAt(CHILD_ENTRIES - 1)->GetParent(), pkRoot);
}

// A chain of nodes, each the only child of the one before; the records from the root down
// or from the deepest node up.
RecordBuilder NodeChain(uint32_t uiDepth, bool bRootFirst) {
    RecordBuilder b;
    b.Header();
    for (uint32_t k = 0; k < uiDepth; ++k) {
        uint32_t uiId = bRootFirst ? k + 1 : uiDepth - k;
        if (uiId == 1) b.TopLevel();
        b.Record("NiNode", uiId);
        AVPart(b, AVFields{});
        if (uiId < uiDepth) NodePart(b, {uiId + 1}, {});
        else NodePart(b, {}, {});
    }
    b.End();
    return b;
}

TEST_F(NiSceneStreamTest, NodeTreesDeeperThanTheLimitFailTheLoad) {
    const uint32_t MAX = NiNode::MAX_LOADED_DEPTH;
    struct Case {
        uint32_t uiDepth;
        bool bRootFirst;
        bool bLoads;
    } akCases[] = {
        {MAX, true, true},        {MAX, false, true},
        {MAX + 1, true, false},   {MAX + 1, false, false},
        {100000, false, false},  // destroyed on failure without deep recursion
    };
    for (const Case& c : akCases) {
        RecordBuilder b = NodeChain(c.uiDepth, c.bRootFirst);
        NiStream kStream;
        EXPECT_EQ(kStream.LoadFromMemory(b.Data(), b.Size()), c.bLoads)
            << c.uiDepth << " " << c.bRootFirst << ": " << NiStreamErrorText;
        if (!c.bLoads) {
            EXPECT_EQ(NiStreamErrorCode, NI_STREAM_BAD_VALUE) << c.uiDepth << " " << c.bRootFirst;
            continue;
        }
        auto* pkRoot = NiCastTo<NiNode>(kStream.TopLevelObject(0));
        ASSERT_NE(pkRoot, nullptr);
        uint32_t uiLevels = 1;
        for (NiAVObject* p = pkRoot; (p = NiCastTo<NiNode>(p)->GetChildAt(0)) != nullptr;) ++uiLevels;
        EXPECT_EQ(uiLevels, c.uiDepth);
    }
}

TEST_F(NiSceneStreamTest, DeepTreesAreDestroyedWithoutDeepRecursion) {
    // Far deeper than the stack would allow one destructor call per level.
    NiRef<NiNode> spRoot = new NiNode;
    NiRef<NiAVObject> spKept = new NiNode;
    NiNode* pkLast = spRoot;
    for (int i = 0; i < 300000; ++i) {
        auto* pkNode = new NiNode;
        pkLast->InsertChild(pkNode);
        if (i == 1000) pkNode->InsertChild(spKept);
        pkLast = pkNode;
    }
    spRoot = nullptr;
    // A child held elsewhere survives without a parent.
    EXPECT_EQ(spKept->GetParent(), nullptr);
    EXPECT_EQ(spKept->GetRefCount(), 1);
}

TEST_F(NiSceneStreamTest, MalformedScenesFailTheLoad) {
    struct Case {
        const char* pcWhat;
        RecordBuilder kBytes;
        int32_t iCode;
    };
    std::vector<Case> kCases;
    {
        RecordBuilder b;  // a collision volume follows: no kind can be read
        b.Header().TopLevel().Record("NiNode", 1);
        AVFields f;
        f.uiHasCollision = 1;
        AVPart(b, f);
        b.U32(0).U32(0).U32(0).End();
        kCases.push_back({"collision volume", b, NI_STREAM_BAD_VALUE});
    }
    {
        RecordBuilder b;  // a child count far beyond the data
        b.Header().TopLevel().Record("NiNode", 1);
        AVPart(b, AVFields{});
        b.U32(0x40000000).End();
        kCases.push_back({"child count", b, NI_STREAM_BAD_VALUE});
    }
    {
        RecordBuilder b;  // a property count far beyond the data
        b.Header().TopLevel().Record("NiNode", 1);
        b.Str(nullptr).Link(0).Link(0).U16(4);
        for (int i = 0; i < 16; ++i) b.F32(0.0f);
        b.U32(0xFFFFFFFF).End();
        kCases.push_back({"property count", b, NI_STREAM_BAD_VALUE});
    }
    {
        RecordBuilder b;  // two nodes naming each other as child
        b.Header().TopLevel().Record("NiNode", 1);
        AVPart(b, AVFields{});
        NodePart(b, {2}, {});
        b.Record("NiNode", 2);
        AVPart(b, AVFields{});
        NodePart(b, {1}, {});
        b.End();
        kCases.push_back({"child loop", b, NI_STREAM_BAD_VALUE});
    }
    {
        RecordBuilder b;  // a property link naming a node
        b.Header().TopLevel().Record("NiNode", 1);
        AVFields f;
        f.kProperties = {2};
        AVPart(b, f);
        NodePart(b, {}, {});
        b.Record("NiNode", 2);
        AVPart(b, AVFields{});
        NodePart(b, {}, {});
        b.End();
        kCases.push_back({"property of the wrong class", b, NI_STREAM_WRONG_LINK_CLASS});
    }
    {
        RecordBuilder b;  // a light record cut short
        b.Header().TopLevel().Record("NiSpotLight", 1);
        AVPart(b, AVFields{});
        b.U32(0).F32(1.0f).F32(1.0f);
        kCases.push_back({"truncated light", b, NI_STREAM_TRUNCATED});
    }
    for (const Case& c : kCases) {
        NiStream kStream;
        EXPECT_FALSE(kStream.LoadFromMemory(c.kBytes.Data(), c.kBytes.Size())) << c.pcWhat;
        EXPECT_EQ(NiStreamErrorCode, c.iCode) << c.pcWhat << ": " << NiStreamErrorText;
    }
}

}  // namespace
