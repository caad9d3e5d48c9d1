// Records of the triangle shapes and their data: loading independently built bytes,
// round trips through the engine's writer, old files without normal groups, texture
// coordinate counts beyond 16 bits, and malformed records failing the load.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/NiStream.h"
#include "engine/geometry/NiEnvMappedTriShape.h"
#include "engine/geometry/NiEnvMappedTriShapeData.h"
#include "engine/geometry/NiTriShapeDynamicData.h"
#include "engine/geometry/tests/GeometryTestHelpers.h"

namespace {

// The square of GeometryTestHelpers as a data part, with a stored bound that is wrong on
// purpose (a load keeps it unset, so it is recomputed).
DataPart SquareData() {
    DataPart d;
    d.usVertices = 4;
    d.kVertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    d.kNormals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    d.kCentre = {9, 9, 9};
    d.fRadius = 1.0f;
    d.kColors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    d.usTextureSets = 1;
    d.kTexture = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    d.usTriangles = 2;
    return d;
}

// What a test varies in a one-shape file.
struct ShapeFile {
    const char* pcShapeClass = "NiTriShape";
    const char* pcDataClass = "NiTriShapeData";
    std::string kHeader = RecordBuilder::kHeader;
    DataPart kData = SquareData();
    std::vector<uint16_t> kList = {0, 1, 2, 0, 2, 3};
    int64_t iListLength = -1;  // the list's own size when negative
    std::vector<std::vector<uint16_t>> kGroups = {{2}, {}, {}, {}};
    bool bWithGroups = true;
    uint16_t usActiveVertices = 4;  // dynamic data only
    uint16_t usActiveTriangles = 2;
    uint32_t uiDataLink = 2;

    RecordBuilder Build() const {
        RecordBuilder b;
        b.Header(kHeader).TopLevel().Record(pcShapeClass, 1);
        AVPart(b, {5, 0, 0}).Link(uiDataLink);
        b.Record(pcDataClass, 2);
        kData.Write(b);
        ListPart(b, kList, kGroups, bWithGroups, iListLength);
        if (std::string(pcDataClass) == "NiTriShapeDynamicData") {
            b.U16(usActiveVertices).U16(usActiveTriangles);
        }
        return b.End();
    }
};

std::vector<uint8_t> Body(const std::vector<uint8_t>& kFile) {
    std::size_t uiLines = 0, i = 0;
    while (i < kFile.size() && uiLines < 4) uiLines += kFile[i++] == '\n';
    return std::vector<uint8_t>(kFile.begin() + static_cast<std::ptrdiff_t>(i), kFile.end());
}

class NiTriShapeStreamTest : public GeometryTest {};

}  // namespace

TEST_F(NiTriShapeStreamTest, LoadsShapeAndDataFromBuiltBytes) {
    RecordBuilder b = ShapeFile{}.Build();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    ASSERT_EQ(kStream.GetTopLevelCount(), 1u);
    NiRef<NiTriShape> spShape = NiCastTo<NiTriShape>(kStream.TopLevelObject(0));
    ASSERT_TRUE(spShape);
    NiTriShapeData* pkData = spShape->ShapeData();
    ASSERT_TRUE(pkData);
    EXPECT_EQ(pkData->m_usVertices, 4);
    EXPECT_EQ(pkData->m_pVertex[2], NiVec3(1, 1, 0));
    EXPECT_EQ(pkData->m_pNormal[3], NiVec3(0, 0, 1));
    EXPECT_EQ(pkData->m_pColor[1], NiRgba(0, 1, 0, 1));
    EXPECT_EQ(pkData->m_usTextureSets, 1);
    EXPECT_EQ(pkData->m_pTexture[2], NiVec2(1, 1));
    EXPECT_EQ(pkData->m_usTriangles, 2);
    EXPECT_EQ(pkData->m_uiTriListLength, 6u);
    EXPECT_EQ(pkData->m_pTriList[5], 3);
    ASSERT_EQ(pkData->m_usNormalGroupCount, 4);
    EXPECT_EQ(pkData->m_pNormalGroups[0].count, 1);
    EXPECT_EQ(pkData->m_pNormalGroups[0].indices[0], 2);
    EXPECT_EQ(pkData->m_pNormalGroups[1].indices, nullptr);

    // The stored bound is kept but stays unset: the first update recomputes it.
    EXPECT_EQ(pkData->m_bound.centre, NiVec3(9, 9, 9));
    EXPECT_TRUE(pkData->m_bound.unset);
    spShape->UpdateSubtree(0.0f);
    EXPECT_EQ(pkData->m_bound.centre, NiVec3(0.5f, 0.5f, 0));
    EXPECT_EQ(spShape->m_worldBound.centre, NiVec3(5.5f, 0.5f, 0));
}

TEST_F(NiTriShapeStreamTest, EveryKindRoundTripsThroughTheWriter) {
    struct Case {
        const char* pcShape;
        const char* pcData;
    } kCases[] = {
        {"NiTriShape", "NiTriShapeData"},
        {"NiTriShape", "NiTriShapeDynamicData"},
        {"NiEnvMappedTriShape", "NiEnvMappedTriShapeData"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.pcShape) + " on " + c.pcData);
        ShapeFile kFile;
        kFile.pcShapeClass = c.pcShape;
        kFile.pcDataClass = c.pcData;
        kFile.usActiveVertices = 3;
        kFile.usActiveTriangles = 1;
        RecordBuilder b = kFile.Build();
        NiStream kIn;
        ASSERT_TRUE(kIn.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
        NiRef<NiObject> spShape = kIn.TopLevelObject(0);
        ASSERT_STREQ(spShape->GetClassName(), c.pcShape);
        ASSERT_STREQ(NiCastTo<NiGeometry>(spShape.Get())->ModelData()->GetClassName(), c.pcData);

        NiStream kOut;
        kOut.AddTopLevelObject(spShape);
        std::vector<uint8_t> kBytes;
        ASSERT_TRUE(kOut.SaveToMemory(kBytes));
        // Field for field what the independent builder wrote.
        EXPECT_EQ(Body(kBytes), Body(b.Bytes()));

        NiStream kAgain;
        ASSERT_TRUE(kAgain.LoadFromMemory(kBytes.data(), kBytes.size())) << NiStreamErrorText;
        EXPECT_TRUE(spShape->IsEqualTo(kAgain.TopLevelObject(0)));
    }
}

TEST_F(NiTriShapeStreamTest, DynamicCountsAreRead) {
    ShapeFile kFile;
    kFile.pcDataClass = "NiTriShapeDynamicData";
    kFile.usActiveVertices = 3;
    kFile.usActiveTriangles = 1;
    RecordBuilder b = kFile.Build();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    auto* pkData = NiCastTo<NiTriShapeDynamicData>(
        NiCastTo<NiTriShape>(kStream.TopLevelObject(0))->ModelData());
    ASSERT_TRUE(pkData);
    EXPECT_EQ(pkData->ActiveVertexCount(), 3);
    EXPECT_EQ(pkData->ActiveTriangleCount(), 1);
}

TEST_F(NiTriShapeStreamTest, OldFilesCarryNoNormalGroupsAndAreWrittenWithAnEmptyCount) {
    ShapeFile kFile;
    kFile.kHeader = "Nimbusware File Format, Version 3.0";
    kFile.bWithGroups = false;
    RecordBuilder b = kFile.Build();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    NiRef<NiObject> spShape = kStream.TopLevelObject(0);
    auto* pkData = NiCastTo<NiTriShapeData>(NiCastTo<NiTriShape>(spShape.Get())->ModelData());
    EXPECT_EQ(pkData->m_usNormalGroupCount, 0);
    EXPECT_EQ(pkData->m_pTriList[4], 2);

    NiStream kOut;
    kOut.AddTopLevelObject(spShape);
    std::vector<uint8_t> kBytes;
    ASSERT_TRUE(kOut.SaveToMemory(kBytes));
    NiStream kAgain;
    ASSERT_TRUE(kAgain.LoadFromMemory(kBytes.data(), kBytes.size())) << NiStreamErrorText;
    auto* pkAgain = NiCastTo<NiTriShapeData>(
        NiCastTo<NiTriShape>(kAgain.TopLevelObject(0))->ModelData());
    EXPECT_EQ(pkAgain->m_usNormalGroupCount, 0);
    EXPECT_TRUE(pkAgain->IsEqualTo(pkData));
}

TEST_F(NiTriShapeStreamTest, TextureCoordinateCountsBeyondSixteenBitsAreReadWhole) {
    // 16385 vertices (no arrays but texture coordinates) in 4 sets: 65540 coordinates.
    // A 16-bit product would read 4 and take the rest as the next fields.
    ShapeFile kFile;
    kFile.kData = DataPart{};
    kFile.kData.usVertices = 16385;
    kFile.kData.usTextureSets = 4;
    for (uint32_t i = 0; i < 65540u; ++i) kFile.kData.kTexture.push_back({float(i), -float(i)});
    kFile.kList = {};
    kFile.kGroups = {};
    RecordBuilder b = kFile.Build();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    NiRef<NiObject> spShape = kStream.TopLevelObject(0);
    NiGeometryData* pkData = NiCastTo<NiTriShape>(spShape.Get())->ModelData();
    EXPECT_EQ(pkData->TexCoordCount(), 65540u);
    EXPECT_EQ(pkData->TexCoordSet(3)[16384], NiVec2(65539.0f, -65539.0f));

    NiStream kOut;
    kOut.AddTopLevelObject(spShape);
    std::vector<uint8_t> kBytes;
    ASSERT_TRUE(kOut.SaveToMemory(kBytes));
    EXPECT_EQ(Body(kBytes), Body(b.Bytes()));
}

TEST_F(NiTriShapeStreamTest, MalformedRecordsFailTheLoad) {
    struct Case {
        const char* pcName;
        ShapeFile kFile;
        int32_t iCode;
    };
    std::vector<Case> kCases;
    auto Add = [&](const char* pcName, int32_t iCode,
                   const std::function<void(ShapeFile&)>& fnChange) {
        Case c{pcName, ShapeFile{}, iCode};
        fnChange(c.kFile);
        kCases.push_back(c);
    };
    Add("list shorter than the triangles", NI_STREAM_BAD_VALUE, [](ShapeFile& f) {
        f.kList = {0, 1, 2};
    });
    Add("list length beyond 16-bit positions", NI_STREAM_BAD_VALUE, [](ShapeFile& f) {
        f.iListLength = 70000;
    });
    Add("list length beyond the data", NI_STREAM_BAD_VALUE, [](ShapeFile& f) {
        f.iListLength = 60000;
    });
    Add("list entry past the vertex count", NI_STREAM_BAD_VALUE, [](ShapeFile& f) {
        f.kList = {0, 1, 2, 0, 2, 4};
    });
    Add("normal group entry past the vertex count", NI_STREAM_BAD_VALUE, [](ShapeFile& f) {
        f.kGroups = {{2}, {7}, {}, {}};
    });
    Add("vertex count larger than the array", NI_STREAM_BAD_VALUE, [](ShapeFile& f) {
        f.kData.usVertices = 60000;
    });
    Add("texture sets larger than the array", NI_STREAM_BAD_VALUE, [](ShapeFile& f) {
        f.kData.usTextureSets = 0xFFFF;
    });
    Add("more active vertices than vertices", NI_STREAM_BAD_VALUE, [](ShapeFile& f) {
        f.pcDataClass = "NiTriShapeDynamicData";
        f.usActiveVertices = 5;
    });
    Add("more active triangles than triangles", NI_STREAM_BAD_VALUE, [](ShapeFile& f) {
        f.pcDataClass = "NiTriShapeDynamicData";
        f.usActiveTriangles = 3;
    });
    Add("model data link naming the shape itself", NI_STREAM_WRONG_LINK_CLASS,
        [](ShapeFile& f) { f.uiDataLink = 1; });
    Add("plain shape on data of no triangle list", NI_STREAM_ABSTRACT_CLASS, [](ShapeFile& f) {
        f.pcDataClass = "NiTriBasedGeomData";
    });

    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pcName);
        RecordBuilder b = c.kFile.Build();
        NiStream kStream;
        EXPECT_FALSE(kStream.LoadFromMemory(b.Data(), b.Size()));
        EXPECT_EQ(NiStreamErrorCode, c.iCode) << NiStreamErrorText;
    }
}

TEST_F(NiTriShapeStreamTest, EveryTruncationFailsCleanly) {
    ShapeFile kFile;
    kFile.pcDataClass = "NiTriShapeDynamicData";
    RecordBuilder b = kFile.Build();
    std::size_t uiHeader = b.Size() - Body(b.Bytes()).size();
    for (std::size_t uiSize = uiHeader; uiSize < b.Size(); ++uiSize) {
        NiStream kStream;
        EXPECT_FALSE(kStream.LoadFromMemory(b.Data(), uiSize)) << uiSize;
    }
}
