// Scene optimiser on small scenes: collapsing single-child chains (order, inherited
// properties, transforms and controllers, the nodes that stay), folding transforms, moving
// controllers with the conflict test, multi-material marker nodes and geometry clean-up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/animation/NiEngineRegistration.h"
#include "engine/animation/NiAnimBlender.h"
#include "engine/animation/NiIKController.h"
#include "engine/animation/NiIKGoal.h"
#include "engine/animation/NiKeyframeController.h"
#include "engine/animation/NiKeyframeManager.h"
#include "engine/animation/NiLookAtController.h"
#include "engine/animation/NiMorpherController.h"
#include "engine/animation/tests/ControllerTestSupport.h"
#include "engine/animation/NiOptimize.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiBSPNode.h"
#include "engine/core/NiExtraData.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiShadeProperty.h"
#include "engine/core/NiStringExtraData.h"
#include "engine/core/NiSwitchNode.h"
#include "engine/core/NiTimeController.h"
#include "engine/core/NiWireframeProperty.h"
#include "engine/geometry/NiTriShape.h"
#include "engine/geometry/NiTriShapeData.h"

namespace {

// Records named after controller kinds, as their classes name them, with the bases those
// classes have (the alpha and roll controllers are float controllers).
constinit const NiTypeRecord kFloatKind("NiFloatController", &NiTimeController::ms_kTypeRecord);
constinit const NiTypeRecord kAlphaKind("NiAlphaController", &kFloatKind);
constinit const NiTypeRecord kRollKind("NiRollController", &kFloatKind);
constinit const NiTypeRecord kKeyframeKind("NiKeyframeController",
                                           &NiTimeController::ms_kTypeRecord);
constinit const NiTypeRecord kVisKind("NiVisController", &NiTimeController::ms_kTypeRecord);
// A controller of no listed kind.
constinit const NiTypeRecord kPlainKind("PlainTestController", &NiTimeController::ms_kTypeRecord);

class KindController : public NiTimeController {
public:
    explicit KindController(const NiTypeRecord* pkRecord) : m_pkRecord(pkRecord) { ++s_iLive; }
    ~KindController() override { --s_iLive; }
    const NiTypeRecord* GetTypeRecord() const override { return m_pkRecord; }
    void AdvanceTo(float) override {}
    bool AcceptsTarget(NiObjectNET*) override { return true; }

    const NiTypeRecord* m_pkRecord;
    static int s_iLive;
};
int KindController::s_iLive = 0;

// A controller of the kind animating the object (prepended to its list).
KindController* Animate(NiObjectNET* pkTarget, const NiTypeRecord& kKind) {
    auto* pkController = new KindController(&kKind);
    pkController->AttachToTarget(pkTarget);
    return pkController;
}

std::vector<const NiTimeController*> Controllers(const NiObjectNET* pkObject) {
    std::vector<const NiTimeController*> kList;
    for (const NiTimeController* p = pkObject->FirstController(); p; p = p->GetNext())
        kList.push_back(p);
    return kList;
}

std::vector<NiAVObject*> Children(const NiNode* pkNode) {
    std::vector<NiAVObject*> kList;
    for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i) kList.push_back(pkNode->GetChildAt(i));
    return kList;
}

// A triangle shape over the points with the index list.
NiTriShape* MakeShape(const std::vector<NiVec3>& kPoints, const std::vector<uint16_t>& kList) {
    NiVec3* pkVertex = NiAllocArray<NiVec3>(kPoints.size());
    std::copy(kPoints.begin(), kPoints.end(), pkVertex);
    uint16_t* pusList = NiAllocArray<uint16_t>(kList.size());
    std::copy(kList.begin(), kList.end(), pusList);
    return new NiTriShape(static_cast<uint16_t>(kPoints.size()), pkVertex, nullptr, nullptr,
                          nullptr, static_cast<uint16_t>(kList.size() / 3), pusList);
}

NiTriShape* GoodShape() { return MakeShape({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}); }

NiNode* NamedNode(const char* pcName) {
    auto* pkNode = new NiNode;
    pkNode->AssignName(pcName);
    return pkNode;
}

void SetTransform(NiAVObject* pkObject, float fAngle, const NiVec3& kTranslate, float fScale) {
    pkObject->m_localRotate.MakeZRotation(fAngle);
    pkObject->m_localTranslate = kTranslate;
    pkObject->m_fLocalScale = fScale;
}

void ExpectSameWorld(const NiAVObject* pkObject, const NiMat3& kRotate, const NiVec3& kTranslate,
                     float fScale) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(pkObject->m_worldRotate.GetEntry(r, c), kRotate.GetEntry(r, c), 1e-5f);
    EXPECT_NEAR(pkObject->m_worldTranslate.x, kTranslate.x, 1e-5f);
    EXPECT_NEAR(pkObject->m_worldTranslate.y, kTranslate.y, 1e-5f);
    EXPECT_NEAR(pkObject->m_worldTranslate.z, kTranslate.z, 1e-5f);
    EXPECT_NEAR(pkObject->m_worldScale, fScale, 1e-5f);
}

// A plain extra-data record holding the bytes.
NiExtraData* RawRecord(const void* pvBytes, uint32_t uiSize) {
    auto* pkRecord = new NiExtraData;
    uint8_t* pucData = NiAllocArray<uint8_t>(uiSize);
    std::memcpy(pucData, pvBytes, uiSize);
    pkRecord->SetData(uiSize, pucData);
    return pkRecord;
}

class NiOptimizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        NiRegisterAllEngineClasses();
        m_iLiveBefore = KindController::s_iLive;
    }
    void TearDown() override { EXPECT_EQ(KindController::s_iLive, m_iLiveBefore); }
    int m_iLiveBefore = 0;
};

TEST_F(NiOptimizeTest, CollapseReplacesASingleChildNodeByItsChild) {
    // R has X, A and Y; A's only child is S.
    NiRef<NiNode> spRoot = NamedNode("R");
    NiTriShape* pkX = GoodShape();
    NiNode* pkA = NamedNode("A");
    NiTriShape* pkS = GoodShape();
    NiTriShape* pkY = GoodShape();
    spRoot->InsertChild(pkX);
    spRoot->InsertChild(pkA);
    spRoot->InsertChild(pkY);
    pkA->InsertChild(pkS);
    SetTransform(spRoot, 0.3f, {5, 0, 0}, 1.5f);
    SetTransform(pkA, 0.7f, {1, 2, 3}, 2.0f);
    SetTransform(pkS, -0.2f, {0, 1, 0}, 3.0f);

    // A: alpha and shade properties, an alpha and a visibility controller (neither writes
    // the transform, which S's offset would forbid); S has a shade
    // property and a visibility controller of its own.
    NiRef<NiAlphaProperty> spAlpha = new NiAlphaProperty;
    NiRef<NiShadeProperty> spShadeOfA = new NiShadeProperty;
    NiRef<NiShadeProperty> spShadeOfS = new NiShadeProperty;
    pkA->AttachProperty(spAlpha);
    pkA->AttachProperty(spShadeOfA);
    pkS->AttachProperty(spShadeOfS);
    KindController* pkFade = Animate(pkA, kAlphaKind);
    Animate(pkA, kVisKind);
    KindController* pkOwnVis = Animate(pkS, kVisKind);

    spRoot->UpdateSubtree(0.0f);
    const NiMat3 kRotate = pkS->m_worldRotate;
    const NiVec3 kTranslate = pkS->m_worldTranslate;
    const float fScale = pkS->m_worldScale;

    EXPECT_FALSE(SgCollapseNode(spRoot));  // three children: R stays as it is

    EXPECT_EQ(Children(spRoot), (std::vector<NiAVObject*>{pkX, pkS, pkY}));
    EXPECT_EQ(pkS->GetParent(), spRoot.Get());
    EXPECT_EQ(pkS->FindPropertyOfType(NiProperty::ALPHA), spAlpha.Get());
    EXPECT_EQ(pkS->FindPropertyOfType(NiProperty::SHADE), spShadeOfS.Get());
    // The alpha controller moved to the head and animates S; A's visibility controller
    // conflicted with S's own and went with A.
    EXPECT_EQ(Controllers(pkS), (std::vector<const NiTimeController*>{pkFade, pkOwnVis}));
    EXPECT_EQ(pkFade->GetTarget(), pkS);
    EXPECT_EQ(spShadeOfA->GetRefCount(), 1);  // A is gone

    // S's local transform is A's composed with its own: the world transform is unchanged.
    spRoot->UpdateSubtree(0.0f);
    ExpectSameWorld(pkS, kRotate, kTranslate, fScale);
}

TEST_F(NiOptimizeTest, NodesThatStayThroughACollapse) {
    struct Case {
        const char* pcWhat;
        void (*pfnMark)(NiNode* pkA, NiNode* pkRoot);
        bool bStays;
    } kCases[] = {
        {"a plain node", [](NiNode*, NiNode*) {}, false},
        {"a fiducial record",
         [](NiNode* pkA, NiNode*) { pkA->AddExtraData(RawRecord("fiducial", 9)); }, true},
        {"a fiducial record without its terminator",
         [](NiNode* pkA, NiNode*) { pkA->AddExtraData(RawRecord("fiducial", 8)); }, true},
        {"a fiducial record behind another record",
         [](NiNode* pkA, NiNode*) {
             pkA->AddExtraData(RawRecord("fiducial", 9));
             pkA->AddExtraData(RawRecord("x", 1));
         },
         true},
        {"a capitalised marker text",
         [](NiNode* pkA, NiNode*) { pkA->AddExtraData(RawRecord("Fiducial", 9)); }, false},
        {"a longer text", [](NiNode* pkA, NiNode*) { pkA->AddExtraData(RawRecord("fiducials", 10)); },
         false},
        {"a shorter text", [](NiNode* pkA, NiNode*) { pkA->AddExtraData(RawRecord("fidu", 5)); },
         false},
        {"the marker text in a string record",
         [](NiNode* pkA, NiNode*) {
             auto* pkRecord = new NiStringExtraData;
             pkRecord->SetString("fiducial");
             pkA->AddExtraData(pkRecord);
         },
         false},
        {"a light attached to the node",
         [](NiNode* pkA, NiNode* pkRoot) {
             auto* pkLight = new NiPointLight;
             pkRoot->InsertChild(pkLight);  // the root keeps the light alive
             pkA->AttachEffect(pkLight);
         },
         true},
        {"a mirroring scale", [](NiNode* pkA, NiNode*) { pkA->m_fLocalScale = -1.0f; }, true},
        {"a zero scale", [](NiNode* pkA, NiNode*) { pkA->m_fLocalScale = 0.0f; }, true},
        {"a second child", [](NiNode* pkA, NiNode*) { pkA->InsertChild(GoodShape()); }, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pcWhat);
        NiRef<NiNode> spRoot = NamedNode("R");
        NiTriShape* pkX = GoodShape();
        NiNode* pkA = NamedNode("A");
        NiTriShape* pkS = GoodShape();
        spRoot->InsertChild(pkX);
        spRoot->InsertChild(pkA);
        pkA->InsertChild(pkS);
        pkA->m_localTranslate = {0, 0, 4};
        c.pfnMark(pkA, spRoot);
        NiRef<NiNode> spKeepA = pkA;

        SgCollapseNode(spRoot);
        EXPECT_EQ(pkA->GetParent() == spRoot.Get(), c.bStays);
        EXPECT_EQ(spRoot->GetChildAt(1), c.bStays ? static_cast<NiAVObject*>(pkA) : pkS);
        // A node that stays keeps its transform and its child keeps its own.
        if (c.bStays) EXPECT_EQ(pkS->m_localTranslate, NiVec3(0, 0, 0));
        else EXPECT_EQ(pkS->m_localTranslate, NiVec3(0, 0, 4));
    }
}

TEST_F(NiOptimizeTest, ChainsCollapseToTheirLowestMemberBelowSubclassesAndTheStart) {
    // R -> A -> B -> switch W -> C -> S, with a second child of the switch.
    NiRef<NiNode> spRoot = NamedNode("R");
    NiNode* pkA = NamedNode("A");
    NiNode* pkB = NamedNode("B");
    NiSwitchNode* pkSwitch = new NiSwitchNode;
    NiNode* pkC = NamedNode("C");
    NiTriShape* pkS = GoodShape();
    NiTriShape* pkOther = GoodShape();
    spRoot->InsertChild(pkA);
    pkA->InsertChild(pkB);
    pkB->InsertChild(pkSwitch);
    pkSwitch->InsertChild(pkOther);
    pkSwitch->InsertChild(pkC);
    pkC->InsertChild(pkS);
    SetTransform(pkA, 0.5f, {1, 0, 0}, 2.0f);
    SetTransform(pkB, -0.25f, {0, 3, 0}, 0.5f);
    SetTransform(pkC, 1.0f, {0, 0, 2}, 4.0f);
    SetTransform(pkS, 0.1f, {1, 1, 1}, 1.0f);
    spRoot->UpdateSubtree(0.0f);
    const NiMat3 kSwitchRotate = pkSwitch->m_worldRotate;
    const NiVec3 kSwitchTranslate = pkSwitch->m_worldTranslate;
    const NiMat3 kShapeRotate = pkS->m_worldRotate;
    const NiVec3 kShapeTranslate = pkS->m_worldTranslate;

    NiPtrArray<NiNode> kSingles(0, 4);
    SgCollectSingleChildNodes(spRoot, kSingles);
    ASSERT_EQ(kSingles.GetSize(), 4u);
    EXPECT_EQ(kSingles.GetAt(0), spRoot.Get());
    EXPECT_EQ(kSingles.GetAt(1), pkA);
    EXPECT_EQ(kSingles.GetAt(2), pkB);
    EXPECT_EQ(kSingles.GetAt(3), pkC);

    // The root itself has one child: it hands its (identity) transform down and answers
    // true, keeping its own.
    EXPECT_TRUE(SgCollapseNode(spRoot));
    EXPECT_EQ(Children(spRoot), (std::vector<NiAVObject*>{pkSwitch}));
    EXPECT_EQ(Children(pkSwitch), (std::vector<NiAVObject*>{pkOther, pkS}));
    spRoot->UpdateSubtree(0.0f);
    ExpectSameWorld(pkSwitch, kSwitchRotate, kSwitchTranslate, 1.0f);
    ExpectSameWorld(pkS, kShapeRotate, kShapeTranslate, 4.0f);
}

TEST_F(NiOptimizeTest, CollapsedChildrenAreReappendedWithoutHoles) {
    NiRef<NiNode> spRoot = new NiNode;
    std::vector<NiAVObject*> kShapes;
    for (int i = 0; i < 4; ++i) {
        kShapes.push_back(GoodShape());
        spRoot->InsertChild(kShapes.back());
    }
    spRoot->RemoveChildAt(1);  // a hole
    NiNode* pkWrap = new NiNode;
    NiTriShape* pkInner = GoodShape();
    pkWrap->InsertChild(pkInner);
    spRoot->InsertChild(pkWrap, false);  // appended after the last shape

    EXPECT_FALSE(SgCollapseNode(spRoot));
    EXPECT_EQ(Children(spRoot),
              (std::vector<NiAVObject*>{kShapes[0], kShapes[2], kShapes[3], pkInner}));
    EXPECT_EQ(spRoot->GetUsedChildCount(), 4u);
}

TEST_F(NiOptimizeTest, SlotsOfDerivedNodesKeepTheirMeaning) {
    // The back side of a plane holds a chain; the front side is empty.
    NiRef<NiBSPNode> spPlane = new NiBSPNode;
    NiNode* pkA = new NiNode;
    NiTriShape* pkS = GoodShape();
    spPlane->ReplaceChildAt(1, pkA);
    pkA->InsertChild(pkS);
    // A switch shows its third child; the second slot is empty.
    NiRef<NiSwitchNode> spSwitch = new NiSwitchNode;
    NiTriShape* pkFirst = GoodShape();
    NiNode* pkB = new NiNode;
    NiTriShape* pkT = GoodShape();
    spSwitch->InsertChild(pkFirst);
    spSwitch->ReplaceChildAt(2, pkB);
    pkB->InsertChild(pkT);

    EXPECT_FALSE(SgCollapseNode(spPlane));
    EXPECT_FALSE(SgCollapseNode(spSwitch));
    EXPECT_EQ(Children(spPlane), (std::vector<NiAVObject*>{nullptr, pkS}));
    EXPECT_EQ(Children(spSwitch), (std::vector<NiAVObject*>{pkFirst, nullptr, pkT}));
    EXPECT_EQ(pkT->GetParent(), spSwitch.Get());
}

TEST_F(NiOptimizeTest, FoldTransformComposesOrLeavesAMirroredPairAlone) {
    struct Case {
        float fNodeScale;
        float fChildScale;
        bool bFolds;
    } kCases[] = {
        {2.0f, 3.0f, true},
        {-2.0f, -3.0f, true},  // two mirrors make a plain positive scale
        {-2.0f, 3.0f, false},
        {2.0f, -3.0f, false},
        {0.0f, 3.0f, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.fNodeScale) + " x " + std::to_string(c.fChildScale));
        NiRef<NiNode> spNode = new NiNode;
        NiRef<NiNode> spChild = new NiNode;
        SetTransform(spNode, 0.5f * 3.14159265f, {1, 2, 3}, c.fNodeScale);  // z by 90 degrees
        SetTransform(spChild, 0.0f, {1, 0, 0}, c.fChildScale);
        SgFoldTransform(spNode, spChild);
        if (!c.bFolds) {
            EXPECT_EQ(spChild->m_fLocalScale, c.fChildScale);
            EXPECT_EQ(spChild->m_localTranslate, NiVec3(1, 0, 0));
            EXPECT_EQ(spChild->m_localRotate, NiMat3::Identity);
            continue;
        }
        EXPECT_EQ(spChild->m_fLocalScale, c.fNodeScale * c.fChildScale);
        // T = Tn + Sn * (Rn * Tc), with Rn * (1, 0, 0) the rotated x axis.
        NiVec3 kAxis = spNode->m_localRotate.TimesVector(NiVec3(1, 0, 0));
        NiVec3 kExpected = NiVec3(1, 2, 3) + kAxis * c.fNodeScale;
        EXPECT_NEAR(spChild->m_localTranslate.x, kExpected.x, 1e-5f);
        EXPECT_NEAR(spChild->m_localTranslate.y, kExpected.y, 1e-5f);
        EXPECT_NEAR(spChild->m_localTranslate.z, kExpected.z, 1e-5f);
        EXPECT_TRUE(spChild->m_localRotate == spNode->m_localRotate);
    }
}

TEST_F(NiOptimizeTest, ControllersMoveUnlessAKindIsAlreadyThere) {
    NiRef<NiNode> spNode = new NiNode;
    NiRef<NiNode> spChild = new NiNode;
    NiRef<NiNode> spElsewhere = new NiNode;
    // Node list, head first: plain, roll, alpha, keyframe (targeting another object).
    NiRef<KindController> spKeyframe = new KindController(&kKeyframeKind);
    KindController* pkKeyframe = spKeyframe;
    pkKeyframe->AttachToTarget(spElsewhere);
    spElsewhere->UnlinkController(pkKeyframe);
    spNode->AddController(pkKeyframe);
    KindController* pkAlpha = Animate(spNode, kAlphaKind);
    KindController* pkRoll = Animate(spNode, kRollKind);
    KindController* pkPlain = Animate(spNode, kPlainKind);
    KindController* pkChildKeyframe = Animate(spChild, kKeyframeKind);
    ASSERT_EQ(Controllers(spNode),
              (std::vector<const NiTimeController*>{pkPlain, pkRoll, pkAlpha, pkKeyframe}));

    SgMoveControllers(spNode, spChild);
    // The plain one and the roll controller move (each pushed at the head); the alpha
    // controller is a float controller like the roll controller moved before it; the
    // keyframe controller meets the child's own.
    EXPECT_EQ(Controllers(spChild),
              (std::vector<const NiTimeController*>{pkRoll, pkPlain, pkChildKeyframe}));
    EXPECT_EQ(Controllers(spNode), (std::vector<const NiTimeController*>{pkAlpha, pkKeyframe}));
    EXPECT_EQ(pkRoll->GetTarget(), spChild.Get());
    EXPECT_EQ(pkPlain->GetTarget(), spChild.Get());
    EXPECT_EQ(pkKeyframe->GetTarget(), spElsewhere.Get());

    // A controller held by nothing but the node's list survives its move.
    spNode->ClearControllers();
    NiRef<NiNode> spLone = new NiNode;
    KindController* pkOnly = Animate(spNode, kVisKind);
    ASSERT_EQ(pkOnly->GetRefCount(), 1);
    SgMoveControllers(spNode, spLone);
    EXPECT_EQ(Controllers(spLone), (std::vector<const NiTimeController*>{pkOnly}));
    EXPECT_EQ(pkOnly->GetRefCount(), 1);
    EXPECT_EQ(pkOnly->GetTarget(), spLone.Get());
}

TEST_F(NiOptimizeTest, PushPropertiesFillsOnlyMissingTypes) {
    NiRef<NiNode> spNode = new NiNode;
    NiRef<NiNode> spChild = new NiNode;
    NiRef<NiAlphaProperty> spAlpha = new NiAlphaProperty;
    NiRef<NiWireframeProperty> spWire = new NiWireframeProperty;
    NiRef<NiWireframeProperty> spOwnWire = new NiWireframeProperty;
    spNode->AttachProperty(spAlpha);
    spNode->AttachProperty(spWire);
    spChild->AttachProperty(spOwnWire);
    SgPushPropertiesDown(spNode, spChild);
    EXPECT_EQ(spChild->FindPropertyOfType(NiProperty::ALPHA), spAlpha.Get());
    EXPECT_EQ(spChild->FindPropertyOfType(NiProperty::WIREFRAME), spOwnWire.Get());
    // Shared, not copied; the node keeps its own.
    EXPECT_EQ(spNode->FindPropertyOfType(NiProperty::ALPHA), spAlpha.Get());
    EXPECT_EQ(spWire->GetRefCount(), 2);
}

TEST_F(NiOptimizeTest, MultiMaterialMarkersHandTheirChildrenToTheParent) {
    // P: Z, marker M1 (X, nested marker M2 (W), Y).
    NiRef<NiNode> spParent = NamedNode("P");
    NiTriShape* pkZ = GoodShape();
    NiNode* pkM1 = NamedNode(SG_MULTI_MATERIAL_NODE_NAME);
    NiTriShape* pkX = GoodShape();
    NiNode* pkM2 = NamedNode(SG_MULTI_MATERIAL_NODE_NAME);
    NiTriShape* pkW = GoodShape();
    NiTriShape* pkY = GoodShape();
    spParent->InsertChild(pkZ);
    spParent->InsertChild(pkM1);
    pkM1->InsertChild(pkX);
    pkM1->InsertChild(pkM2);
    pkM1->InsertChild(pkY);
    pkM2->InsertChild(pkW);

    EXPECT_FALSE(SgDissolveMultiMaterialNodes(spParent));
    // M1's children were appended, M2 among them; it was visited in turn and dissolved.
    std::vector<NiAVObject*> kUsed;
    for (NiAVObject* p : Children(spParent))
        if (p) kUsed.push_back(p);
    EXPECT_EQ(kUsed, (std::vector<NiAVObject*>{pkZ, pkX, pkY, pkW}));
    for (NiAVObject* p : kUsed) EXPECT_EQ(p->GetParent(), spParent.Get());

    // A marker without a parent, or with a light, stays.
    NiRef<NiNode> spLoose = NamedNode(SG_MULTI_MATERIAL_NODE_NAME);
    NiTriShape* pkLooseChild = GoodShape();
    spLoose->InsertChild(pkLooseChild);
    EXPECT_FALSE(SgDissolveMultiMaterialNodes(spLoose));
    EXPECT_EQ(pkLooseChild->GetParent(), spLoose.Get());

    NiRef<NiNode> spHolder = new NiNode;
    NiRef<NiPointLight> spLight = new NiPointLight;
    spHolder->InsertChild(spLoose);
    spLoose->AttachEffect(spLight);
    EXPECT_FALSE(SgDissolveMultiMaterialNodes(spLoose));
    EXPECT_EQ(spLoose->GetParent(), spHolder.Get());
    // A name that differs only in case is no marker.
    NiRef<NiNode> spNearly = NamedNode("__nbw_multimtl_node");
    spHolder->InsertChild(spNearly);
    EXPECT_FALSE(SgDissolveMultiMaterialNodes(spNearly));
    EXPECT_EQ(spNearly->GetParent(), spHolder.Get());
}

TEST_F(NiOptimizeTest, CleanGeometryDropsEmptyShapesAndWeldsTheRest) {
    NiRef<NiNode> spRoot = new NiNode;
    NiNode* pkInner = new NiNode;
    // Every triangle repeats a vertex or has a vanishing edge.
    NiTriShape* pkFlat = MakeShape({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}, {0, 0, 1, 0, 1, 2});
    NiTriShape* pkDeepFlat = MakeShape({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {2, 2, 2});
    // Vertex 3 repeats vertex 0; the second triangle is degenerate.
    NiTriShape* pkWeld = MakeShape({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 1, 0}},
                                   {0, 1, 2, 1, 1, 2, 3, 4, 1});
    NiTriShape* pkGood = GoodShape();
    spRoot->InsertChild(pkFlat);
    spRoot->InsertChild(pkInner);
    spRoot->InsertChild(pkWeld);
    pkInner->InsertChild(pkDeepFlat);
    pkInner->InsertChild(pkGood);

    SgCleanGeometry(spRoot);
    EXPECT_EQ(Children(spRoot), (std::vector<NiAVObject*>{nullptr, pkInner, pkWeld}));
    EXPECT_EQ(Children(pkInner), (std::vector<NiAVObject*>{nullptr, pkGood}));
    NiTriShapeData* pkData = pkWeld->ShapeData();
    EXPECT_EQ(pkData->GetTriangleCount(), 2u);
    EXPECT_EQ(pkData->GetVertexCount(), 4u);
    // Both kept triangles name the welded vertex by one number.
    EXPECT_EQ(pkData->m_pTriList[0], pkData->m_pTriList[3]);
}

TEST_F(NiOptimizeTest, NodesOtherObjectsHoldWithoutOwningStay) {
    // R: X (a node), G (a node whose only child is A); A's only child is S. Something holds
    // A without owning it; the collapse starts at R or, to reach links from outside the
    // collapsed subtree, at G.
    enum Holder { LOOK_AT, SEQUENCE_NAME, IK_GOAL, BLENDER };
    struct Case {
        const char* pcWhat;
        bool bStartAtG;
        Holder eHolder;
    } kCases[] = {
        {"a look-at controller of a sibling", false, LOOK_AT},
        {"a look-at controller outside the collapsed subtree", true, LOOK_AT},
        {"a keyframe sequence naming it", false, SEQUENCE_NAME},
        {"an inverse-kinematics goal", false, IK_GOAL},
        {"a blender's object", false, BLENDER},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pcWhat);
        NiRef<NiNode> spRoot = NamedNode("R");
        NiNode* pkX = NamedNode("X");
        NiNode* pkG = NamedNode("G");
        NiNode* pkA = NamedNode("A");
        NiTriShape* pkS = GoodShape();
        spRoot->InsertChild(pkX);
        spRoot->InsertChild(pkG);
        pkG->InsertChild(pkA);
        pkA->InsertChild(pkS);
        pkX->InsertChild(GoodShape());
        pkX->InsertChild(GoodShape());
        pkA->m_localTranslate = {0, 3, 0};
        NiLookAtController* pkLook = nullptr;
        if (c.eHolder == SEQUENCE_NAME) {
            auto* pkManager = new NiKeyframeManager(spRoot);
            auto spWalk = std::make_unique<NiKeyframeSequence>("walk");
            spWalk->AddObject("A", nullptr);
            pkManager->FileSequence(std::move(spWalk));
        } else if (c.eHolder == LOOK_AT) {
            pkLook = new NiLookAtController;
            pkLook->SetLookAt(pkA);
            pkLook->AttachToTarget(pkX);
        } else if (c.eHolder == IK_GOAL) {
            auto* pkIK = new NiIKController;
            auto* pkGoal = new NiIKGoal;
            pkGoal->SetGoalObject(pkA);
            pkIK->SetGoal(pkGoal);
            pkIK->AttachToTarget(pkX);
        } else {
            auto* pkBlender = new NiAnimBlender;
            pkBlender->SetShape(spRoot, {pkA}, {nullptr}, 0);
            pkBlender->AttachToTarget(pkX);
        }

        SgCollapseNode(c.bStartAtG ? pkG : spRoot.Get());
        // A is alive and in place (the sanitizers catch a freed one in the update).
        EXPECT_EQ(pkS->GetParent(), pkA);
        EXPECT_STREQ(pkA->GetNameText(), "A");
        spRoot->UpdateSubtree(0.0f);
        EXPECT_NEAR(pkS->m_worldTranslate.y, 3.0f, 1e-6f);
        if (pkLook) {
            EXPECT_EQ(pkLook->GetLookAt(), pkA);
        }
    }
}

TEST_F(NiOptimizeTest, AnimatedPivotsDrawTheSameAfterTheCollapse) {
    // R -> pivot P turning 0 to 90 degrees about Z over 2 s -> shape S at an offset (or
    // at the identity, in which case P may go).
    struct Case {
        const char* pcWhat;
        NiVec3 kOffset;
        bool bPivotStays;
    } kCases[] = {
        {"offset child", {1, 0, 0}, true},
        {"child at the identity", {0, 0, 0}, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pcWhat);
        auto Build = [&c](NiNode*& rpkPivot, NiTriShape*& rpkShape) {
            NiNode* pkRoot = NamedNode("R");
            rpkPivot = NamedNode("P");
            rpkShape = GoodShape();
            pkRoot->InsertChild(rpkPivot);
            pkRoot->InsertChild(GoodShape());
            rpkPivot->InsertChild(rpkShape);
            rpkPivot->m_localTranslate = {0, 0, 5};
            rpkShape->m_localTranslate = c.kOffset;
            auto* pkTurn = new NiKeyframeController;
            pkTurn->SetRotationKeys(KeyArray<NiRotKey>({new NiLinRotKey(0.0f, AboutZ(0)),
                                                        new NiLinRotKey(2.0f, AboutZ(90))}),
                                    2, NiAnimationKey::KEY_LINEAR, true);
            pkTurn->AttachToTarget(rpkPivot);
            return pkRoot;
        };
        NiNode* pkPivotBefore = nullptr;
        NiNode* pkPivot = nullptr;
        NiTriShape* pkShapeBefore = nullptr;
        NiTriShape* pkShape = nullptr;
        NiRef<NiNode> spBefore = Build(pkPivotBefore, pkShapeBefore);
        NiRef<NiNode> spAfter = Build(pkPivot, pkShape);
        NiRef<NiNode> spKeepPivot = pkPivot;
        SgCollapseNode(spAfter);
        EXPECT_EQ(pkPivot->GetParent() == spAfter.Get(), c.bPivotStays);
        for (float fTime : {0.0f, 1.0f, 2.0f}) {
            spBefore->UpdateSubtree(fTime);
            spAfter->UpdateSubtree(fTime);
            EXPECT_TRUE(NearVec(pkShape->m_worldTranslate, pkShapeBefore->m_worldTranslate))
                << fTime;
            EXPECT_TRUE(NearMat(pkShape->m_worldRotate, pkShapeBefore->m_worldRotate)) << fTime;
        }
        // The end of the turn puts an offset of (1, 0, 0) at (0, 1, 0) above the pivot.
        EXPECT_TRUE(NearVec(pkShape->m_worldTranslate, NiVec3(0, c.kOffset.x, 5)));
    }
}

TEST_F(NiOptimizeTest, WeldingRenumbersNormalGroups) {
    // Two quads meeting at a crease, their shared edge stored twice (vertices 4 and 5
    // repeat 1 and 2). Groups smooth across the crease (1 with 4, 2 with 5) and join the
    // outer corners (0 with 6, 3 with 7). Welding drops 4 and 5 and renumbers 6 and 7;
    // normals rebuilt after it must match those rebuilt before.
    auto Build = [] {
        NiTriShape* pkShape = MakeShape({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                         {1, 0, 0}, {1, 1, 0}, {2, 0, 1}, {2, 1, 1}},
                                        {0, 1, 2, 0, 2, 3, 4, 6, 7, 4, 7, 5});
        const std::vector<std::vector<uint16_t>> kGroups = {{6}, {4}, {5}, {7},
                                                            {1}, {2}, {0}, {3}};
        NiNormalGroup* pkGroups = NiAllocArray<NiNormalGroup>(kGroups.size());
        for (size_t v = 0; v < kGroups.size(); ++v) {
            pkGroups[v].count = static_cast<uint16_t>(kGroups[v].size());
            pkGroups[v].indices = NiAllocArray<uint16_t>(kGroups[v].size());
            std::copy(kGroups[v].begin(), kGroups[v].end(), pkGroups[v].indices);
        }
        pkShape->ShapeData()->ReplaceNormalGroups(static_cast<uint16_t>(kGroups.size()), pkGroups);
        return pkShape;
    };
    NiRef<NiTriShape> spBefore = Build();
    spBefore->ShapeData()->RebuildNormals();
    const NiVec3* pkBefore = spBefore->ShapeData()->m_pNormal;

    NiRef<NiTriShape> spWelded = Build();
    NiTriShapeData* pkData = spWelded->ShapeData();
    uint16_t* pusMap = nullptr;
    spWelded->WeldVertices(&pusMap);
    ASSERT_EQ(pkData->GetVertexCount(), 6u);
    ASSERT_EQ(pkData->GetNormalGroupCount(), 6u);
    pkData->RebuildNormals();
    for (uint32_t n = 0; n < 6; ++n) {
        EXPECT_TRUE(NearVec(pkData->m_pNormal[n], pkBefore[pusMap[n]])) << "vertex " << pusMap[n];
    }
    NiFreeArray(pusMap);
}

TEST_F(NiOptimizeTest, ShapesWithMorphTargetsAreNotWelded) {
    // Two coincident vertices would weld into one; a morpher indexes them as they are.
    NiRef<NiNode> spRoot = NamedNode("R");
    NiTriShape* pkShape = MakeShape({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}},
                                    {0, 1, 2, 0, 1, 3});
    spRoot->InsertChild(pkShape);
    auto* pkMorpher = new NiMorpherController;
    pkMorpher->AttachToTarget(pkShape);
    SgCleanGeometry(spRoot);
    EXPECT_EQ(pkShape->ShapeData()->GetVertexCount(), 4u);
    pkShape->UnlinkController(pkMorpher);
    SgCleanGeometry(spRoot);
    EXPECT_EQ(pkShape->ShapeData()->GetVertexCount(), 3u);
}

TEST_F(NiOptimizeTest, MarkersUnderParentsOfDerivedClassesStay) {
    // A full BSP node refuses a third child; a switch's slots are its choices.
    NiRef<NiBSPNode> spPlane = new NiBSPNode;
    NiTriShape* pkFront = GoodShape();
    NiNode* pkMarker = NamedNode(SG_MULTI_MATERIAL_NODE_NAME);
    NiTriShape* pkX = GoodShape();
    NiTriShape* pkY = GoodShape();
    spPlane->InsertChild(pkFront);
    spPlane->InsertChild(pkMarker);
    pkMarker->InsertChild(pkX);
    pkMarker->InsertChild(pkY);
    NiRef<NiSwitchNode> spSwitch = new NiSwitchNode;
    NiNode* pkSwitchMarker = NamedNode(SG_MULTI_MATERIAL_NODE_NAME);
    NiTriShape* pkZ = GoodShape();
    spSwitch->InsertChild(pkSwitchMarker);
    spSwitch->InsertChild(GoodShape());
    pkSwitchMarker->InsertChild(pkZ);

    EXPECT_FALSE(SgDissolveMultiMaterialNodes(spPlane));
    EXPECT_FALSE(SgDissolveMultiMaterialNodes(spSwitch));
    EXPECT_EQ(Children(spPlane), (std::vector<NiAVObject*>{pkFront, pkMarker}));
    EXPECT_EQ(Children(pkMarker), (std::vector<NiAVObject*>{pkX, pkY}));
    EXPECT_EQ(pkZ->GetParent(), pkSwitchMarker);
    EXPECT_EQ(spSwitch->GetChildAt(0), pkSwitchMarker);
}

}  // namespace
