// Records and drawing of the triangle-list, strip, particle and line shapes: each kind is
// loaded from independently built bytes, written back field for field by the engine's
// writer, drawn through the recording renderer, and malformed records fail the load.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/NiAmbientLight.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiWireframeProperty.h"
#include "engine/geometry/NiLines.h"
#include "engine/geometry/NiParticles.h"
#include "engine/geometry/NiTriStrip.h"
#include "engine/geometry/NiTriStrips.h"
#include "engine/geometry/NiTriangles.h"
#include "engine/geometry/tests/GeometryTestHelpers.h"
#include "engine/render/NiCamera.h"
#include "engine/render/testing/NiRecordingRender.h"

namespace {

// The NiGeometryData part: positions always, normals and colours when given, the stored
// bound, no texture coordinates; then the triangle count unless it is negative (lines).
void GeometryPart(RecordBuilder& b, const std::vector<NiVec3>& kVertices, int iTriangles,
                  const std::vector<NiVec3>& kNormals = {},
                  const std::vector<NiRgba>& kColors = {}) {
    b.U16(static_cast<uint16_t>(kVertices.size()));
    b.U32(1);
    for (const NiVec3& v : kVertices) b.F32(v.x).F32(v.y).F32(v.z);
    b.U32(kNormals.empty() ? 0 : 1);
    for (const NiVec3& v : kNormals) b.F32(v.x).F32(v.y).F32(v.z);
    b.F32(0.5f).F32(0.5f).F32(0).F32(2.0f);
    b.U32(kColors.empty() ? 0 : 1);
    for (const NiRgba& c : kColors) b.F32(c.r).F32(c.g).F32(c.b).F32(c.a);
    b.U16(0).U32(0);
    if (iTriangles >= 0) b.U16(static_cast<uint16_t>(iTriangles));
}

// A file of one shape (link 1) on its data (link 2): the data part is written by the
// caller after the class name and link id.
RecordBuilder ShapeFile(const char* pcShape, const char* pcData,
                        const std::function<void(RecordBuilder&)>& kWriteData) {
    RecordBuilder b;
    b.Header().TopLevel().Record(pcShape, 1);
    AVPart(b).Link(2);
    b.Record(pcData, 2);
    kWriteData(b);
    return b.End();
}

std::vector<uint8_t> Body(const std::vector<uint8_t>& kFile) {
    std::size_t uiLines = 0, i = 0;
    while (i < kFile.size() && uiLines < 4) uiLines += kFile[i++] == '\n';
    return std::vector<uint8_t>(kFile.begin() + static_cast<std::ptrdiff_t>(i), kFile.end());
}

const std::vector<NiVec3> kSixVertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0},
                                          {1, 1, 0}, {2, 0, 0}, {2, 1, 0}};
const std::vector<NiVec3> kEightVertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                            {2, 0, 0}, {2, 1, 0}, {3, 0, 0}, {3, 1, 0}};

// One kind of shape: its file, what must hold after loading, the draw call it makes and
// the triangles and vertices it adds to the statistics.
struct KindCase {
    const char* pcShape;
    const char* pcData;
    std::function<void(RecordBuilder&)> kWriteData;
    std::function<void(NiGeometryData*)> kCheck;
    const char* pcDrawCall;
    bool bWriterKeepsBytes;  // false when the writer fills in what the file left out
    uint32_t uiDrawnObjects;
    uint32_t uiDrawnTriangles;
    uint32_t uiDrawnVertices;
};

std::vector<KindCase> AllKinds() {
    return {
        {"NiTriangles", "NiTrianglesData",
         [](RecordBuilder& b) {
             GeometryPart(b, kSixVertices, 2);
             b.U16(1);  // one triangle in use
         },
         [](NiGeometryData* pkData) {
             auto* pk = NiCastTo<NiTrianglesData>(pkData);
             ASSERT_TRUE(pk);
             EXPECT_EQ(pk->m_usTrianglesInUse, 1);
             EXPECT_EQ(pk->ActiveVertexCount(), 3);
         },
         "DrawTriangles", true, 1, 1, 3},
        {"NiTriStrip", "NiTriStripData",
         [](RecordBuilder& b) {
             GeometryPart(b, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}}, 3);
             b.U16(2);
         },
         [](NiGeometryData* pkData) {
             auto* pk = NiCastTo<NiTriStripData>(pkData);
             ASSERT_TRUE(pk);
             EXPECT_EQ(pk->ActiveTriangleCount(), 2);
             EXPECT_EQ(pk->ActiveVertexCount(), 4);
         },
         "DrawTriStrip", true, 1, 2, 4},
        {"NiTriStrips", "NiTriStripsData",
         [](RecordBuilder& b) {
             GeometryPart(b, kEightVertices, 4);
             b.U16(2).U16(5).U16(3);
             for (uint16_t i : {0, 1, 2, 3, 4, 5, 6, 7}) b.U16(i);
         },
         [](NiGeometryData* pkData) {
             auto* pk = NiCastTo<NiTriStripsData>(pkData);
             ASSERT_TRUE(pk);
             ASSERT_EQ(pk->m_usStrips, 2);
             EXPECT_EQ(pk->m_pStripLengths[0], 5);
             EXPECT_EQ(pk->m_pStripLengths[1], 3);
             EXPECT_EQ(pk->m_pStripLists[7], 7);
         },
         "DrawTriStrips", true, 1, 4, 8},
        {"NiParticles", "NiParticlesData",
         [](RecordBuilder& b) {
             GeometryPart(b, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 3, {},
                          {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}});
             b.F32(0.25f).U16(2).U32(1).F32(1).F32(2).F32(3);
         },
         [](NiGeometryData* pkData) {
             auto* pk = NiCastTo<NiParticlesData>(pkData);
             ASSERT_TRUE(pk);
             EXPECT_EQ(pk->m_fRadius, 0.25f);
             EXPECT_EQ(pk->m_usActive, 2);
             ASSERT_TRUE(pk->m_pSizes);
             EXPECT_EQ(pk->m_pSizes[2], 3.0f);
         },
         "DrawParticles", true, 1, 2, 2},
        // Sizes left out of the file are all 1.0, and the writer writes them.
        {"NiAutoNormalParticles", "NiAutoNormalParticlesData",
         [](RecordBuilder& b) {
             GeometryPart(b, {{0, 0, 0}, {1, 0, 0}}, 2, {{0, 0, 1}, {0, 0, 1}});
             b.F32(1.0f).U16(2).U32(0);
         },
         [](NiGeometryData* pkData) {
             auto* pk = NiCastTo<NiParticlesData>(pkData);
             ASSERT_TRUE(pk);
             ASSERT_TRUE(pk->m_pSizes);
             EXPECT_EQ(pk->m_pSizes[0], 1.0f);
             EXPECT_EQ(pk->m_pSizes[1], 1.0f);
         },
         "DrawParticles", false, 1, 2, 2},
        {"NiLines", "NiLinesData",
         [](RecordBuilder& b) {
             GeometryPart(b, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 2, 0}}, -1);
             for (uint8_t f : {1, 1, 0, 1, 0}) b.U8(f);
         },
         [](NiGeometryData* pkData) {
             auto* pk = NiCastTo<NiLinesData>(pkData);
             ASSERT_TRUE(pk);
             ASSERT_TRUE(pk->m_pFlags);
             EXPECT_EQ(std::vector<uint8_t>(pk->m_pFlags, pk->m_pFlags + 5),
                       (std::vector<uint8_t>{1, 1, 0, 1, 0}));
         },
         "DrawLines", true, 0, 0, 0},
    };
}

class NiShapeKindsRecordTest : public GeometryTest {
protected:
    // A camera at the origin looking along +X at a node at (10, 0, 0) with a wireframe
    // property and an ambient light; the shape goes under the node.
    void SetUp() override {
        GeometryTest::SetUp();
        m_spRender = new NiRecordingRender;
        m_spCamera = new NiCamera;
        m_spCamera->SetFrustum({-0.5f, 0.5f, 0.5f, -0.5f, 1.0f, 100.0f});
        m_spCamera->SetRenderer(m_spRender);
        m_spCamera->UpdateSubtree(0.0f);
        m_spRoot = new NiNode;
        m_spRoot->m_localTranslate = {10, 0, 0};
        m_spRoot->AttachProperty(new NiWireframeProperty);
        m_spLight = new NiAmbientLight;
        m_spRoot->AttachEffect(m_spLight);
        m_spCamera->SetScene(m_spRoot);
    }
    void AddAndRefresh(NiAVObject* pkShape) {
        m_spRoot->InsertChild(pkShape);
        m_spRoot->UpdateSubtree(0.0f);
        m_spRoot->RefreshPropertyState();
        m_spRoot->RefreshEffectState();
    }
    // The calls of the shape draw sequence, in order.
    std::vector<std::string> DrawNames() const {
        std::vector<std::string> kNames;
        for (const std::string& kName : m_spRender->Names()) {
            if (kName == "SetClipPlanes" || kName == "SetModelTransform" ||
                kName.rfind("Draw", 0) == 0)
                kNames.push_back(kName);
        }
        return kNames;
    }

    NiRef<NiRecordingRender> m_spRender;
    NiRef<NiCamera> m_spCamera;
    NiRef<NiNode> m_spRoot;
    NiRef<NiAmbientLight> m_spLight;
};

}  // namespace

TEST_F(NiShapeKindsRecordTest, EachKindLoadsRoundTripsAndDraws) {
    for (const KindCase& c : AllKinds()) {
        SCOPED_TRACE(c.pcShape);
        RecordBuilder b = ShapeFile(c.pcShape, c.pcData, c.kWriteData);
        NiStream kIn;
        ASSERT_TRUE(kIn.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
        NiRef<NiGeometry> spShape = NiCastTo<NiGeometry>(kIn.TopLevelObject(0));
        ASSERT_TRUE(spShape);
        ASSERT_STREQ(spShape->GetClassName(), c.pcShape);
        ASSERT_TRUE(spShape->ModelData());
        ASSERT_STREQ(spShape->ModelData()->GetClassName(), c.pcData);
        c.kCheck(spShape->ModelData());

        NiStream kOut;
        kOut.AddTopLevelObject(spShape);
        std::vector<uint8_t> kBytes;
        ASSERT_TRUE(kOut.SaveToMemory(kBytes));
        if (c.bWriterKeepsBytes) {
            EXPECT_EQ(Body(kBytes), Body(b.Bytes()));
        }
        NiStream kAgain;
        ASSERT_TRUE(kAgain.LoadFromMemory(kBytes.data(), kBytes.size())) << NiStreamErrorText;
        NiGeometry* pkAgain = NiCastTo<NiGeometry>(kAgain.TopLevelObject(0));
        EXPECT_TRUE(spShape->IsEqualTo(pkAgain));
        c.kCheck(pkAgain->ModelData());
        // A copy is a shape of the same class on the same data.
        NiRef<NiObject> spCopy = spShape->CreateCopy();
        ASSERT_STREQ(spCopy->GetClassName(), c.pcShape);
        EXPECT_EQ(NiCastTo<NiGeometry>(spCopy.Get())->ModelData(), spShape->ModelData());

        m_spRender->ClearLog();
        AddAndRefresh(spShape);
        ResetDrawStatistics();
        m_spCamera->DrawScene();
        EXPECT_EQ(DrawNames(), (std::vector<std::string>{"SetClipPlanes", "SetModelTransform",
                                                         c.pcDrawCall}));
        const NiRecordedCall* pkDraw = nullptr;
        for (const NiRecordedCall& kCall : m_spRender->GetCalls()) {
            if (kCall.m_kName == c.pcDrawCall) pkDraw = &kCall;
        }
        ASSERT_TRUE(pkDraw);
        const NiRecordedCall& kDraw = *pkDraw;
        EXPECT_EQ(kDraw.m_pvObject, spShape->ModelData());
        ASSERT_TRUE(spShape->GetPropertyState());
        EXPECT_EQ(kDraw.m_pkPropertyState, spShape->GetPropertyState());
        ASSERT_TRUE(spShape->GetEffectState());
        EXPECT_EQ(kDraw.m_pkEffectState, spShape->GetEffectState());
        ASSERT_TRUE(spShape->GetEffectState()->GetLights());
        EXPECT_EQ(spShape->GetEffectState()->GetLights()->effect, m_spLight.Get());
        EXPECT_NE(m_spRender->Lines("SetModelTransform")[0].find("translate=(10,0,0)"),
                  std::string::npos);
        uint32_t uiObjects, uiTriangles, uiVertices;
        GetDrawStatistics(uiObjects, uiTriangles, uiVertices);
        EXPECT_EQ(uiObjects, c.uiDrawnObjects);
        EXPECT_EQ(uiTriangles, c.uiDrawnTriangles);
        EXPECT_EQ(uiVertices, c.uiDrawnVertices);
        m_spRoot->RemoveChild(spShape);
    }
}

TEST_F(NiShapeKindsRecordTest, StripSetWithoutStripsEndsAfterItsCountAndDrawsNothing) {
    // Triangle count 4 but no strips: nothing follows the count.
    RecordBuilder b = ShapeFile("NiTriStrips", "NiTriStripsData", [](RecordBuilder& r) {
        GeometryPart(r, kEightVertices, 4);
        r.U16(0);
    });
    NiStream kIn;
    ASSERT_TRUE(kIn.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    NiRef<NiTriStrips> spShape = NiCastTo<NiTriStrips>(kIn.TopLevelObject(0));
    ASSERT_TRUE(spShape);
    EXPECT_EQ(spShape->StripsData()->m_pStripLists, nullptr);
    uint16_t i0 = 9, i1 = 9, i2 = 9;
    spShape->TriangleIndices(0, i0, i1, i2);
    EXPECT_EQ(i0 + i1 + i2, 27);  // nothing written
    NiPickQuery kQuery;
    EXPECT_FALSE(spShape->PickWithRay({10.2f, 0.2f, 5}, {0, 0, -1}, kQuery));
}

TEST_F(NiShapeKindsRecordTest, MalformedRecordsFailTheLoad) {
    struct Case {
        const char* pcName;
        const char* pcShape;
        const char* pcData;
        std::function<void(RecordBuilder&)> kWriteData;
        int32_t iError;
    } kCases[] = {
        {"triangles need more vertices than there are", "NiTriangles", "NiTrianglesData",
         [](RecordBuilder& b) {
             GeometryPart(b, kSixVertices, 3);
             b.U16(1);
         },
         NI_STREAM_BAD_VALUE},
        {"more triangles in use than triangles", "NiTriangles", "NiTrianglesData",
         [](RecordBuilder& b) {
             GeometryPart(b, kSixVertices, 2);
             b.U16(3);
         },
         NI_STREAM_BAD_VALUE},
        {"strip with more triangles than vertices allow", "NiTriStrip", "NiTriStripData",
         [](RecordBuilder& b) {
             GeometryPart(b, kSixVertices, 5);
             b.U16(5);
         },
         NI_STREAM_BAD_VALUE},
        {"strip lengths that do not add up", "NiTriStrips", "NiTriStripsData",
         [](RecordBuilder& b) {
             GeometryPart(b, kEightVertices, 3);
             b.U16(2).U16(5).U16(3);
             for (uint16_t i : {0, 1, 2, 3, 4, 5, 6}) b.U16(i);
         },
         NI_STREAM_BAD_VALUE},
        {"a strip of one index", "NiTriStrips", "NiTriStripsData",
         [](RecordBuilder& b) {
             GeometryPart(b, kEightVertices, 3);
             b.U16(2).U16(1).U16(6);
             for (uint16_t i : {0, 1, 2, 3, 4, 5, 6}) b.U16(i);
         },
         NI_STREAM_BAD_VALUE},
        {"a strip index past the vertices", "NiTriStrips", "NiTriStripsData",
         [](RecordBuilder& b) {
             GeometryPart(b, kEightVertices, 4);
             b.U16(2).U16(5).U16(3);
             for (uint16_t i : {0, 1, 2, 3, 4, 5, 6, 8}) b.U16(i);
         },
         NI_STREAM_BAD_VALUE},
        {"a strip count far beyond the data", "NiTriStrips", "NiTriStripsData",
         [](RecordBuilder& b) {
             GeometryPart(b, kEightVertices, 4);
             b.U16(60000).U16(5);
         },
         NI_STREAM_BAD_VALUE},
        {"more particles in use than particles", "NiParticles", "NiParticlesData",
         [](RecordBuilder& b) {
             GeometryPart(b, {{0, 0, 0}, {1, 0, 0}}, 2);
             b.F32(1.0f).U16(3).U32(0);
         },
         NI_STREAM_BAD_VALUE},
        {"more particle triangles than particles", "NiParticles", "NiParticlesData",
         [](RecordBuilder& b) {
             GeometryPart(b, {{0, 0, 0}, {1, 0, 0}}, 9);
             b.F32(1.0f).U16(2).U32(0);
         },
         NI_STREAM_BAD_VALUE},
        {"sizes cut short", "NiParticles", "NiParticlesData",
         [](RecordBuilder& b) {
             GeometryPart(b, {{0, 0, 0}, {1, 0, 0}}, 2);
             b.F32(1.0f).U16(2).U32(1).F32(1.0f);
         },
         NI_STREAM_TRUNCATED},
        {"connection bytes cut short", "NiLines", "NiLinesData",
         [](RecordBuilder& b) {
             GeometryPart(b, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, -1);
             b.U8(1);
         },
         NI_STREAM_TRUNCATED},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pcName);
        RecordBuilder b = ShapeFile(c.pcShape, c.pcData, c.kWriteData);
        // The cut-short cases end without the end marker so that the read runs out.
        std::vector<uint8_t> kBytes = b.Bytes();
        if (c.iError == NI_STREAM_TRUNCATED) {
            ASSERT_GT(kBytes.size(), 15u);
            kBytes.erase(kBytes.end() - 15, kBytes.end());
        }
        NiStream kIn;
        EXPECT_FALSE(kIn.LoadFromMemory(kBytes.data(), kBytes.size()));
        EXPECT_TRUE(NiStreamErrorCode == c.iError ||
                    (c.iError == NI_STREAM_TRUNCATED && NiStreamErrorCode == NI_STREAM_BAD_VALUE))
            << NiStreamErrorCode << " " << NiStreamErrorText;
    }
}

TEST_F(NiShapeKindsRecordTest, CutAndDamagedFilesNeverReadOutOfBounds) {
    // Every shorter prefix of each kind's file fails the load; files with bytes changed at
    // random load or fail, but never read or write beyond what they hold (the sanitizers
    // watch) and never leak.
    std::mt19937 kRandom(6);
    for (const KindCase& c : AllKinds()) {
        SCOPED_TRACE(c.pcShape);
        const std::vector<uint8_t> kFile = ShapeFile(c.pcShape, c.pcData, c.kWriteData).Bytes();
        for (std::size_t uiSize = 0; uiSize < kFile.size(); ++uiSize) {
            NiStream kIn;
            EXPECT_FALSE(kIn.LoadFromMemory(kFile.data(), uiSize)) << uiSize;
        }
        // Damage goes into the data record's fields: after its class name and link id,
        // before the end marker.
        const std::string kName(c.pcData);
        const std::size_t uiFirst =
            std::search(kFile.begin(), kFile.end(), kName.begin(), kName.end()) - kFile.begin() +
            kName.size() + 4;
        const std::size_t uiLast = kFile.size() - 15;
        ASSERT_LT(uiFirst, uiLast);
        for (int iTry = 0; iTry < 300; ++iTry) {
            std::vector<uint8_t> kDamaged = kFile;
            for (int k = 0; k < 3; ++k) {
                std::size_t uiAt = uiFirst + kRandom() % (uiLast - uiFirst);
                kDamaged[uiAt] = static_cast<uint8_t>(kRandom());
            }
            NiStream kIn;
            if (!kIn.LoadFromMemory(kDamaged.data(), kDamaged.size())) continue;
            // What loads is usable: drawn and asked for its triangles.
            NiGeometry* pkShape = NiCastTo<NiGeometry>(kIn.TopLevelObject(0));
            if (!pkShape) continue;
            m_spRender->ClearLog();
            m_spRoot->InsertChild(pkShape);
            m_spRoot->UpdateSubtree(0.0f);
            m_spCamera->DrawScene();
            auto* pkTriangles = NiCastTo<NiTriBasedGeom>(pkShape);
            if (pkTriangles && pkTriangles->TriData()) {
                pkTriangles->RebuildNormals();
                for (uint32_t t = 0; t < pkTriangles->TriData()->ActiveTriangleCount(); ++t) {
                    NiVec3 *p0 = nullptr, *p1 = nullptr, *p2 = nullptr;
                    pkTriangles->ModelTriangle(static_cast<uint16_t>(t), p0, p1, p2);
                }
            }
            m_spRoot->RemoveChild(pkShape);
        }
    }
}
