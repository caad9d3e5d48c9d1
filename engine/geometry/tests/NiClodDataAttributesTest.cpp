// Continuous level of detail: allocation of the full-detail wedge arrays by flag, and the
// reading of one wedge's attributes (texture sets, unit normal, opaque colour, no parent),
// including a short record and a wedge beyond the arrays that store nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/tests/RecordBuilder.h"
#include "engine/geometry/NiClodData.h"

namespace {

// Data that reads its wedges one by one: link id, u16 wedge count, u16 texture sets,
// u32 allocation flags, u16 index of the wedge to read, then that wedge's attributes.
class ClodWedgeReadTestData : public NiClodData {
    NI_DECLARE_CLASS(ClodWedgeReadTestData)
    NI_DECLARE_CREATE_FUNCTION

public:
    using NiClodData::SetWedgeCount;

    void ReadFromStream(NiStream& kStream) override {
        NiObject::ReadFromStream(kStream);
        uint16_t usWedges = 0, usSets = 0, usIndex = 0;
        uint32_t uiFlags = 0;
        kStream.ReadUInt16(usWedges);
        kStream.ReadUInt16(usSets);
        kStream.ReadUInt32(uiFlags);
        kStream.ReadUInt16(usIndex);
        SetWedgeCount(usWedges);
        m_usTextureSets = usSets;
        AllocateArrays(uiFlags);
        // Marks every value so that a store can be told from none.
        for (uint32_t i = 0; i < TexCoordCount(); ++i) m_pTexture[i] = NiVec2(-9, -9);
        for (uint16_t w = 0; w < usWedges; ++w) {
            const_cast<NiClodWedge*>(GetWedges())[w].parent = 7;
            if (m_pNormal) m_pNormal[w] = NiVec3(-9, -9, -9);
            if (m_pColor) m_pColor[w] = NiRgba(-9, -9, -9, -9);
        }
        SetWedgeCount(usIndex);
        m_bStored = ReadWedgeAttributes(kStream);
        SetWedgeCount(usWedges);
        ms_spLastRead = this;
    }

    // The last object read, kept alive past a failed load.
    static NiRef<ClodWedgeReadTestData> ms_spLastRead;
    bool m_bStored = false;
};

NiRef<ClodWedgeReadTestData> ClodWedgeReadTestData::ms_spLastRead;

NI_IMPLEMENT_CLASS(ClodWedgeReadTestData, NiClodData)
NI_IMPLEMENT_CONCRETE_LOADER(ClodWedgeReadTestData)

RecordBuilder WedgeRecord(uint16_t usWedges, uint16_t usSets, uint32_t uiFlags, uint16_t usIndex) {
    RecordBuilder b;
    b.Header().TopLevel().Record("ClodWedgeReadTestData", 1);
    b.U16(usWedges).U16(usSets).U32(uiFlags).U16(usIndex);
    return b;
}

// Loads the record; the object read (also after a failed load) or null.
NiRef<ClodWedgeReadTestData> Load(const RecordBuilder& b, bool bExpectLoad) {
    ClodWedgeReadTestData::RegisterLoader();
    ClodWedgeReadTestData::ms_spLastRead = nullptr;
    NiStream kStream;
    EXPECT_EQ(kStream.LoadFromMemory(b.Data(), b.Size()), bExpectLoad) << NiStreamErrorText;
    NiRef<ClodWedgeReadTestData> spRead = ClodWedgeReadTestData::ms_spLastRead;
    ClodWedgeReadTestData::ms_spLastRead = nullptr;
    return spRead;
}

}  // namespace

TEST(NiClodDataAttributes, ArraysAreAllocatedForTheWedgeCountByFlag) {
    struct Case {
        uint32_t uiFlags;
        uint16_t usSets;
        bool bNormals, bColors;
    };
    const Case akCases[] = {
        {0, 0, false, false}, {2, 1, true, false}, {4, 2, false, true}, {6, 0, true, true},
    };
    for (const Case& c : akCases) {
        SCOPED_TRACE(c.uiFlags);
        NiRef<ClodWedgeReadTestData> spData = new ClodWedgeReadTestData;
        spData->m_usVertices = 2;  // arrays of an older size are replaced
        spData->m_pVertex = NiAllocArray<NiVec3>(2);
        spData->m_pNormal = NiAllocArray<NiVec3>(2);
        spData->SetWedgeCount(5);
        spData->m_usTextureSets = c.usSets;
        spData->AllocateArrays(c.uiFlags);

        EXPECT_EQ(spData->GetVertexCount(), 5);
        ASSERT_NE(spData->m_pVertex, nullptr);
        EXPECT_EQ(spData->m_pVertex[4], NiVec3(0, 0, 0));
        EXPECT_EQ(spData->m_pTexture != nullptr, c.usSets > 0);
        if (c.usSets) {
            EXPECT_EQ(spData->m_pTexture[5 * c.usSets - 1], NiVec2(0, 0));
        }
        EXPECT_EQ(spData->m_pNormal != nullptr, c.bNormals);
        ASSERT_EQ(spData->m_pColor != nullptr, c.bColors);
        if (c.bColors) {
            EXPECT_EQ(spData->m_pColor[4], NiRgba(0, 0, 0, 0));
        }
    }
}

TEST(NiClodDataAttributes, OneWedgeReadsItsSetsAUnitNormalAndAnOpaqueColour) {
    RecordBuilder b = WedgeRecord(3, 2, NiClodData::ALLOCATE_NORMALS | NiClodData::ALLOCATE_COLORS,
                                  1);
    b.F32(0.25f).F32(0.5f).F32(0.75f).F32(1.0f);  // set 0, set 1
    b.F32(0.0f).F32(3.0f).F32(4.0f);              // normal of length 5
    b.F32(0.1f).F32(0.2f).F32(0.3f);              // colour without alpha
    NiRef<ClodWedgeReadTestData> spData = Load(b.End(), true);
    ASSERT_NE(spData, nullptr);
    EXPECT_TRUE(spData->m_bStored);

    EXPECT_EQ(spData->TexCoordSet(0)[1], NiVec2(0.25f, 0.5f));
    EXPECT_EQ(spData->TexCoordSet(1)[1], NiVec2(0.75f, 1.0f));
    EXPECT_FLOAT_EQ(spData->m_pNormal[1].y, 0.6f);
    EXPECT_FLOAT_EQ(spData->m_pNormal[1].z, 0.8f);
    EXPECT_EQ(spData->m_pNormal[1].x, 0.0f);
    EXPECT_EQ(spData->m_pColor[1], NiRgba(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_EQ(spData->GetWedges()[1].parent, NiClodMesh::NONE);
    // Only that wedge is written.
    EXPECT_EQ(spData->TexCoordSet(0)[0], NiVec2(-9, -9));
    EXPECT_EQ(spData->TexCoordSet(1)[2], NiVec2(-9, -9));
    EXPECT_EQ(spData->m_pNormal[2], NiVec3(-9, -9, -9));
}

TEST(NiClodDataAttributes, ANormalNoLongerThanTheLimitBecomesZero) {
    // Just above the limit still scales to unit length; at or below it gives zero.
    struct Case {
        float fLength;
        float fExpectedX;
    };
    const Case akCases[] = {{2e-6f, 1.0f}, {1e-6f, 0.0f}, {0.0f, 0.0f}};
    for (const Case& c : akCases) {
        SCOPED_TRACE(c.fLength);
        RecordBuilder b = WedgeRecord(1, 0, NiClodData::ALLOCATE_NORMALS, 0);
        b.F32(c.fLength).F32(0.0f).F32(0.0f);
        NiRef<ClodWedgeReadTestData> spData = Load(b.End(), true);
        ASSERT_NE(spData, nullptr);
        EXPECT_FLOAT_EQ(spData->m_pNormal[0].x, c.fExpectedX);
        EXPECT_EQ(spData->m_pNormal[0].y, 0.0f);
        EXPECT_EQ(spData->m_pNormal[0].z, 0.0f);
    }
}

TEST(NiClodDataAttributes, AShortRecordOrAWedgeBeyondTheArraysStoresNothing) {
    // Normal and colour present, but the data ends inside the colour.
    RecordBuilder kShort = WedgeRecord(2, 1, 6, 0);
    kShort.F32(0.5f).F32(0.5f).F32(1.0f).F32(0.0f).F32(0.0f).F32(0.3f);
    // Index 2 of two wedges: beyond the arrays, whatever follows.
    RecordBuilder kBeyond = WedgeRecord(2, 1, 6, 2);
    for (int i = 0; i < 8; ++i) kBeyond.F32(0.5f);
    kBeyond.End();
    struct Case {
        const RecordBuilder* pkRecord;
        int32_t iCode;
    };
    for (const Case& c : {Case{&kShort, NI_STREAM_TRUNCATED}, Case{&kBeyond, NI_STREAM_BAD_VALUE}}) {
        SCOPED_TRACE(c.iCode);
        NiRef<ClodWedgeReadTestData> spData = Load(*c.pkRecord, false);
        EXPECT_EQ(NiStreamErrorCode, c.iCode);
        ASSERT_NE(spData, nullptr);
        EXPECT_FALSE(spData->m_bStored);
        for (uint16_t w = 0; w < 2; ++w) {
            EXPECT_EQ(spData->m_pTexture[w], NiVec2(-9, -9));
            EXPECT_EQ(spData->m_pNormal[w], NiVec3(-9, -9, -9));
            EXPECT_EQ(spData->m_pColor[w], NiRgba(-9, -9, -9, -9));
            EXPECT_EQ(spData->GetWedges()[w].parent, 7);
        }
    }
}
