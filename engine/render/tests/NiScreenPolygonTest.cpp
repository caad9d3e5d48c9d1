// Screen polygons: records from built bytes (first listed property wins), written back with
// fifteen property links, copies, and drawing through the recording renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiEffectState.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiShadeProperty.h"
#include "engine/core/NiStream.h"
#include "engine/core/tests/RecordBuilder.h"
#include "engine/render/NiRenderRegistration.h"
#include "engine/render/NiScreenPolygon.h"
#include "engine/render/testing/NiRecordingRender.h"

namespace {

class NiScreenPolygonTest : public ::testing::Test {
protected:
    void SetUp() override {
        NiRegisterCoreClasses();
        NiRegisterRenderClasses();
    }
};

const NiVec3 kCorners[3] = {{0.1f, 0.2f, 0.5f}, {0.9f, 0.2f, 0.5f}, {0.5f, 0.8f, 0.25f}};
const NiVec2 kUv[3] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 1.0f}};
const NiRgba kColours[3] = {{1, 0, 0, 1}, {0, 1, 0, 0.5f}, {0, 0, 1, 0.25f}};

// An alpha property record: no name, no extra data or controllers, flags, threshold.
void AlphaRecord(RecordBuilder& b, uint32_t uiId, uint16_t usFlags, uint8_t ucThreshold) {
    b.Record("NiAlphaProperty", uiId).Str(nullptr).Link(0).Link(0).U16(usFlags).U8(ucThreshold);
}

// A polygon record of the three corners with optional texture coordinates and colours
// and the given property links.
void PolygonRecord(RecordBuilder& b, uint32_t uiId, bool bUv, bool bColours,
                   const std::vector<uint32_t>& kLinks) {
    b.Record("NiScreenPolygon", uiId).U16(3);
    for (const NiVec3& p : kCorners) b.F32(p.x).F32(p.y).F32(p.z);
    b.U32(bUv ? 1 : 0);
    for (int i = 0; bUv && i < 3; ++i) b.F32(kUv[i].x).F32(kUv[i].y);
    b.U32(bColours ? 7 : 0);  // any non-zero word means present
    for (int i = 0; bColours && i < 3; ++i)
        b.F32(kColours[i].r).F32(kColours[i].g).F32(kColours[i].b).F32(kColours[i].a);
    b.U32(static_cast<uint32_t>(kLinks.size()));
    for (uint32_t uiLink : kLinks) b.Link(uiLink);
}

NiRef<NiScreenPolygon> LoadPolygon(NiStream& kStream, const RecordBuilder& b) {
    if (!kStream.LoadFromMemory(b.Data(), b.Size())) return nullptr;
    return NiCastTo<NiScreenPolygon>(kStream.TopLevelObject(0));
}

TEST_F(NiScreenPolygonTest, RecordKeepsTheFirstListedPropertyOfEachType) {
    RecordBuilder b;
    b.Header();
    // Two alpha properties (the first listed must win), a shade property, an empty link.
    b.TopLevel();
    PolygonRecord(b, 10, true, true, {20, 0, 30, 40});
    AlphaRecord(b, 20, 0x00ED, 128);
    b.Record("NiShadeProperty", 30).Str(nullptr).Link(0).Link(0).U16(0);
    AlphaRecord(b, 40, 0x0001, 7);
    b.End();

    NiStream kStream;
    NiRef<NiScreenPolygon> spPolygon = LoadPolygon(kStream, b);
    ASSERT_TRUE(spPolygon) << NiStreamErrorText;
    ASSERT_EQ(spPolygon->m_usVertices, 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(spPolygon->m_pVertex[i], kCorners[i]);
        EXPECT_EQ(spPolygon->m_pTexture[i], kUv[i]);
        EXPECT_EQ(spPolygon->m_pColor[i], kColours[i]);
    }
    NiPropertyState* pkState = spPolygon->GetPropertyState();
    auto* pkAlpha = NiCastTo<NiAlphaProperty>(pkState->GetProperty(NiProperty::ALPHA));
    ASSERT_TRUE(pkAlpha);
    EXPECT_EQ(pkAlpha->GetFlags(), 0x00ED);
    EXPECT_TRUE(NiCastTo<NiShadeProperty>(pkState->GetProperty(NiProperty::SHADE)));
    EXPECT_EQ(pkState->GetProperty(NiProperty::SHADE)->GetFlags(), 0u);
    // Types the record does not list keep their default objects.
    EXPECT_EQ(pkState->GetProperty(NiProperty::ZBUFFER),
              NiProperty::GetDefaultOfType(NiProperty::ZBUFFER));

    // Written back: fifteen links in type order; read again, it equals the original.
    NiStream kWriter;
    kWriter.AddTopLevelObject(spPolygon);
    std::vector<uint8_t> kBytes;
    ASSERT_TRUE(kWriter.SaveToMemory(kBytes));
    NiStream kReader;
    ASSERT_TRUE(kReader.LoadFromMemory(kBytes.data(), kBytes.size())) << NiStreamErrorText;
    auto* pkBack = NiCastTo<NiScreenPolygon>(kReader.TopLevelObject(0));
    ASSERT_TRUE(pkBack);
    EXPECT_TRUE(pkBack->IsEqualTo(spPolygon));
    EXPECT_TRUE(spPolygon->IsEqualTo(pkBack));

    // The polygon's record in the written bytes: class name, id, count, 3 × 12 bytes of
    // positions, 4 + 24 of coordinates, 4 + 48 of colours, then the link count.
    const std::string kName = "NiScreenPolygon";
    auto it = std::search(kBytes.begin(), kBytes.end(), kName.begin(), kName.end());
    ASSERT_NE(it, kBytes.end());
    size_t uiCountAt = static_cast<size_t>(it - kBytes.begin()) + kName.size() + 4 + 2 + 36 +
                       28 + 52;
    ASSERT_LE(uiCountAt + 4 + 60, kBytes.size());
    uint32_t auiWords[16];
    std::memcpy(auiWords, kBytes.data() + uiCountAt, sizeof(auiWords));
    EXPECT_EQ(auiWords[0], 15u);
    // Every slot holds a property (defaults included), so no link is 0.
    for (int iType = 0; iType < 15; ++iType) EXPECT_NE(auiWords[1 + iType], 0u) << iType;
}

TEST_F(NiScreenPolygonTest, RecordWithoutOptionalArraysAndEqualityOfEachField) {
    RecordBuilder b;
    b.Header().TopLevel();
    PolygonRecord(b, 1, false, false, {});
    b.End();
    NiStream kStream;
    NiRef<NiScreenPolygon> spLoaded = LoadPolygon(kStream, b);
    ASSERT_TRUE(spLoaded) << NiStreamErrorText;
    EXPECT_EQ(spLoaded->m_pTexture, nullptr);
    EXPECT_EQ(spLoaded->m_pColor, nullptr);
    NiRef<NiScreenPolygon> spBuilt = new NiScreenPolygon(3, kCorners, nullptr, nullptr);
    EXPECT_TRUE(spLoaded->IsEqualTo(spBuilt));

    struct Case {
        const char* pcWhat;
        void (*pfnChange)(NiScreenPolygon*);
    } kCases[] = {
        {"a moved corner", [](NiScreenPolygon* p) { p->m_pVertex[2].y = 0.0f; }},
        {"texture coordinates on one side only",
         [](NiScreenPolygon* p) {
             p->m_pTexture = NiAllocArray<NiVec2>(3);
         }},
        {"a different property object in a slot",
         [](NiScreenPolygon* p) {
             NiAlphaProperty* pkAlpha = new NiAlphaProperty;
             pkAlpha->SetFlags(1);
             p->GetPropertyState()->SetProperty(pkAlpha);
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pcWhat);
        NiRef<NiScreenPolygon> spChanged = new NiScreenPolygon(3, kCorners, nullptr, nullptr);
        c.pfnChange(spChanged);
        EXPECT_FALSE(spChanged->IsEqualTo(spBuilt));
        EXPECT_FALSE(spBuilt->IsEqualTo(spChanged));
    }
}

TEST_F(NiScreenPolygonTest, MalformedRecordsFailTheLoad) {
    struct Case {
        const char* pcWhat;
        void (*pfnBuild)(RecordBuilder&);
        int32_t iCode;
    } kCases[] = {
        {"a property link to a polygon",
         [](RecordBuilder& b) {
             b.TopLevel();
             PolygonRecord(b, 1, false, false, {2});
             PolygonRecord(b, 2, false, false, {});
         },
         NI_STREAM_WRONG_LINK_CLASS},
        {"more vertices than the data holds",
         [](RecordBuilder& b) {
             b.TopLevel().Record("NiScreenPolygon", 1).U16(60000).F32(0).F32(0).F32(0);
         },
         NI_STREAM_BAD_VALUE},
        {"a property count beyond the data",
         [](RecordBuilder& b) {
             b.TopLevel().Record("NiScreenPolygon", 1).U16(0).U32(0).U32(0).U32(0x40000000);
         },
         NI_STREAM_BAD_VALUE},
        {"colours cut short",
         [](RecordBuilder& b) {
             b.TopLevel().Record("NiScreenPolygon", 1).U16(1).F32(0).F32(0).F32(0).U32(0).U32(
                 1).F32(1);
         },
         NI_STREAM_TRUNCATED},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pcWhat);
        RecordBuilder b;
        b.Header();
        c.pfnBuild(b);
        b.End();
        NiStream kStream;
        EXPECT_FALSE(kStream.LoadFromMemory(b.Data(), b.Size()));
        EXPECT_EQ(NiStreamErrorCode, c.iCode) << NiStreamErrorText;
    }
}

TEST_F(NiScreenPolygonTest, CopyOwnsItsArraysAndSharesTheProperties) {
    NiRef<NiScreenPolygon> spPolygon = new NiScreenPolygon(3, kCorners, kUv, kColours);
    NiRef<NiAlphaProperty> spAlpha = new NiAlphaProperty;
    spPolygon->GetPropertyState()->SetProperty(spAlpha);

    NiRef<NiObject> spCopyObject = spPolygon->MakeCopy();
    auto* pkCopy = NiCastTo<NiScreenPolygon>(spCopyObject.Get());
    ASSERT_TRUE(pkCopy);
    EXPECT_TRUE(pkCopy->IsEqualTo(spPolygon));
    EXPECT_NE(pkCopy->m_pVertex, spPolygon->m_pVertex);
    EXPECT_NE(pkCopy->m_pColor, spPolygon->m_pColor);
    EXPECT_NE(pkCopy->GetPropertyState(), spPolygon->GetPropertyState());
    EXPECT_EQ(pkCopy->GetPropertyState()->GetProperty(NiProperty::ALPHA), spAlpha.Get());
    // The constructor copied the caller's arrays too.
    EXPECT_NE(spPolygon->m_pVertex, kCorners);
}

TEST_F(NiScreenPolygonTest, DrawHandsTheRendererItsStateAndNoEffects) {
    NiRef<NiRecordingRender> spRender = new NiRecordingRender;
    NiRef<NiEffectState> spEffects = new NiEffectState;
    NiRef<NiPropertyState> spOtherProperties = new NiPropertyState;

    struct Case {
        const char* pcWhat;
        NiRef<NiScreenPolygon> spPolygon;
        const char* pcLine;
    } kCases[] = {
        {"plain", new NiScreenPolygon(3, kCorners, nullptr, nullptr),
         "DrawScreenPolygon count=3 uv=0 colours=0"},
        {"textured and coloured", new NiScreenPolygon(3, kCorners, kUv, kColours),
         "DrawScreenPolygon count=3 uv=1 colours=1"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pcWhat);
        spRender->ClearLog();
        spRender->SetPropertyState(spOtherProperties);
        spRender->SetEffectState(spEffects);
        c.spPolygon->Draw(spRender);
        ASSERT_EQ(spRender->Lines("DrawScreenPolygon"),
                  std::vector<std::string>{c.pcLine});
        const NiRecordedCall& kCall = spRender->GetCalls().back();
        EXPECT_EQ(kCall.m_pvObject, c.spPolygon->m_pVertex);
        EXPECT_EQ(kCall.m_pkPropertyState, c.spPolygon->GetPropertyState());
        EXPECT_EQ(kCall.m_pkEffectState, nullptr);
        // The renderer keeps the polygon's state (counted) after the draw.
        EXPECT_EQ(spRender->GetPropertyState(), c.spPolygon->GetPropertyState());
        EXPECT_EQ(spRender->GetEffectState(), nullptr);
        EXPECT_EQ(c.spPolygon->GetPropertyState()->GetRefCount(), 2u);
    }
    EXPECT_EQ(spEffects->GetRefCount(), 1);
    spRender->SetPropertyState(nullptr);
}

}  // namespace
