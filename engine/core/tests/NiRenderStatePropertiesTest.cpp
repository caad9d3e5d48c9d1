// Render-state properties: defaults, flag-word bit fields, records read from independently
// built bytes and written back, equality on exact bit subsets, copies, debug lines, and the
// default objects that property states start from.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiCorrectionProperty.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiDitherProperty.h"
#include "engine/core/NiFogProperty.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiRenderStateRegistration.h"
#include "engine/core/NiShadeProperty.h"
#include "engine/core/NiSpecularProperty.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTransparentProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/NiWireframeProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/core/tests/RecordBuilder.h"

namespace {

class NiRenderStatePropertiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        NiRegisterCoreClasses();
        NiRegisterRenderStateProperties();
    }
};

// The lines of an object, freed on return.
std::vector<std::string> DebugLines(const NiObject& kObject) {
    NiDebugLines kLines;
    kObject.AppendDebugStrings(kLines);
    std::vector<std::string> kTexts;
    for (uint32_t i = 0; i < kLines.GetSize(); ++i) kTexts.emplace_back(kLines.GetAt(i));
    NiFreeDebugLines(kLines);
    return kTexts;
}

// The lines after "--- NiProperty ---": the class's header and its own fields.
std::vector<std::string> OwnDebugLines(const NiObject& kObject) {
    std::vector<std::string> kAll = DebugLines(kObject);
    for (std::size_t i = 0; i < kAll.size(); ++i)
        if (kAll[i] == "--- NiProperty ---")
            return std::vector<std::string>(kAll.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                            kAll.end());
    return {};
}

// Bytes after the four header lines.
std::vector<uint8_t> Body(const std::vector<uint8_t>& kFile) {
    std::size_t uiLines = 0, i = 0;
    while (i < kFile.size() && uiLines < 4) uiLines += kFile[i++] == '\n';
    return std::vector<uint8_t>(kFile.begin() + static_cast<std::ptrdiff_t>(i), kFile.end());
}

// The property part of a record: class name, own id, name, no extra data, no controller,
// then the flags word.
RecordBuilder& PropertyPart(RecordBuilder& b, const char* pcClass, uint32_t uiId,
                            const char* pcName, uint16_t usFlags) {
    return b.Record(pcClass, uiId).Str(pcName).Link(0).Link(0).U16(usFlags);
}

struct ClassCase {
    const char* pcName;
    std::function<NiProperty*()> kMake;
    int iType;
    uint16_t usDefaultFlags;
    NiProperty* pkDefault;
};

std::vector<ClassCase> AllClasses() {
    return {
        {"NiAlphaProperty", [] { return new NiAlphaProperty; }, 0, 0x00EC,
         NiAlphaProperty::GetDefault()},
        {"NiCorrectionProperty", [] { return new NiCorrectionProperty; }, 1, 0x0001,
         NiCorrectionProperty::GetDefault()},
        {"NiFogProperty", [] { return new NiFogProperty; }, 2, 0x0000, NiFogProperty::GetDefault()},
        {"NiShadeProperty", [] { return new NiShadeProperty; }, 4, 0x0001,
         NiShadeProperty::GetDefault()},
        {"NiTransparentProperty", [] { return new NiTransparentProperty; }, 7, 0x0000,
         NiTransparentProperty::GetDefault()},
        {"NiWireframeProperty", [] { return new NiWireframeProperty; }, 8, 0x0000,
         NiWireframeProperty::GetDefault()},
        {"NiZBufferProperty", [] { return new NiZBufferProperty; }, 9, 0x0000,
         NiZBufferProperty::GetDefault()},
        {"NiDitherProperty", [] { return new NiDitherProperty; }, 10, 0x0000,
         NiDitherProperty::GetDefault()},
        {"NiVertexColorProperty", [] { return new NiVertexColorProperty; }, 11, 0x0000,
         NiVertexColorProperty::GetDefault()},
        {"NiSpecularProperty", [] { return new NiSpecularProperty; }, 12, 0x0000,
         NiSpecularProperty::GetDefault()},
        {"NiStencilProperty", [] { return new NiStencilProperty; }, 14, 0x0000,
         NiStencilProperty::GetDefault()},
    };
}

}  // namespace

TEST_F(NiRenderStatePropertiesTest, NewObjectsHaveTheirTypeFlagsAndClassDefaults) {
    for (const ClassCase& c : AllClasses()) {
        SCOPED_TRACE(c.pcName);
        NiRef<NiProperty> sp = c.kMake();
        EXPECT_STREQ(sp->GetClassName(), c.pcName);
        EXPECT_TRUE(sp->DerivesFrom(&NiProperty::ms_kTypeRecord));
        EXPECT_EQ(sp->GetPropertyType(), c.iType);
        EXPECT_EQ(sp->GetFlags(), c.usDefaultFlags);
        // The shared default object is one object of the class, equal to a new one.
        ASSERT_NE(c.pkDefault, nullptr);
        EXPECT_NE(c.pkDefault, sp.Get());
        EXPECT_TRUE(c.pkDefault->IsExactly(sp->GetTypeRecord()));
        EXPECT_TRUE(c.pkDefault->IsEqualTo(sp));
    }

    NiAlphaProperty kAlpha;
    EXPECT_FALSE(kAlpha.GetAlphaBlending());
    EXPECT_EQ(kAlpha.GetSrcBlendMode(), NiAlphaProperty::ALPHA_SRCALPHA);
    EXPECT_EQ(kAlpha.GetDestBlendMode(), NiAlphaProperty::ALPHA_INVSRCALPHA);
    EXPECT_FALSE(kAlpha.GetAlphaTesting());
    EXPECT_EQ(kAlpha.GetTestMode(), NiAlphaProperty::TEST_ALWAYS);
    EXPECT_EQ(kAlpha.GetTestRef(), 0);

    NiFogProperty kFog;
    EXPECT_FALSE(kFog.GetFog());
    EXPECT_EQ(kFog.GetFogFunction(), NiFogProperty::FOG_Z_LINEAR);
    EXPECT_EQ(kFog.GetDepth(), 1.0f);
    EXPECT_EQ(kFog.GetFogColor(), NiRgb(0.0f, 0.0f, 0.0f));

    NiStencilProperty kStencil;
    EXPECT_FALSE(kStencil.GetStencilOn());
    EXPECT_EQ(kStencil.GetStencilFunction(), NiStencilProperty::TEST_GREATER);
    EXPECT_EQ(kStencil.GetStencilReference(), 0u);
    EXPECT_EQ(kStencil.GetStencilMask(), 0xFFFFFFFFu);
    EXPECT_EQ(kStencil.GetStencilFailAction(), NiStencilProperty::ACTION_KEEP);
    EXPECT_EQ(kStencil.GetStencilPassZFailAction(), NiStencilProperty::ACTION_KEEP);
    EXPECT_EQ(kStencil.GetStencilPassAction(), NiStencilProperty::ACTION_INCREMENT);

    NiVertexColorProperty kVertex;
    EXPECT_EQ(kVertex.GetSourceMode(), NiVertexColorProperty::SOURCE_IGNORE);
    EXPECT_EQ(kVertex.GetLightingMode(), NiVertexColorProperty::LIGHTING_E_A_D);

    NiTransparentProperty kTransparent;
    EXPECT_FALSE(kTransparent.GetTransparent());
    EXPECT_EQ(kTransparent.GetColor(), 0u);
}

TEST_F(NiRenderStatePropertiesTest, DefaultObjectsAreSharedByNewPropertyStates) {
    const int32_t iAlphaRefs = NiAlphaProperty::GetDefault()->GetRefCount();
    {
        NiRef<NiPropertyState> spA = new NiPropertyState;
        NiRef<NiPropertyState> spB = new NiPropertyState;
        for (const ClassCase& c : AllClasses()) {
            SCOPED_TRACE(c.pcName);
            EXPECT_EQ(NiProperty::GetDefaultOfType(c.iType), c.pkDefault);
            EXPECT_EQ(spA->GetProperty(c.iType), c.pkDefault);
            EXPECT_EQ(spB->GetProperty(c.iType), c.pkDefault);
        }
        EXPECT_EQ(NiAlphaProperty::GetDefault()->GetRefCount(), iAlphaRefs + 2);

        // A property stored in a state replaces the default of its type only.
        NiRef<NiZBufferProperty> spZ = new NiZBufferProperty;
        spZ->SetZBufferTest(true);
        spA->SetProperty(spZ);
        EXPECT_EQ(spA->GetProperty(NiProperty::ZBUFFER), spZ.Get());
        EXPECT_EQ(spA->GetProperty(NiProperty::ALPHA), NiAlphaProperty::GetDefault().Get());
        EXPECT_EQ(spZ->GetRefCount(), 2);
    }
    // The states are gone; the default objects live on, held by their classes.
    EXPECT_EQ(NiAlphaProperty::GetDefault()->GetRefCount(), iAlphaRefs);
}

TEST_F(NiRenderStatePropertiesTest, BitFieldSettersChangeOnlyTheirBits) {
    struct Case {
        const char* pcWhat;
        std::function<NiProperty*()> kMake;
        std::function<void(NiProperty*)> kSet;
        uint16_t usFrom;
        uint16_t usExpected;
    };
    using A = NiAlphaProperty;
    auto alpha = [] { return new A; };
    auto fog = [] { return new NiFogProperty; };
    auto zbuf = [] { return new NiZBufferProperty; };
    auto Alpha = [](NiProperty* p) { return static_cast<A*>(p); };
    auto Fog = [](NiProperty* p) { return static_cast<NiFogProperty*>(p); };
    auto Z = [](NiProperty* p) { return static_cast<NiZBufferProperty*>(p); };
    const std::vector<Case> kCases = {
        {"blending on", alpha, [&](NiProperty* p) { Alpha(p)->SetAlphaBlending(true); }, 0x00EC,
         0x00ED},
        {"test on, function greater", alpha,
         [&](NiProperty* p) {
             Alpha(p)->SetAlphaTesting(true);
             Alpha(p)->SetTestMode(A::TEST_GREATER);
         },
         0x00EC, 0x12EC},
        {"source factor one", alpha,
         [&](NiProperty* p) { Alpha(p)->SetSrcBlendMode(A::ALPHA_ONE); }, 0xFFFF, 0xFFE1},
        {"destination factor one", alpha,
         [&](NiProperty* p) { Alpha(p)->SetDestBlendMode(A::ALPHA_ONE); }, 0xFFFF, 0xFE1F},
        {"destination factor saturated source alpha", alpha,
         [&](NiProperty* p) { Alpha(p)->SetDestBlendMode(A::ALPHA_SRCALPHASAT); }, 0x0000, 0x0140},
        {"test function always", alpha,
         [&](NiProperty* p) { Alpha(p)->SetTestMode(A::TEST_ALWAYS); }, 0xFFFF, 0xE3FF},
        {"test off", alpha, [&](NiProperty* p) { Alpha(p)->SetAlphaTesting(false); }, 0xFFFF,
         0xFDFF},
        {"no sorting", alpha, [&](NiProperty* p) { Alpha(p)->SetNoSorter(true); }, 0x00EC, 0x20EC},
        {"fog on", fog, [&](NiProperty* p) { Fog(p)->SetFog(true); }, 0x0000, 0x0002},
        {"fog function vertex alpha", fog,
         [&](NiProperty* p) { Fog(p)->SetFogFunction(NiFogProperty::FOG_VERTEX_ALPHA); }, 0x0000,
         0x0010},
        {"fog function z linear", fog,
         [&](NiProperty* p) { Fog(p)->SetFogFunction(NiFogProperty::FOG_Z_LINEAR); }, 0xFFFF,
         0xFFE7},
        {"fog off", fog, [&](NiProperty* p) { Fog(p)->SetFog(false); }, 0xFFFF, 0xFFFD},
        {"depth test on", zbuf, [&](NiProperty* p) { Z(p)->SetZBufferTest(true); }, 0x0000, 0x0001},
        {"depth write on", zbuf, [&](NiProperty* p) { Z(p)->SetZBufferWrite(true); }, 0x0000,
         0x0002},
        {"depth test off", zbuf, [&](NiProperty* p) { Z(p)->SetZBufferTest(false); }, 0xFFFF,
         0xFFFE},
        {"smooth off", [] { return new NiShadeProperty; },
         [](NiProperty* p) { static_cast<NiShadeProperty*>(p)->SetSmooth(false); }, 0xFFFF, 0xFFFE},
        {"correction off", [] { return new NiCorrectionProperty; },
         [](NiProperty* p) { static_cast<NiCorrectionProperty*>(p)->SetCorrection(false); }, 0xFFFF,
         0xFFFE},
        {"dithering on", [] { return new NiDitherProperty; },
         [](NiProperty* p) { static_cast<NiDitherProperty*>(p)->SetDithering(true); }, 0x0000,
         0x0001},
        {"specular on", [] { return new NiSpecularProperty; },
         [](NiProperty* p) { static_cast<NiSpecularProperty*>(p)->SetSpecular(true); }, 0x0000,
         0x0001},
        {"wireframe on", [] { return new NiWireframeProperty; },
         [](NiProperty* p) { static_cast<NiWireframeProperty*>(p)->SetWireframe(true); }, 0x0000,
         0x0001},
        {"colour key on", [] { return new NiTransparentProperty; },
         [](NiProperty* p) { static_cast<NiTransparentProperty*>(p)->SetTransparent(true); },
         0x0000, 0x0001},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pcWhat);
        NiRef<NiProperty> sp = c.kMake();
        sp->SetFlags(c.usFrom);
        c.kSet(sp);
        EXPECT_EQ(sp->GetFlags(), c.usExpected);
    }

    // The getters read the fields back from a word set as a whole.
    NiAlphaProperty kAlpha;
    kAlpha.SetFlags(0x1853);  // blend on, source 9, destination 2, test off, function 6
    EXPECT_TRUE(kAlpha.GetAlphaBlending());
    EXPECT_EQ(kAlpha.GetSrcBlendMode(), A::ALPHA_INVDESTALPHA);
    EXPECT_EQ(kAlpha.GetDestBlendMode(), A::ALPHA_SRCCOLOR);
    EXPECT_FALSE(kAlpha.GetAlphaTesting());
    EXPECT_EQ(kAlpha.GetTestMode(), A::TEST_GREATEREQUAL);
    NiFogProperty kFog;
    kFog.SetFlags(0x000D);  // bits 0 and 2 set, fog off, function 1
    EXPECT_FALSE(kFog.GetFog());
    EXPECT_EQ(kFog.GetFogFunction(), NiFogProperty::FOG_RANGE_SQ);
}

namespace {

// One record of each class with settings away from the defaults, out-of-range values
// included (kept as read), then a default z-buffer and a default stencil property.
RecordBuilder AllRecords() {
    RecordBuilder b;
    b.Header();
    b.TopLevel();
    PropertyPart(b, "NiAlphaProperty", 1, "alpha", 0xF3A7).U8(200);
    b.TopLevel();
    PropertyPart(b, "NiCorrectionProperty", 2, "correction", 0x0000);
    b.TopLevel();
    PropertyPart(b, "NiFogProperty", 3, "fog", 0x001F).F32(250.5f).F32(0.25f).F32(0.5f).F32(1.0f);
    b.TopLevel();
    PropertyPart(b, "NiShadeProperty", 4, "shade", 0x8000);
    b.TopLevel();
    PropertyPart(b, "NiTransparentProperty", 5, "key", 0x0001).U32(0x00FF00FFu);
    b.TopLevel();
    PropertyPart(b, "NiWireframeProperty", 6, "wire", 0x0001);
    b.TopLevel();
    PropertyPart(b, "NiZBufferProperty", 7, "zbuffer", 0x0003);
    b.TopLevel();
    PropertyPart(b, "NiDitherProperty", 8, "dither", 0x0001);
    b.TopLevel();
    PropertyPart(b, "NiVertexColorProperty", 9, "vertex", 0x1234).U32(7).U32(0);
    b.TopLevel();
    PropertyPart(b, "NiSpecularProperty", 10, "specular", 0x0001);
    b.TopLevel();
    PropertyPart(b, "NiStencilProperty", 11, "stencil", 0x0000)
        .U8(1)
        .U32(9)
        .U32(0x80)
        .U32(0x0F)
        .U32(2)
        .U32(5)
        .U32(4);
    b.TopLevel();
    PropertyPart(b, "NiZBufferProperty", 12, nullptr, 0x0000);
    b.TopLevel();
    PropertyPart(b, "NiStencilProperty", 13, nullptr, 0x0000)
        .U8(0)
        .U32(4)
        .U32(0)
        .U32(0xFFFFFFFFu)
        .U32(0)
        .U32(0)
        .U32(3);
    b.End();
    return b;
}

template <class T>
T* TopAs(const NiStream& kStream, uint32_t uiIndex) {
    return NiCastTo<T>(kStream.TopLevelObject(uiIndex));
}

}  // namespace

TEST_F(NiRenderStatePropertiesTest, RecordsLoadFromBuiltBytesAndWriteBackTheSameBytes) {
    RecordBuilder b = AllRecords();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    ASSERT_EQ(kStream.GetTopLevelCount(), 13u);

    NiAlphaProperty* pkAlpha = TopAs<NiAlphaProperty>(kStream, 0);
    ASSERT_NE(pkAlpha, nullptr);
    EXPECT_STREQ(pkAlpha->GetNameText(), "alpha");
    EXPECT_EQ(pkAlpha->GetFlags(), 0xF3A7);  // unused bits 13-15 kept as read
    EXPECT_TRUE(pkAlpha->GetAlphaBlending());
    EXPECT_EQ(pkAlpha->GetSrcBlendMode(), NiAlphaProperty::ALPHA_INVSRCCOLOR);
    EXPECT_EQ(static_cast<uint32_t>(pkAlpha->GetDestBlendMode()), 13u);  // no name, kept
    EXPECT_TRUE(pkAlpha->GetAlphaTesting());
    EXPECT_EQ(pkAlpha->GetTestMode(), NiAlphaProperty::TEST_GREATER);
    EXPECT_TRUE(pkAlpha->GetNoSorter());
    EXPECT_EQ(pkAlpha->GetTestRef(), 200);

    NiCorrectionProperty* pkCorrection = TopAs<NiCorrectionProperty>(kStream, 1);
    ASSERT_NE(pkCorrection, nullptr);
    EXPECT_FALSE(pkCorrection->GetCorrection());

    NiFogProperty* pkFog = TopAs<NiFogProperty>(kStream, 2);
    ASSERT_NE(pkFog, nullptr);
    EXPECT_TRUE(pkFog->GetFog());
    EXPECT_EQ(static_cast<uint32_t>(pkFog->GetFogFunction()), 3u);
    EXPECT_EQ(pkFog->GetDepth(), 250.5f);
    EXPECT_EQ(pkFog->GetFogColor(), NiRgb(0.25f, 0.5f, 1.0f));

    NiShadeProperty* pkShade = TopAs<NiShadeProperty>(kStream, 3);
    ASSERT_NE(pkShade, nullptr);
    EXPECT_FALSE(pkShade->GetSmooth());
    EXPECT_EQ(pkShade->GetFlags(), 0x8000);

    NiTransparentProperty* pkKey = TopAs<NiTransparentProperty>(kStream, 4);
    ASSERT_NE(pkKey, nullptr);
    EXPECT_TRUE(pkKey->GetTransparent());
    EXPECT_EQ(pkKey->GetColor(), 0x00FF00FFu);

    ASSERT_NE(TopAs<NiWireframeProperty>(kStream, 5), nullptr);
    EXPECT_TRUE(TopAs<NiWireframeProperty>(kStream, 5)->GetWireframe());
    NiZBufferProperty* pkZ = TopAs<NiZBufferProperty>(kStream, 6);
    ASSERT_NE(pkZ, nullptr);
    EXPECT_TRUE(pkZ->GetZBufferTest());
    EXPECT_TRUE(pkZ->GetZBufferWrite());
    ASSERT_NE(TopAs<NiDitherProperty>(kStream, 7), nullptr);
    EXPECT_TRUE(TopAs<NiDitherProperty>(kStream, 7)->GetDithering());

    NiVertexColorProperty* pkVertex = TopAs<NiVertexColorProperty>(kStream, 8);
    ASSERT_NE(pkVertex, nullptr);
    EXPECT_EQ(static_cast<uint32_t>(pkVertex->GetSourceMode()), 7u);
    EXPECT_EQ(pkVertex->GetLightingMode(), NiVertexColorProperty::LIGHTING_E);
    EXPECT_EQ(pkVertex->GetFlags(), 0x1234);

    ASSERT_NE(TopAs<NiSpecularProperty>(kStream, 9), nullptr);
    EXPECT_TRUE(TopAs<NiSpecularProperty>(kStream, 9)->GetSpecular());

    NiStencilProperty* pkStencil = TopAs<NiStencilProperty>(kStream, 10);
    ASSERT_NE(pkStencil, nullptr);
    EXPECT_TRUE(pkStencil->GetStencilOn());
    EXPECT_EQ(static_cast<uint32_t>(pkStencil->GetStencilFunction()), 9u);
    EXPECT_EQ(pkStencil->GetStencilReference(), 0x80u);
    EXPECT_EQ(pkStencil->GetStencilMask(), 0x0Fu);
    EXPECT_EQ(pkStencil->GetStencilFailAction(), NiStencilProperty::ACTION_REPLACE);
    EXPECT_EQ(pkStencil->GetStencilPassZFailAction(), NiStencilProperty::ACTION_INVERT);
    EXPECT_EQ(pkStencil->GetStencilPassAction(), NiStencilProperty::ACTION_DECREMENT);

    // The records of the defaults read back as the defaults.
    EXPECT_TRUE(kStream.TopLevelObject(11)->IsEqualTo(NiZBufferProperty::GetDefault()));
    EXPECT_TRUE(kStream.TopLevelObject(12)->IsEqualTo(NiStencilProperty::GetDefault()));

    // The engine's writer gives the same records, byte for byte: every field in its width
    // and order, unnamed values and unused bits unchanged.
    std::vector<uint8_t> kWritten;
    ASSERT_TRUE(kStream.SaveToMemory(kWritten));
    EXPECT_EQ(Body(kWritten), Body(b.Bytes()));

    NiStream kReload;
    ASSERT_TRUE(kReload.LoadFromMemory(kWritten.data(), kWritten.size())) << NiStreamErrorText;
    ASSERT_EQ(kReload.GetTopLevelCount(), 13u);
    for (uint32_t i = 0; i < 13; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(kReload.TopLevelObject(i)->IsEqualTo(kStream.TopLevelObject(i)));
    }
}

TEST_F(NiRenderStatePropertiesTest, ShortRecordsFailTheLoad) {
    // Each record alone, cut one byte short (no end marker follows).
    struct Case {
        const char* pcClass;
        std::size_t uiOwnBytes;  // bytes after the flags word
    };
    const Case kCases[] = {
        {"NiAlphaProperty", 1},    {"NiCorrectionProperty", 0},  {"NiFogProperty", 16},
        {"NiShadeProperty", 0},    {"NiTransparentProperty", 4}, {"NiWireframeProperty", 0},
        {"NiZBufferProperty", 0},  {"NiDitherProperty", 0},      {"NiVertexColorProperty", 8},
        {"NiSpecularProperty", 0}, {"NiStencilProperty", 25}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pcClass);
        RecordBuilder b;
        b.Header().TopLevel();
        PropertyPart(b, c.pcClass, 1, "p", 0x0001);
        for (std::size_t i = 0; i < c.uiOwnBytes; ++i) b.U8(0);
        std::vector<uint8_t> kBytes = b.Bytes();
        kBytes.pop_back();
        NiStream kStream;
        EXPECT_FALSE(kStream.LoadFromMemory(kBytes.data(), kBytes.size()));
        EXPECT_EQ(NiStreamErrorCode, NI_STREAM_TRUNCATED);
    }
}

TEST_F(NiRenderStatePropertiesTest, EqualityComparesExactlyEachClassesFields) {
    struct Case {
        const char* pcWhat;
        std::function<NiProperty*()> kMake;
        std::function<void(NiProperty*)> kChange;
        bool bEqual;
    };
    auto alpha = [] { return new NiAlphaProperty; };
    auto fog = [] { return new NiFogProperty; };
    auto stencil = [] { return new NiStencilProperty; };
    auto vertex = [] { return new NiVertexColorProperty; };
    auto zbuf = [] { return new NiZBufferProperty; };
    auto flip = [](uint16_t usBits) {
        return
            [usBits](NiProperty* p) { p->SetFlags(static_cast<uint16_t>(p->GetFlags() ^ usBits)); };
    };
    auto Stencil = [](NiProperty* p) { return static_cast<NiStencilProperty*>(p); };
    const std::vector<Case> kCases = {
        {"alpha, bits 13-15", alpha, flip(0xE000), true},
        {"alpha, blending bit", alpha, flip(0x0001), false},
        {"alpha, top bit of the test function", alpha, flip(0x1000), false},
        {"alpha, threshold", alpha,
         [](NiProperty* p) { static_cast<NiAlphaProperty*>(p)->SetTestRef(1); }, false},
        {"fog, bits 0 and 2", fog, flip(0x0005), true},
        {"fog, bits 5-15", fog, flip(0xFFE0), true},
        {"fog, enable bit", fog, flip(0x0002), false},
        {"fog, function", fog, flip(0x0008), false},
        {"fog, depth", fog, [](NiProperty* p) { static_cast<NiFogProperty*>(p)->SetDepth(2.0f); },
         false},
        {"fog, green", fog,
         [](NiProperty* p) {
             static_cast<NiFogProperty*>(p)->SetFogColor(NiRgb(0.0f, 1e-6f, 0.0f));
         },
         false},
        {"stencil, flags", stencil, flip(0xFFFF), true},
        {"stencil, enable", stencil, [&](NiProperty* p) { Stencil(p)->SetStencilOn(true); }, false},
        {"stencil, comparison", stencil,
         [&](NiProperty* p) { Stencil(p)->SetStencilFunction(NiStencilProperty::TEST_LESS); },
         false},
        {"stencil, reference", stencil, [&](NiProperty* p) { Stencil(p)->SetStencilReference(1); },
         false},
        {"stencil, mask", stencil, [&](NiProperty* p) { Stencil(p)->SetStencilMask(0x7FFFFFFF); },
         false},
        {"stencil, fail action", stencil,
         [&](NiProperty* p) { Stencil(p)->SetStencilFailAction(NiStencilProperty::ACTION_ZERO); },
         false},
        {"stencil, z-fail action", stencil,
         [&](NiProperty* p) {
             Stencil(p)->SetStencilPassZFailAction(NiStencilProperty::ACTION_ZERO);
         },
         false},
        {"stencil, pass action", stencil,
         [&](NiProperty* p) { Stencil(p)->SetStencilPassAction(NiStencilProperty::ACTION_KEEP); },
         false},
        {"vertex colour, flags", vertex, flip(0xFFFF), true},
        {"vertex colour, source", vertex,
         [](NiProperty* p) {
             static_cast<NiVertexColorProperty*>(p)->SetSourceMode(
                 NiVertexColorProperty::SOURCE_EMISSIVE);
         },
         false},
        {"vertex colour, lighting", vertex,
         [](NiProperty* p) {
             static_cast<NiVertexColorProperty*>(p)->SetLightingMode(
                 NiVertexColorProperty::LIGHTING_E);
         },
         false},
        {"z-buffer, bits 2-15", zbuf, flip(0xFFFC), true},
        {"z-buffer, test bit", zbuf, flip(0x0001), false},
        {"z-buffer, write bit", zbuf, flip(0x0002), false},
        {"transparent, bits 1-15", [] { return new NiTransparentProperty; }, flip(0xFFFE), true},
        {"transparent, enable bit", [] { return new NiTransparentProperty; }, flip(0x0001), false},
        {"transparent, colour", [] { return new NiTransparentProperty; },
         [](NiProperty* p) { static_cast<NiTransparentProperty*>(p)->SetColor(0x10); }, false},
        {"correction, bits 1-15", [] { return new NiCorrectionProperty; }, flip(0xFFFE), true},
        {"correction, bit 0", [] { return new NiCorrectionProperty; }, flip(0x0001), false},
        {"dither, bits 1-15", [] { return new NiDitherProperty; }, flip(0xFFFE), true},
        {"dither, bit 0", [] { return new NiDitherProperty; }, flip(0x0001), false},
        {"shade, bits 1-15", [] { return new NiShadeProperty; }, flip(0xFFFE), true},
        {"shade, bit 0", [] { return new NiShadeProperty; }, flip(0x0001), false},
        {"specular, bits 1-15", [] { return new NiSpecularProperty; }, flip(0xFFFE), true},
        {"specular, bit 0", [] { return new NiSpecularProperty; }, flip(0x0001), false},
        {"wireframe, bits 1-15", [] { return new NiWireframeProperty; }, flip(0xFFFE), true},
        {"wireframe, bit 0", [] { return new NiWireframeProperty; }, flip(0x0001), false},
        {"name", alpha, [](NiProperty* p) { p->AssignName("other"); }, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pcWhat);
        NiRef<NiProperty> spA = c.kMake();
        NiRef<NiProperty> spB = c.kMake();
        c.kChange(spB);
        const std::vector<std::string> kLinesA = OwnDebugLines(*spA);
        const std::vector<std::string> kLinesB = OwnDebugLines(*spB);
        const uint16_t usFlagsA = spA->GetFlags(), usFlagsB = spB->GetFlags();
        EXPECT_EQ(spA->IsEqualTo(spB), c.bEqual);
        EXPECT_EQ(spB->IsEqualTo(spA), c.bEqual);
        // Comparing changes neither object.
        EXPECT_EQ(spA->GetFlags(), usFlagsA);
        EXPECT_EQ(spB->GetFlags(), usFlagsB);
        EXPECT_EQ(OwnDebugLines(*spA), kLinesA);
        EXPECT_EQ(OwnDebugLines(*spB), kLinesB);
    }

    // Two classes with the same flags word are never equal; nor is a property and nothing.
    NiDitherProperty kDither;
    NiSpecularProperty kSpecular;
    EXPECT_FALSE(kDither.IsEqualTo(&kSpecular));
    EXPECT_FALSE(kDither.IsEqualTo(nullptr));
}

TEST_F(NiRenderStatePropertiesTest, CopiesCarryTheWholeFlagsWordAndTheirOwnFields) {
    RecordBuilder b = AllRecords();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    for (uint32_t i = 0; i < kStream.GetTopLevelCount(); ++i) {
        NiProperty* pkSource = NiCastTo<NiProperty>(kStream.TopLevelObject(i));
        ASSERT_NE(pkSource, nullptr);
        SCOPED_TRACE(pkSource->GetClassName());
        // Copies carry no name: compare against an unnamed source.
        pkSource->AssignName(nullptr);
        NiRef<NiObject> spCopy = pkSource->MakeCopy();
        ASSERT_NE(spCopy, nullptr);
        ASSERT_NE(spCopy.Get(), pkSource);
        EXPECT_TRUE(spCopy->IsExactly(pkSource->GetTypeRecord()));
        EXPECT_TRUE(spCopy->IsEqualTo(pkSource));
        // Bits that equality ignores are copied too.
        EXPECT_EQ(static_cast<NiProperty*>(spCopy.Get())->GetFlags(), pkSource->GetFlags());
        EXPECT_EQ(OwnDebugLines(*spCopy), OwnDebugLines(*pkSource));
        // The source keeps no copy-map record behind.
        EXPECT_EQ(pkSource->FirstExtraData(), nullptr);
    }
}

TEST_F(NiRenderStatePropertiesTest, DebugLinesNameEachFieldAndEnumeration) {
    struct Case {
        const char* pcWhat;
        std::function<NiProperty*()> kMake;
        std::vector<std::string> kLines;
    };
    const std::vector<Case> kCases = {
        {"default alpha",
         [] { return new NiAlphaProperty; },
         {"--- NiAlphaProperty ---", "m_bAlpha = false", "m_destBlend = ALPHA_INVSRCALPHA"}},
        {"alpha with an unnamed destination factor",
         [] {
             auto* p = new NiAlphaProperty;
             p->SetAlphaBlending(true);
             p->SetFlagField(11, NiAlphaProperty::BLEND_MASK, NiAlphaProperty::DEST_BLEND_SHIFT);
             return p;
         },
         {"--- NiAlphaProperty ---", "m_bAlpha = true", "m_destBlend = UNKNOWN(11)"}},
        {"default fog",
         [] { return new NiFogProperty; },
         {"--- NiFogProperty ---", "m_bFog = false", "m_fDepth = 1.000000e+00",
          "m_uiFunc = FOG_Z_LINEAR", "m_color = (0.000,0.000,0.000)"}},
        {"fog",
         [] {
             auto* p = new NiFogProperty;
             p->SetFog(true);
             p->SetFogFunction(NiFogProperty::FOG_VERTEX_ALPHA);
             p->SetDepth(-0.5f);
             p->SetFogColor(NiRgb(1.0f, 0.5f, 0.25f));
             return p;
         },
         {"--- NiFogProperty ---", "m_bFog = true", "m_fDepth = -5.000000e-01",
          "m_uiFunc = FOG_VERTEX_ALPHA", "m_color = (1.000,0.500,0.250)"}},
        {"default stencil",
         [] { return new NiStencilProperty; },
         {"--- NiStencilProperty ---", "m_bEnable = 0", "m_uiRef = 0", "m_uiMask = 4294967295",
          "m_eTest = TEST_GREATER", "m_eFailAct = ACTION_KEEP", "m_eZFailAct = ACTION_KEEP",
          "m_ePassAct = ACTION_INCREMENT"}},
        {"stencil",
         [] {
             auto* p = new NiStencilProperty;
             p->SetStencilOn(true);
             p->SetStencilFunction(NiStencilProperty::TEST_ALWAYS);
             p->SetStencilReference(3);
             p->SetStencilFailAction(NiStencilProperty::ACTION_INVERT);
             p->SetStencilPassZFailAction(static_cast<NiStencilProperty::Action>(6));
             p->SetStencilPassAction(NiStencilProperty::ACTION_REPLACE);
             return p;
         },
         {"--- NiStencilProperty ---", "m_bEnable = 1", "m_uiRef = 3", "m_uiMask = 4294967295",
          "m_eTest = TEST_ALWAYS", "m_eFailAct = ACTION_INVERT", "m_eZFailAct = UNKNOWN(6)",
          "m_ePassAct = ACTION_REPLACE"}},
        {"default vertex colour",
         [] { return new NiVertexColorProperty; },
         {"--- NiVertexColorProperty ---", "m_eSource = SOURCE_IGNORE",
          "m_eLighting = LIGHTING_E_A_D"}},
        {"vertex colour",
         [] {
             auto* p = new NiVertexColorProperty;
             p->SetSourceMode(NiVertexColorProperty::SOURCE_AMB_DIFF);
             p->SetLightingMode(NiVertexColorProperty::LIGHTING_E);
             return p;
         },
         {"--- NiVertexColorProperty ---", "m_eSource = SOURCE_AMB_DIFF",
          "m_eLighting = LIGHTING_E"}},
        {"z-buffer, write only",
         [] {
             auto* p = new NiZBufferProperty;
             p->SetZBufferWrite(true);
             return p;
         },
         {"--- NiZBufferProperty ---", "m_bZTest = false", "m_bZWrite = true"}},
        {"transparent",
         [] {
             auto* p = new NiTransparentProperty;
             p->SetColor(4000000000u);
             return p;
         },
         {"--- NiTransparentProperty ---", "m_bTransparent = false", "m_uiColor = 4000000000"}},
        {"correction",
         [] { return new NiCorrectionProperty; },
         {"--- NiCorrectionProperty ---", "m_bCorrect = true"}},
        {"dither",
         [] { return new NiDitherProperty; },
         {"--- NiDitherProperty ---", "m_bDither = false"}},
        {"shade",
         [] { return new NiShadeProperty; },
         {"--- NiShadeProperty ---", "m_bSmooth = true"}},
        {"specular",
         [] { return new NiSpecularProperty; },
         {"--- NiSpecularProperty ---", "m_bSpec = false"}},
        {"wireframe",
         [] { return new NiWireframeProperty; },
         {"--- NiWireframeProperty ---", "m_bWireframe = false"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pcWhat);
        NiRef<NiProperty> sp = c.kMake();
        EXPECT_EQ(OwnDebugLines(*sp), c.kLines);
    }

    // The lines follow the named-object part: the first header is the root class's.
    NiRef<NiProperty> sp = new NiShadeProperty;
    std::vector<std::string> kAll = DebugLines(*sp);
    ASSERT_FALSE(kAll.empty());
    EXPECT_EQ(kAll.front(), "--- NiObject ---");
}

namespace {

// A leaf that keeps the state that reaches it, as a shape does.
class StateLeaf : public NiAVObject {
public:
    void ApplyPropertyState(NiPropertyState* pkState) override {
        m_spState = MergePropertyState(pkState, true);
    }
    NiPropertyState* GetPropertyState() const override { return m_spState; }

    NiRef<NiPropertyState> m_spState;
};

// A node record: the named-object part, flags, identity transform at the origin, no
// velocity, the property ids, no collision volume, the child ids and no effects.
RecordBuilder& NodeRecord(RecordBuilder& b, uint32_t uiId, const char* pcName,
                          const std::vector<uint32_t>& kProperties,
                          const std::vector<uint32_t>& kChildren) {
    b.Record("NiNode", uiId).Str(pcName).Link(0).Link(0).U16(0);
    b.F32(0.0f).F32(0.0f).F32(0.0f);
    for (int i = 0; i < 9; ++i) b.F32(i % 4 == 0 ? 1.0f : 0.0f);
    b.F32(1.0f).F32(0.0f).F32(0.0f).F32(0.0f);
    b.U32(static_cast<uint32_t>(kProperties.size()));
    for (uint32_t uiProperty : kProperties) b.Link(uiProperty);
    b.U32(0);
    b.U32(static_cast<uint32_t>(kChildren.size()));
    for (uint32_t uiChild : kChildren) b.Link(uiChild);
    return b.U32(0);
}

}  // namespace

TEST_F(NiRenderStatePropertiesTest, PropertiesOfANodeReachTheStatesOfItsSubtree) {
    // root (blending alpha, z-buffer) -> inner (testing alpha, fog, stencil); the second
    // alpha is nearer the leaves below inner and wins there.
    RecordBuilder b;
    b.Header().TopLevel();
    NodeRecord(b, 1, "root", {2, 3}, {4});
    PropertyPart(b, "NiAlphaProperty", 2, "blend", 0x00ED).U8(0);
    PropertyPart(b, "NiZBufferProperty", 3, nullptr, 0x0003);
    NodeRecord(b, 4, "inner", {5, 6, 7}, {});
    PropertyPart(b, "NiAlphaProperty", 5, "test", 0x12EC).U8(128);
    PropertyPart(b, "NiFogProperty", 6, nullptr, 0x0002).F32(40.0f).F32(0.5f).F32(0.5f).F32(0.5f);
    PropertyPart(b, "NiStencilProperty", 7, nullptr, 0x0000)
        .U8(1)
        .U32(2)
        .U32(1)
        .U32(0xFF)
        .U32(0)
        .U32(0)
        .U32(2);
    b.End();

    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    NiNode* pkRoot = NiCastTo<NiNode>(kStream.TopLevelObject(0));
    ASSERT_NE(pkRoot, nullptr);
    NiNode* pkInner = NiCastTo<NiNode>(pkRoot->GetChildAt(0));
    ASSERT_NE(pkInner, nullptr);
    NiProperty* pkBlend = pkRoot->FindPropertyOfType(NiProperty::ALPHA);
    NiProperty* pkZ = pkRoot->FindPropertyOfType(NiProperty::ZBUFFER);
    NiProperty* pkTest = pkInner->FindPropertyOfType(NiProperty::ALPHA);
    NiProperty* pkFog = pkInner->FindPropertyOfType(NiProperty::FOG);
    NiProperty* pkStencil = pkInner->FindPropertyOfType(NiProperty::STENCIL);
    ASSERT_NE(NiCastTo<NiAlphaProperty>(pkBlend), nullptr);
    ASSERT_NE(NiCastTo<NiZBufferProperty>(pkZ), nullptr);
    ASSERT_NE(NiCastTo<NiAlphaProperty>(pkTest), nullptr);
    ASSERT_NE(NiCastTo<NiFogProperty>(pkFog), nullptr);
    ASSERT_NE(NiCastTo<NiStencilProperty>(pkStencil), nullptr);
    EXPECT_TRUE(static_cast<NiAlphaProperty*>(pkBlend)->GetAlphaBlending());
    EXPECT_EQ(static_cast<NiAlphaProperty*>(pkTest)->GetTestRef(), 128);

    NiRef<StateLeaf> spUnderRoot = new StateLeaf;
    NiRef<StateLeaf> spUnderInner = new StateLeaf;
    pkRoot->InsertChild(spUnderRoot);
    pkInner->InsertChild(spUnderInner);
    pkRoot->RefreshPropertyState();

    struct Case {
        const char* pcWhere;
        StateLeaf* pkLeaf;
        int iType;
        NiProperty* pkExpected;
    };
    const Case kCases[] = {
        {"under root", spUnderRoot, NiProperty::ALPHA, pkBlend},
        {"under root", spUnderRoot, NiProperty::ZBUFFER, pkZ},
        {"under root", spUnderRoot, NiProperty::FOG, NiFogProperty::GetDefault()},
        {"under root", spUnderRoot, NiProperty::STENCIL, NiStencilProperty::GetDefault()},
        {"under root", spUnderRoot, NiProperty::SHADE, NiShadeProperty::GetDefault()},
        {"under inner", spUnderInner, NiProperty::ALPHA, pkTest},
        {"under inner", spUnderInner, NiProperty::ZBUFFER, pkZ},
        {"under inner", spUnderInner, NiProperty::FOG, pkFog},
        {"under inner", spUnderInner, NiProperty::STENCIL, pkStencil},
        {"under inner", spUnderInner, NiProperty::VERTEX_COLOR,
         NiVertexColorProperty::GetDefault()},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.pcWhere) + ", type " + std::to_string(c.iType));
        ASSERT_NE(c.pkLeaf->GetPropertyState(), nullptr);
        // The state shares the very property objects: it never copies them.
        EXPECT_EQ(c.pkLeaf->GetPropertyState()->GetProperty(c.iType), c.pkExpected);
    }

    // The state a node passes on for a later refresh below it agrees.
    NiRef<NiPropertyState> spInnerState = pkInner->AccumulatedPropertyState();
    EXPECT_EQ(spInnerState->GetProperty(NiProperty::ALPHA), pkTest);
    EXPECT_EQ(spInnerState->GetProperty(NiProperty::ZBUFFER), pkZ);

    pkRoot->RemoveChild(spUnderRoot);
    pkInner->RemoveChild(spUnderInner);
}
