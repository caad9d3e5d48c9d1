// Stream forms of the math value types, through a scene-file save and load.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/NiBoundSphere.h"
#include "engine/core/NiMat3.h"
#include "engine/core/NiObject.h"
#include "engine/core/NiPlaneEq.h"
#include "engine/core/NiQuat.h"
#include "engine/core/NiRgb.h"
#include "engine/core/NiRgba.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiVec2.h"
#include "engine/core/NiVec3.h"

namespace {

// A record holding one value of each type, in this order.
class NiMathValuesTestObject : public NiObject {
    NI_DECLARE_CLASS(NiMathValuesTestObject)
    NI_DECLARE_CREATE_FUNCTION

public:
    // Marks every value so a read that fails can be told from one that ran.
    NiMathValuesTestObject()
        : m_kVec2(-9, -9), m_kVec3(-9, -9, -9), m_kMat3(NiMat3::Identity.Scaled(-9)),
          m_kQuat(-9, -9, -9, -9), m_kRgb(-9, -9, -9), m_kRgba(-9, -9, -9, -9),
          m_kPlane(NiVec3(-9, -9, -9), -9.0f)
    {
        m_kBound.centre = NiVec3(-9, -9, -9);
        m_kBound.radius = -9;
    }

    void ReadFromStream(NiStream& kStream) override
    {
        NiObject::ReadFromStream(kStream);
        m_abRead[0] = m_kVec2.Read(kStream);
        m_abRead[1] = m_kVec3.ReadFromStream(kStream);
        m_abRead[2] = m_kMat3.ReadFromStream(kStream);
        m_abRead[3] = m_kQuat.ReadFromStream(kStream);
        m_abRead[4] = m_kRgb.ReadFromStream(kStream);
        m_abRead[5] = m_kRgba.ReadFromStream(kStream);
        m_abRead[6] = m_kPlane.Read(kStream);
        m_abRead[7] = m_kBound.ReadFromStream(kStream);
        ms_spLastRead = this;
    }

    void WriteToStream(NiStream& kStream) const override
    {
        NiObject::WriteToStream(kStream);
        m_kVec2.Write(kStream);
        m_kVec3.WriteToStream(kStream);
        m_kMat3.WriteToStream(kStream);
        m_kQuat.WriteToStream(kStream);
        m_kRgb.WriteToStream(kStream);
        m_kRgba.WriteToStream(kStream);
        m_kPlane.Write(kStream);
        m_kBound.WriteToStream(kStream);
    }

    // The last object read, kept alive past a failed load.
    static NiRef<NiMathValuesTestObject> ms_spLastRead;

    NiVec2 m_kVec2;
    NiVec3 m_kVec3;
    NiMat3 m_kMat3;
    NiQuat m_kQuat;
    NiRgb m_kRgb;
    NiRgba m_kRgba;
    NiPlaneEq m_kPlane;
    NiBoundSphere m_kBound;
    bool m_abRead[8] = {};
};

NI_IMPLEMENT_CLASS(NiMathValuesTestObject, NiObject)
NI_IMPLEMENT_CONCRETE_LOADER(NiMathValuesTestObject)
NiRef<NiMathValuesTestObject> NiMathValuesTestObject::ms_spLastRead;

// The record's values: 1, 2, 3... in field order, with a negative zero and a value that is
// not a short decimal among them to show that the bits pass unchanged.
NiRef<NiMathValuesTestObject> MakeNumberedObject()
{
    NiRef<NiMathValuesTestObject> spObject = new NiMathValuesTestObject;
    spObject->m_kVec2 = NiVec2(1, 2);
    spObject->m_kVec3 = NiVec3(3, 4, -0.0f);
    spObject->m_kMat3 = NiMat3(6, 7, 8, 9, 10, 11, 12, 13, 0.1f);
    spObject->m_kQuat = NiQuat(15, 16, 17, 18);
    spObject->m_kRgb = NiRgb(19, 20, 21);
    spObject->m_kRgba = NiRgba(22, 23, 24, 25);
    spObject->m_kPlane = NiPlaneEq(NiVec3(26, 27, 28), 29.0f);
    spObject->m_kBound = NiBoundSphere(NiVec3(30, 31, 32), 33);
    return spObject;
}

// The field bytes as the format defines them, built apart from the stream's writer:
// 4-byte little-endian IEEE floats, one after another.
std::vector<std::uint8_t> ExpectedFieldBytes()
{
    const float afFields[] = {1,  2,  3,  4,  -0.0f, 6,  7,  8,  9,  10, 11, 12,
                              13, 0.1f, 15, 16, 17,  18, 19, 20, 21, 22, 23, 24,
                              25, 26, 27, 28, 29,    30, 31, 32, 33};
    std::vector<std::uint8_t> kBytes;
    for (float fValue : afFields) {
        std::uint32_t uiBits;
        std::memcpy(&uiBits, &fValue, 4);
        for (int iShift = 0; iShift < 32; iShift += 8)
            kBytes.push_back(static_cast<std::uint8_t>(uiBits >> iShift));
    }
    return kBytes;
}

// Offset of the record's first field: after the class name (and its length word) and the
// object's link id. 0 when the class name is not in the bytes.
std::size_t FirstFieldOffset(const std::vector<std::uint8_t>& kBytes)
{
    const char* pcName = "NiMathValuesTestObject";
    const std::size_t uiLength = std::strlen(pcName);
    const auto itName = std::search(kBytes.begin(), kBytes.end(), pcName, pcName + uiLength);
    if (itName == kBytes.end())
        return 0;
    return static_cast<std::size_t>(itName - kBytes.begin()) + uiLength + 4;
}

class NiMathStream : public ::testing::Test {
protected:
    static void SetUpTestSuite() { NiMathValuesTestObject::RegisterLoader(); }

    std::vector<std::uint8_t> Save(NiMathValuesTestObject* pkObject)
    {
        NiStream kStream;
        kStream.AddTopLevelObject(pkObject);
        std::vector<std::uint8_t> kBytes;
        EXPECT_TRUE(kStream.SaveToMemory(kBytes));
        return kBytes;
    }
};

} // namespace

TEST_F(NiMathStream, ValuesAreWrittenAsConsecutiveLittleEndianFloats)
{
    const std::vector<std::uint8_t> kBytes = Save(MakeNumberedObject().Get());
    const std::vector<std::uint8_t> kFields = ExpectedFieldBytes();
    EXPECT_EQ(kFields.size(), 33u * 4u);
    const std::size_t uiStart = FirstFieldOffset(kBytes);
    ASSERT_NE(uiStart, 0u);
    ASSERT_LE(uiStart + kFields.size(), kBytes.size());
    EXPECT_TRUE(std::equal(kFields.begin(), kFields.end(),
                           kBytes.begin() + static_cast<std::ptrdiff_t>(uiStart)));
}

TEST_F(NiMathStream, EveryTypeRoundTripsExactly)
{
    const NiRef<NiMathValuesTestObject> spOriginal = MakeNumberedObject();
    const std::vector<std::uint8_t> kBytes = Save(spOriginal.Get());

    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(kBytes.data(), kBytes.size())) << NiStreamErrorText;
    ASSERT_EQ(kStream.GetTopLevelCount(), 1u);
    auto* pkLoaded = NiCastTo<NiMathValuesTestObject>(kStream.TopLevelObject(0));
    ASSERT_NE(pkLoaded, nullptr);
    EXPECT_EQ(pkLoaded->m_kVec2, spOriginal->m_kVec2);
    EXPECT_EQ(pkLoaded->m_kVec3, spOriginal->m_kVec3);
    EXPECT_TRUE(std::signbit(pkLoaded->m_kVec3.z));
    EXPECT_EQ(pkLoaded->m_kMat3, spOriginal->m_kMat3);
    EXPECT_EQ(pkLoaded->m_kQuat, spOriginal->m_kQuat);
    EXPECT_EQ(pkLoaded->m_kRgb, spOriginal->m_kRgb);
    EXPECT_EQ(pkLoaded->m_kRgba, spOriginal->m_kRgba);
    EXPECT_EQ(pkLoaded->m_kPlane, spOriginal->m_kPlane);
    EXPECT_TRUE(pkLoaded->m_kBound.Equals(spOriginal->m_kBound));
    // The bound's flag is not stored: a loaded bound stays marked for recomputation.
    EXPECT_EQ(pkLoaded->m_kBound.unset, 1);
}

TEST_F(NiMathStream, ATruncatedRecordFailsTheLoadAndKeepsUnreadValues)
{
    std::vector<std::uint8_t> kBytes = Save(MakeNumberedObject().Get());
    const std::size_t uiStart = FirstFieldOffset(kBytes);
    ASSERT_NE(uiStart, 0u);
    // Cut inside the matrix: after the two vectors (5 floats) and 4 of its 9 floats.
    kBytes.resize(uiStart + (5 + 4) * 4);

    NiStream kStream;
    EXPECT_FALSE(kStream.LoadFromMemory(kBytes.data(), kBytes.size()));
    EXPECT_EQ(NiStreamErrorCode, NI_STREAM_TRUNCATED);
    EXPECT_EQ(kStream.GetTopLevelCount(), 0u);

    const NiRef<NiMathValuesTestObject> spRead = NiMathValuesTestObject::ms_spLastRead;
    NiMathValuesTestObject::ms_spLastRead = nullptr;
    ASSERT_NE(spRead.Get(), nullptr);
    const bool abExpected[8] = {true, true, false, false, false, false, false, false};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(spRead->m_abRead[i], abExpected[i]) << i;
    EXPECT_EQ(spRead->m_kVec3, NiVec3(3, 4, -0.0f));
    // The matrix had four of its floats in the data: none of them is taken.
    EXPECT_EQ(spRead->m_kMat3, NiMat3::Identity.Scaled(-9));
    EXPECT_EQ(spRead->m_kBound.radius, -9.0f);
}
