// Animation data objects: records from independently built bytes, round trips of every
// class and key type, the Euler axis-order layouts, hostile counts, equality, copies and
// debug lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/animation/NiColorData.h"
#include "engine/animation/NiFloatData.h"
#include "engine/animation/NiKeyframeData.h"
#include "engine/animation/NiPosData.h"
#include "engine/animation/NiTextKeyExtraData.h"
#include "engine/animation/NiVisData.h"
#include "engine/animation/tests/AnimationTestSupport.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStringExtraData.h"

// A record that holds one Euler key read with the 2-byte axis order of streams up to
// version "2.60" (the engine's reader refuses files that old, so the layout is reached
// through this record).
class NarrowEulerTestRecord : public NiObject {
    NI_DECLARE_CLASS(NarrowEulerTestRecord)
    NI_DECLARE_CREATE_FUNCTION
public:
    void ReadFromStream(NiStream& kStream) override {
        NiObject::ReadFromStream(kStream);
        m_kKey.ReadFromStream(kStream, false);
    }
    NiEulerRotKey m_kKey;
};
NI_IMPLEMENT_CLASS(NarrowEulerTestRecord, NiObject)
NI_IMPLEMENT_CONCRETE_LOADER(NarrowEulerTestRecord)

// A record whose position sequence already holds one key (x = 7) when its keys are read;
// it notes the first key's x after the read.
class PrefilledSequenceTestRecord : public NiObject {
    NI_DECLARE_CLASS(PrefilledSequenceTestRecord)
    NI_DECLARE_CREATE_FUNCTION
public:
    PrefilledSequenceTestRecord() {
        NiPosKey** ppkKeys = new NiPosKey*[1]{new NiLinPosKey(0, {7, 0, 0})};
        m_kKeys.Replace(ppkKeys, 1, NiAnimationKey::KEY_LINEAR);
    }
    void ReadFromStream(NiStream& kStream) override {
        NiObject::ReadFromStream(kStream);
        m_kKeys.Read(kStream);
        ms_fFirstXAfterRead = m_kKeys.GetKeyAt(0) ? m_kKeys.GetKeyAt(0)->m_kValue.x : -1.0f;
    }
    NiPosKeySequence m_kKeys;
    static inline float ms_fFirstXAfterRead = 0.0f;
};
NI_IMPLEMENT_CLASS(PrefilledSequenceTestRecord, NiObject)
NI_IMPLEMENT_CONCRETE_LOADER(PrefilledSequenceTestRecord)

namespace {

using Key = NiAnimationKey;

class NiAnimationDataTest : public AnimationTest {
protected:
    void SetUp() override {
        AnimationTest::SetUp();
        NarrowEulerTestRecord::RegisterLoader();
        PrefilledSequenceTestRecord::RegisterLoader();
    }

    // Loads built bytes; the first top-level object (with a reference) or null.
    static NiRef<NiObject> Load(const RecordBuilder& b) {
        NiStream kStream;
        if (!kStream.LoadFromMemory(b.Data(), b.Size())) return nullptr;
        return kStream.GetTopLevelCount() ? kStream.TopLevelObject(0) : nullptr;
    }
    static std::vector<uint8_t> Save(const std::vector<NiObject*>& kObjects) {
        NiStream kStream;
        for (NiObject* pkObject : kObjects) kStream.AddTopLevelObject(pkObject);
        std::vector<uint8_t> kBytes;
        EXPECT_TRUE(kStream.SaveToMemory(kBytes));
        return kBytes;
    }
    static std::vector<uint8_t> Save(NiObject* pkObject) {
        return Save(std::vector<NiObject*>{pkObject});
    }
    static std::vector<std::string> DebugLines(const NiObject* pkObject) {
        NiDebugLines kLines;
        pkObject->AppendDebugStrings(kLines);
        std::vector<std::string> kText;
        for (uint32_t i = 0; i < kLines.GetSize(); ++i)
            if (kLines.GetAt(i)) kText.emplace_back(kLines.GetAt(i));
        NiFreeDebugLines(kLines);
        return kText;
    }
};

// Bytes after the four header lines.
std::vector<uint8_t> Body(const std::vector<uint8_t>& kFile) {
    std::size_t uiLines = 0, i = 0;
    while (i < kFile.size() && uiLines < 4) uiLines += kFile[i++] == '\n';
    return std::vector<uint8_t>(kFile.begin() + static_cast<std::ptrdiff_t>(i), kFile.end());
}

NiEulerRotKey* MakeEuler(uint32_t uiOrder) {
    NiEulerRotKey* pkKey = new NiEulerRotKey;
    pkKey->m_uiAxisOrder = uiOrder;
    pkKey->m_akAxes[0].Replace(
        KeyArray<NiFloatKey>({new NiLinFloatKey(0, 0), new NiLinFloatKey(1, 1.5f)}), 2,
        Key::KEY_LINEAR);
    pkKey->m_akAxes[2].Replace(KeyArray<NiFloatKey>({new NiTCBFloatKey(0, 0, 0.1f, 0, 0),
                                                     new NiTCBFloatKey(1, 2, 0, 0.2f, 0),
                                                     new NiTCBFloatKey(2, 1, 0, 0, 0.3f)}),
                               3, Key::KEY_TCB);
    pkKey->FillDerived();
    return pkKey;
}

TEST_F(NiAnimationDataTest, KeyframeDataWithOnlyPositionKeysLoadsFromBuiltBytes) {
    RecordBuilder b;
    b.Header().TopLevel().Record("NiKeyframeData", 1);
    b.U32(0);                          // rotation keys
    b.U32(3).U32(Key::KEY_LINEAR);     // position keys
    b.F32(0).F32(0).F32(0).F32(0);
    b.F32(1).F32(2).F32(4).F32(6);
    b.F32(2).F32(4).F32(8).F32(12);
    b.U32(0);                          // scale keys
    b.End();
    NiRef<NiObject> spObject = Load(b);
    NiKeyframeData* pkData = NiCastTo<NiKeyframeData>(spObject.Get());
    ASSERT_NE(pkData, nullptr) << NiStreamErrorText;
    EXPECT_EQ(pkData->GetNumRotKeys(), 0u);
    EXPECT_EQ(pkData->GetRotKeys(), nullptr);
    EXPECT_EQ(pkData->GetRotKeyType(), 0u);
    ASSERT_EQ(pkData->GetNumPosKeys(), 3u);
    uint32_t uiCursor = 0;
    EXPECT_EQ(NiPosKeyTable::Evaluate(1.5f, pkData->GetPosKeys(), pkData->GetPosKeyType(), 3,
                                      uiCursor),
              NiVec3(3, 6, 9));

    const std::vector<std::string> kLines = DebugLines(pkData);
    ASSERT_GE(kLines.size(), 4u);
    const std::vector<std::string> kTail(kLines.end() - 4, kLines.end());
    EXPECT_EQ(kTail, (std::vector<std::string>{"--- NiKeyframeData ---", "m_uiNumRotKeys = 0",
                                               "m_uiNumPosKeys = 3", "m_uiNumScaleKeys = 0"}));
    EXPECT_EQ(kLines.front(), "--- NiObject ---");

    // The engine's writer gives back the same record bytes.
    EXPECT_EQ(Body(Save(pkData)), Body(b.Bytes()));
}

TEST_F(NiAnimationDataTest, FieldsOfEachStreamLayoutLandWhereTheyBelong) {
    RecordBuilder b;
    b.Header();
    // Rotation keys with the second stored on the far side: aligned at load.
    b.TopLevel().Record("NiKeyframeData", 1).U32(2).U32(Key::KEY_LINEAR);
    b.F32(0).F32(1).F32(0).F32(0).F32(0);
    b.F32(1).F32(-0.70710678f).F32(0).F32(0).F32(-0.70710678f);
    b.U32(0).U32(0);
    b.TopLevel().Record("NiFloatData", 2).U32(1).U32(Key::KEY_BEZIER);
    b.F32(0.5f).F32(3).F32(-1).F32(2);
    b.TopLevel().Record("NiColorData", 3).U32(1).U32(Key::KEY_LINEAR).F32(1).F32(0.1f).F32(0.2f)
        .F32(0.3f).F32(0.4f);
    b.TopLevel().Record("NiVisData", 4).U32(2).F32(0).U8(7).F32(1).U8(0);
    b.TopLevel().Record("NiTextKeyExtraData", 5).Link(0).U32(0).U32(2).F32(0).Str("start")
        .F32(2).U32(0);
    b.End();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    ASSERT_EQ(kStream.GetTopLevelCount(), 5u);

    auto* pkFrames = NiCastTo<NiKeyframeData>(kStream.TopLevelObject(0));
    ASSERT_NE(pkFrames, nullptr);
    EXPECT_GT(pkFrames->GetRotKeys()[1]->m_kQuat.w, 0.0f);
    uint32_t uiCursor = 0;
    EXPECT_TRUE(SameRotation(NiRotKeyTable::Evaluate(0.5f, pkFrames->GetRotKeys(),
                                                     Key::KEY_LINEAR, 2, uiCursor),
                             AboutZ(45)));

    auto* pkFloat = NiCastTo<NiFloatData>(kStream.TopLevelObject(1));
    ASSERT_NE(pkFloat, nullptr);
    const auto* pkBez = static_cast<const NiBezFloatKey*>(pkFloat->GetKeys()[0]);
    EXPECT_EQ(pkBez->m_fTime, 0.5f);
    EXPECT_EQ(pkBez->m_fValue, 3.0f);
    EXPECT_EQ(pkBez->m_fInTan, -1.0f);
    EXPECT_EQ(pkBez->m_fOutTan, 2.0f);

    auto* pkColor = NiCastTo<NiColorData>(kStream.TopLevelObject(2));
    ASSERT_NE(pkColor, nullptr);
    EXPECT_EQ(pkColor->GetKeys()[0]->m_kColor, NiRgba(0.1f, 0.2f, 0.3f, 0.4f));

    auto* pkVis = NiCastTo<NiVisData>(kStream.TopLevelObject(3));
    ASSERT_NE(pkVis, nullptr);
    ASSERT_EQ(pkVis->GetNumKeys(), 2u);
    EXPECT_TRUE(pkVis->GetKeys()[0].m_bVisible);
    EXPECT_FALSE(pkVis->GetKeys()[1].m_bVisible);

    auto* pkText = NiCastTo<NiTextKeyExtraData>(kStream.TopLevelObject(4));
    ASSERT_NE(pkText, nullptr);
    ASSERT_EQ(pkText->GetNumKeys(), 2u);
    EXPECT_STREQ(pkText->GetKeys()[0].GetText(), "start");
    EXPECT_EQ(pkText->GetKeys()[1].GetTime(), 2.0f);
    EXPECT_EQ(pkText->GetKeys()[1].GetText(), nullptr);

    // Written back: the visible byte as 1, the empty text with length 0.
    std::vector<uint8_t> kVis = Body(Save(pkVis));
    RecordBuilder kExpectedVis;
    kExpectedVis.TopLevel().Record("NiVisData", 1).U32(2).F32(0).U8(1).F32(1).U8(0).End();
    EXPECT_EQ(kVis, kExpectedVis.Bytes());
    RecordBuilder kExpectedText;
    kExpectedText.TopLevel().Record("NiTextKeyExtraData", 1).Link(0).U32(0).U32(2).F32(0)
        .Str("start").F32(2).U32(0).End();
    EXPECT_EQ(Body(Save(pkText)), kExpectedText.Bytes());
}

TEST_F(NiAnimationDataTest, EveryClassAndKeyTypeSurvivesARoundTrip) {
    std::vector<NiRef<NiObject>> kObjects;
    auto Add = [&](NiObject* pkObject) { kObjects.emplace_back(pkObject); };

    auto* pkPosLin = new NiPosData;
    pkPosLin->ReplaceKeys(KeyArray<NiPosKey>({new NiLinPosKey(0, {1, 2, 3}),
                                              new NiLinPosKey(1, {4, 5, 6})}),
                          2, Key::KEY_LINEAR);
    auto* pkPosBez = new NiPosData;
    pkPosBez->ReplaceKeys(KeyArray<NiPosKey>({new NiBezPosKey(0, {1, 2, 3}, {0, 1, 0}, {1, 0, 0}),
                                              new NiBezPosKey(2, {3, 2, 1}, {0, 0, 1}, {2, 2, 2})}),
                          2, Key::KEY_BEZIER);
    auto* pkPosTCB = new NiPosData;
    pkPosTCB->ReplaceKeys(KeyArray<NiPosKey>({new NiTCBPosKey(0, {1, 0, 0}, 0.1f, 0.2f, 0.3f),
                                              new NiTCBPosKey(1, {0, 1, 0}, -0.1f, 0, 0),
                                              new NiTCBPosKey(3, {0, 0, 1}, 0, 0, 0.5f)}),
                          3, Key::KEY_TCB);
    for (NiPosData* pkData : {pkPosBez, pkPosTCB}) {
        NiPosKeyTable::GetOperations(pkData->GetKeyType())
            ->pfnFillDerived(pkData->GetKeys(), pkData->GetNumKeys(), 0);
        Add(pkData);
    }
    Add(pkPosLin);

    const uint32_t aeFloatTypes[] = {Key::KEY_LINEAR, Key::KEY_BEZIER, Key::KEY_TCB,
                                     Key::KEY_MULTI_TCB, Key::KEY_TARGET_TCB};
    for (uint32_t eType : aeFloatTypes) {
        auto* pkData = new NiFloatData;
        NiFloatKey* pkKeys[2];
        for (int i = 0; i < 2; ++i) {
            const float t = float(i), v = float(2 + 3 * i);
            switch (eType) {
            case Key::KEY_LINEAR: pkKeys[i] = new NiLinFloatKey(t, v); break;
            case Key::KEY_BEZIER: pkKeys[i] = new NiBezFloatKey(t, v, 0.5f * v, -v); break;
            case Key::KEY_MULTI_TCB:
                pkKeys[i] = new NiMultiTCBFloatKey(t, v, 0.1f, 0.2f, 0.3f);
                break;
            default: pkKeys[i] = new NiTCBFloatKey(t, v, 0.1f, -0.2f, 0.3f); break;
            }
        }
        pkData->ReplaceKeys(KeyArray<NiFloatKey>({pkKeys[0], pkKeys[1]}), 2, eType);
        const auto* pkOps = NiFloatKeyTable::GetOperations(eType);
        if (pkOps->pfnFillDerived) pkOps->pfnFillDerived(pkData->GetKeys(), 2, 0);
        Add(pkData);
    }

    auto* pkColor = new NiColorData;
    pkColor->ReplaceKeys(KeyArray<NiColorKey>({new NiLinColorKey(0, {1, 0, 0, 1}),
                                               new NiLinColorKey(2, {0, 0.5f, 1, 0.25f})}),
                         2, Key::KEY_LINEAR);
    Add(pkColor);

    const uint32_t aeRotTypes[] = {Key::KEY_LINEAR, Key::KEY_BEZIER, Key::KEY_TCB, Key::KEY_EULER};
    for (uint32_t eType : aeRotTypes) {
        auto* pkData = new NiKeyframeData;
        if (eType == Key::KEY_EULER) {
            pkData->SetRotationKeys(KeyArray<NiRotKey>({MakeEuler(7)}), 1, eType);
        } else {
            NiRotKey* pkKeys[3];
            for (int i = 0; i < 3; ++i) {
                const NiQuat kQ = AboutZ(40.0f * float(i));
                if (eType == Key::KEY_LINEAR) pkKeys[i] = new NiLinRotKey(float(i), kQ);
                else if (eType == Key::KEY_BEZIER) pkKeys[i] = new NiBezRotKey(float(i), kQ);
                else pkKeys[i] = new NiTCBRotKey(float(i), kQ, 0.1f, 0.2f, -0.3f);
            }
            pkData->SetRotationKeys(KeyArray<NiRotKey>({pkKeys[0], pkKeys[1], pkKeys[2]}), 3,
                                    eType);
            NiRotKeyTable::GetOperations(eType)->pfnFillDerived(pkData->GetRotKeys(), 3, 0);
        }
        pkData->SetPositionKeys(KeyArray<NiPosKey>({new NiLinPosKey(0, {1, 1, 1})}), 1,
                                Key::KEY_LINEAR);
        pkData->SetScaleKeys(KeyArray<NiFloatKey>({new NiLinFloatKey(0, 1),
                                                   new NiLinFloatKey(4, 2)}),
                             2, Key::KEY_LINEAR);
        Add(pkData);
    }

    auto* pkVis = new NiVisData;
    pkVis->ReplaceKeys(new NiVisKey[3]{{0, true}, {1, false}, {1.5f, true}}, 3);
    Add(pkVis);

    // Two text-key records chained as extra data; one key without text.
    auto* pkText = new NiTextKeyExtraData;
    auto* pkNextText = new NiTextKeyExtraData;
    NiTextKey* pkTextKeys = new NiTextKey[2];
    pkTextKeys[0].SetText("start");
    pkTextKeys[1].SetTime(3.5f);
    pkText->ReplaceKeys(pkTextKeys, 2);
    NiTextKey* pkNextKeys = new NiTextKey[1];
    pkNextKeys[0].SetText("end");
    pkNextText->ReplaceKeys(pkNextKeys, 1);
    pkText->SetNext(pkNextText);
    Add(pkText);

    std::vector<NiObject*> kPlain;
    for (auto& spObject : kObjects) kPlain.push_back(spObject);
    const std::vector<uint8_t> kBytes = Save(kPlain);

    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(kBytes.data(), kBytes.size())) << NiStreamErrorText;
    ASSERT_EQ(kStream.GetTopLevelCount(), kObjects.size());
    std::vector<NiObject*> kLoaded;
    for (uint32_t i = 0; i < kStream.GetTopLevelCount(); ++i) {
        kLoaded.push_back(kStream.TopLevelObject(i));
        EXPECT_TRUE(kObjects[i]->IsEqualTo(kLoaded.back()))
            << i << " " << kObjects[i]->GetClassName();
    }
    EXPECT_EQ(Save(kLoaded), kBytes);

    // The loaded Euler key evaluates like the one it was written from.
    auto* pkEulerData = NiCastTo<NiKeyframeData>(kObjects[kObjects.size() - 3].Get());
    auto* pkEulerLoaded = NiCastTo<NiKeyframeData>(kLoaded[kLoaded.size() - 3]);
    ASSERT_NE(pkEulerLoaded, nullptr);
    ASSERT_EQ(pkEulerLoaded->GetRotKeyType(), uint32_t(Key::KEY_EULER));
    uint32_t uiA = 0, uiB = 0;
    EXPECT_TRUE(SameRotation(
        NiRotKeyTable::Evaluate(0.7f, pkEulerData->GetRotKeys(), Key::KEY_EULER, 1, uiA),
        NiRotKeyTable::Evaluate(0.7f, pkEulerLoaded->GetRotKeys(), Key::KEY_EULER, 1, uiB), 0));
}

TEST_F(NiAnimationDataTest, EulerAxisOrderIsFourBytesAfterVersion260AndTwoBytesUpToIt) {
    // Byte-wise comparison with "2.60": "10.0" sorts before it.
    struct Case {
        const char* pcVersion;
        bool bWide;
    } kVersions[] = {{"2.60", false}, {"2.5", false}, {"10.0", false}, {"2.61", true},
                     {"3.0", true},   {"3.1", true},  {"2.60.1", true}};
    for (const Case& c : kVersions)
        EXPECT_EQ(NiRotKeyTable::IsWideAxisOrderVersion(c.pcVersion), c.bWide) << c.pcVersion;

    // A current file: order as u32, X with one linear key, Y empty, Z with one key.
    RecordBuilder b;
    b.Header().TopLevel().Record("NiKeyframeData", 1).U32(1).U32(Key::KEY_EULER);
    b.U32(5);
    b.U32(1).U32(Key::KEY_LINEAR).F32(0).F32(0.5f);
    b.U32(0);
    b.U32(1).U32(Key::KEY_LINEAR).F32(0).F32(0.25f);
    b.U32(0).U32(0).End();
    NiRef<NiObject> spObject = Load(b);
    auto* pkData = NiCastTo<NiKeyframeData>(spObject.Get());
    ASSERT_NE(pkData, nullptr) << NiStreamErrorText;
    auto* pkEuler = static_cast<NiEulerRotKey*>(pkData->GetRotKeys()[0]);
    EXPECT_EQ(pkEuler->m_uiAxisOrder, 5u);
    EXPECT_EQ(pkEuler->m_akAxes[0].GetNumKeys(), 1u);
    EXPECT_EQ(pkEuler->m_akAxes[1].GetNumKeys(), 0u);
    EXPECT_EQ(pkEuler->m_akAxes[2].GetKeyAt(0)->m_fValue, 0.25f);
    EXPECT_EQ(Body(Save(pkData)), Body(b.Bytes()));

    // An old record: the same key with a 2-byte order; read back and written as 4 bytes.
    RecordBuilder kOld;
    kOld.Header().TopLevel().Record("NarrowEulerTestRecord", 1);
    kOld.U16(5);
    kOld.U32(1).U32(Key::KEY_LINEAR).F32(0).F32(0.5f);
    kOld.U32(0);
    kOld.U32(1).U32(Key::KEY_LINEAR).F32(0).F32(0.25f);
    kOld.End();
    NiRef<NiObject> spOld = Load(kOld);
    auto* pkOld = NiCastTo<NarrowEulerTestRecord>(spOld.Get());
    ASSERT_NE(pkOld, nullptr) << NiStreamErrorText;
    EXPECT_TRUE(pkOld->m_kKey.IsEqual(*pkEuler));

    // A negative 2-byte order widens to a huge one and fails the load.
    RecordBuilder kBad;
    kBad.Header().TopLevel().Record("NarrowEulerTestRecord", 1).U16(0xFFFF).U32(0).U32(0).U32(0)
        .End();
    EXPECT_EQ(Load(kBad).Get(), nullptr);
    EXPECT_EQ(NiStreamErrorCode, NI_STREAM_BAD_VALUE);
}

TEST_F(NiAnimationDataTest, HostileCountsTypesAndOrdersFailTheLoadCleanly) {
    struct Case {
        const char* pcName;
        void (*pfnBody)(RecordBuilder&);
        int32_t iCode;
    } kCases[] = {
        {"huge position count",
         [](RecordBuilder& b) { b.Record("NiPosData", 1).U32(0xFFFFFFFFu).U32(1).F32(0); },
         NI_STREAM_BAD_VALUE},
        {"count of keys of type 0",
         [](RecordBuilder& b) {
             b.Record("NiPosData", 1);
             b.U32(1).U32(0).F32(0).F32(1).F32(2).F32(3);
         },
         NI_STREAM_BAD_VALUE},
        {"float keys of the reserved type",
         [](RecordBuilder& b) {
             b.Record("NiFloatData", 1);
             b.U32(1).U32(4).F32(0).F32(1).F32(0).F32(0).F32(0);
         },
         NI_STREAM_BAD_VALUE},
        {"unknown float type",
         [](RecordBuilder& b) { b.Record("NiFloatData", 1).U32(1).U32(9).F32(0).F32(1); },
         NI_STREAM_BAD_VALUE},
        {"Bezier colour keys",
         [](RecordBuilder& b) {
             b.Record("NiColorData", 1);
             b.U32(1).U32(2).F32(0).F32(1).F32(1).F32(1).F32(1);
         },
         NI_STREAM_BAD_VALUE},
        {"Euler axis order 9",
         [](RecordBuilder& b) {
             b.Record("NiKeyframeData", 1);
             b.U32(1).U32(4).U32(9).U32(0).U32(0).U32(0).U32(0).U32(0);
         },
         NI_STREAM_BAD_VALUE},
        {"huge Euler axis count",
         [](RecordBuilder& b) {
             b.Record("NiKeyframeData", 1);
             b.U32(1).U32(4).U32(0).U32(0x40000000).U32(1).F32(0).F32(0);
         },
         NI_STREAM_BAD_VALUE},
        {"huge scale count after good rotations",
         [](RecordBuilder& b) {
             b.Record("NiKeyframeData", 1).U32(1).U32(1).F32(0).F32(1).F32(0).F32(0).F32(0);
             b.U32(0).U32(0x20000000).U32(1);
         },
         NI_STREAM_BAD_VALUE},
        {"huge visibility count",
         [](RecordBuilder& b) { b.Record("NiVisData", 1).U32(0x7FFFFFFF).F32(0).U8(1); },
         NI_STREAM_BAD_VALUE},
        {"huge text key count",
         [](RecordBuilder& b) {
             b.Record("NiTextKeyExtraData", 1);
             b.Link(0).U32(0).U32(0x10000000).F32(0).U32(0);
         },
         NI_STREAM_BAD_VALUE},
        {"text longer than the file",
         [](RecordBuilder& b) {
             b.Record("NiTextKeyExtraData", 1);
             b.Link(0).U32(0).U32(1).F32(0).U32(5000);
         },
         NI_STREAM_TRUNCATED},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pcName);
        RecordBuilder b;
        b.Header().TopLevel();
        c.pfnBody(b);
        b.End();
        NiStream kStream;
        EXPECT_FALSE(kStream.LoadFromMemory(b.Data(), b.Size()));
        EXPECT_EQ(NiStreamErrorCode, c.iCode) << NiStreamErrorText;
    }
    // A record cut inside its keys fails too, whatever the point of the cut.
    RecordBuilder kWhole;
    kWhole.Header().TopLevel().Record("NiFloatData", 1).U32(3).U32(Key::KEY_TCB);
    for (int i = 0; i < 3; ++i) kWhole.F32(float(i)).F32(1).F32(0).F32(0).F32(0);
    for (std::size_t uiCut = kWhole.Size() - 1; uiCut > kWhole.Size() - 60; --uiCut) {
        NiStream kStream;
        EXPECT_FALSE(kStream.LoadFromMemory(kWhole.Data(), uiCut)) << uiCut;
    }
}

TEST_F(NiAnimationDataTest, KeysWithoutAStreamFormAreWrittenAsAnEmptySequence) {
    // Reserved float keys exist only in memory; a file must stay readable after them.
    NiRef<NiFloatData> spData = new NiFloatData;
    spData->ReplaceKeys(KeyArray<NiFloatKey>({new NiTCBFloatKey(0, 1, 0, 0, 0)}), 1,
                        Key::KEY_RESERVED);
    NiRef<NiPosData> spAfter = new NiPosData;
    spAfter->ReplaceKeys(KeyArray<NiPosKey>({new NiLinPosKey(1, {2, 3, 4})}), 1, Key::KEY_LINEAR);
    const std::vector<uint8_t> kBytes = Save(std::vector<NiObject*>{spData, spAfter});
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(kBytes.data(), kBytes.size())) << NiStreamErrorText;
    ASSERT_EQ(kStream.GetTopLevelCount(), 2u);
    EXPECT_EQ(NiCastTo<NiFloatData>(kStream.TopLevelObject(0))->GetNumKeys(), 0u);
    EXPECT_TRUE(spAfter->IsEqualTo(kStream.TopLevelObject(1)));
}

TEST_F(NiAnimationDataTest, EqualityComparesShapesThenEveryKey) {
    auto Pos = [](uint32_t eType, float fX, uint32_t uiCount) {
        auto* pkData = new NiPosData;
        NiPosKey** ppkKeys = new NiPosKey*[uiCount];
        for (uint32_t i = 0; i < uiCount; ++i) {
            if (eType == Key::KEY_LINEAR) ppkKeys[i] = new NiLinPosKey(float(i), {fX, 0, 0});
            else ppkKeys[i] = new NiBezPosKey(float(i), {fX, 0, 0}, {0, 0, 0}, {0, 0, 0});
        }
        pkData->ReplaceKeys(ppkKeys, uiCount, eType);
        return NiRef<NiPosData>(pkData);
    };
    NiRef<NiPosData> spBase = Pos(Key::KEY_LINEAR, 1, 2);
    EXPECT_TRUE(spBase->IsEqualTo(Pos(Key::KEY_LINEAR, 1, 2)));
    EXPECT_FALSE(spBase->IsEqualTo(Pos(Key::KEY_BEZIER, 1, 2)));  // same keys, other type
    EXPECT_FALSE(spBase->IsEqualTo(Pos(Key::KEY_LINEAR, 2, 2)));
    EXPECT_FALSE(spBase->IsEqualTo(Pos(Key::KEY_LINEAR, 1, 3)));
    EXPECT_FALSE(spBase->IsEqualTo(nullptr));
    NiRef<NiFloatData> spFloat = new NiFloatData;
    NiRef<NiPosData> spEmptyPos = new NiPosData;
    EXPECT_FALSE(spFloat->IsEqualTo(spEmptyPos));  // another class

    // Keyframe data: all three shapes matter, here the scale count alone.
    NiRef<NiKeyframeData> spA = new NiKeyframeData, spB = new NiKeyframeData;
    EXPECT_TRUE(spA->IsEqualTo(spB));
    spB->SetScaleKeys(KeyArray<NiFloatKey>({new NiLinFloatKey(0, 1)}), 1, Key::KEY_LINEAR);
    EXPECT_FALSE(spA->IsEqualTo(spB));
    // Euler keys differing only in the axis order.
    spA->SetRotationKeys(KeyArray<NiRotKey>({MakeEuler(1)}), 1, Key::KEY_EULER);
    spB->SetScaleKeys(nullptr, 0, 0);
    spB->SetRotationKeys(KeyArray<NiRotKey>({MakeEuler(2)}), 1, Key::KEY_EULER);
    EXPECT_FALSE(spA->IsEqualTo(spB));
    spB->SetRotationKeys(KeyArray<NiRotKey>({MakeEuler(1)}), 1, Key::KEY_EULER);
    EXPECT_TRUE(spA->IsEqualTo(spB));

    NiRef<NiVisData> spVisA = new NiVisData, spVisB = new NiVisData;
    spVisA->ReplaceKeys(new NiVisKey[1]{{0, true}}, 1);
    spVisB->ReplaceKeys(new NiVisKey[1]{{0, false}}, 1);
    EXPECT_FALSE(spVisA->IsEqualTo(spVisB));

    auto Text = [](const char* pcText) {
        auto* pkData = new NiTextKeyExtraData;
        pkData->ReplaceKeys(new NiTextKey[1], 1);
        const_cast<NiTextKey*>(pkData->GetKeys())[0].SetText(pcText);
        return NiRef<NiTextKeyExtraData>(pkData);
    };
    NiRef<NiTextKeyExtraData> spText = Text("hit");
    EXPECT_TRUE(spText->IsEqualTo(Text("hit")));
    EXPECT_FALSE(spText->IsEqualTo(Text("hop")));
    EXPECT_FALSE(spText->IsEqualTo(Text(nullptr)));
    EXPECT_TRUE(Text(nullptr)->IsEqualTo(Text(nullptr)));
    NiRef<NiStringExtraData> spString = new NiStringExtraData("hit");
    EXPECT_FALSE(spText->IsEqualTo(spString));
    // Only one of the two has a next record.
    NiRef<NiTextKeyExtraData> spChained = Text("hit");
    spChained->SetNext(new NiExtraData);
    EXPECT_FALSE(spText->IsEqualTo(spChained));
    EXPECT_FALSE(spChained->IsEqualTo(spText));
}

TEST_F(NiAnimationDataTest, KeyDataIsSharedOnCopyWhileTextKeysAreDuplicated) {
    NiRef<NiFloatData> spFloat = new NiFloatData;
    NiRef<NiObject> spCopy = spFloat->MakeCopy();
    EXPECT_EQ(spCopy.Get(), spFloat.Get());
    EXPECT_EQ(spFloat->GetRefCount(), 2);
    for (NiObject* pkData : std::initializer_list<NiObject*>{
             new NiPosData, new NiColorData, new NiKeyframeData, new NiVisData}) {
        NiRef<NiObject> spData = pkData;
        EXPECT_EQ(spData->MakeCopy(), pkData) << pkData->GetClassName();
    }

    NiRef<NiTextKeyExtraData> spText = new NiTextKeyExtraData;
    NiTextKey* pkKeys = new NiTextKey[2];
    pkKeys[0].SetText("go");
    pkKeys[1].SetTime(1.0f);
    spText->ReplaceKeys(pkKeys, 2);
    NiRef<NiObject> spTextCopy = spText->MakeCopy();
    auto* pkCopy = NiCastTo<NiTextKeyExtraData>(spTextCopy.Get());
    ASSERT_NE(pkCopy, nullptr);
    EXPECT_NE(pkCopy, spText.Get());
    EXPECT_TRUE(pkCopy->IsEqualTo(spText));
    EXPECT_NE(pkCopy->GetKeys()[0].GetText(), spText->GetKeys()[0].GetText());
    EXPECT_EQ(pkCopy->GetKeys()[1].GetText(), nullptr);
}

TEST_F(NiAnimationDataTest, DebugLinesNameTheClassAndItsCounts) {
    NiRef<NiVisData> spVis = new NiVisData;
    spVis->ReplaceKeys(new NiVisKey[2], 2);
    NiRef<NiTextKeyExtraData> spText = new NiTextKeyExtraData;
    spText->ReplaceKeys(new NiTextKey[1], 1);
    NiRef<NiPosData> spPos = new NiPosData;
    NiRef<NiFloatData> spFloat = new NiFloatData;
    NiRef<NiColorData> spColor = new NiColorData;
    struct Case {
        const NiObject* pkObject;
        const char* pcFirst;
        std::vector<std::string> kTail;
    } kCases[] = {
        {spVis, "--- NiObject ---", {"--- NiVisData ---", "m_uiNumVisKeys = 2"}},
        {spText, "--- NiExtraData ---", {"--- NiTextKeyExtraData ---", "m_uiNumKeys = 1"}},
        {spPos, "--- NiObject ---", {"--- NiPosData ---", "m_uiNumKeys = 0"}},
        {spFloat, "--- NiObject ---", {"--- NiFloatData ---", "m_uiNumKeys = 0"}},
        {spColor, "--- NiObject ---", {"--- NiColorData ---", "m_uiNumKeys = 0"}},
    };
    for (const Case& c : kCases) {
        const std::vector<std::string> kLines = DebugLines(c.pkObject);
        ASSERT_GE(kLines.size(), 3u);
        EXPECT_EQ(kLines.front(), c.pcFirst);
        EXPECT_EQ(std::vector<std::string>(kLines.end() - 2, kLines.end()), c.kTail);
    }
}

TEST_F(NiAnimationDataTest, AZeroCountOrAFailedReadLeavesTheSequenceAsItWas) {
    struct Case {
        const char* pcName;
        void (*pfnKeys)(RecordBuilder&);
        bool bLoads;
        float fFirstX;  // of the sequence after the read
    } kCases[] = {
        {"zero count", [](RecordBuilder& b) { b.U32(0); }, true, 7.0f},
        {"type 0", [](RecordBuilder& b) { b.U32(1).U32(0); }, false, 7.0f},
        {"cut in the second key",
         [](RecordBuilder& b) { b.U32(2).U32(1).F32(0).F32(1).F32(2).F32(3).F32(1); }, false, 7.0f},
        {"one new key", [](RecordBuilder& b) { b.U32(1).U32(1).F32(0).F32(5).F32(0).F32(0); }, true,
         5.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pcName);
        RecordBuilder b;
        b.Header().TopLevel().Record("PrefilledSequenceTestRecord", 1);
        c.pfnKeys(b);
        if (c.bLoads) b.End();
        NiStream kStream;
        EXPECT_EQ(kStream.LoadFromMemory(b.Data(), b.Size()), c.bLoads);
        EXPECT_EQ(PrefilledSequenceTestRecord::ms_fFirstXAfterRead, c.fFirstX);
    }

    // An array with a count of 0 empties the sequence and is freed by it.
    NiRef<NiKeyframeData> spData = new NiKeyframeData;
    spData->SetPositionKeys(KeyArray<NiPosKey>({new NiLinPosKey(0, {1, 1, 1})}), 1,
                            Key::KEY_LINEAR);
    spData->SetPositionKeys(new NiPosKey*[1], 0, Key::KEY_LINEAR);
    EXPECT_EQ(spData->GetNumPosKeys(), 0u);
    EXPECT_EQ(spData->GetPosKeys(), nullptr);
    EXPECT_EQ(spData->GetPosKeyType(), 0u);
}

}  // namespace
