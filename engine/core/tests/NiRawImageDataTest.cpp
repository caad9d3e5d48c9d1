// Tests of raw images: buffers by format, half-size reduction, conversion into every
// kind of pixel layout, clipped copies, taking over buffers, and the record with hostile
// sizes.
#include "engine/core/NiRawImageData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiPixelLayout.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiStream.h"
#include "engine/core/tests/RecordBuilder.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr auto PAL = NiRawImageData::FORMAT_PALETTIZED;
constexpr auto RGB = NiRawImageData::FORMAT_RGB;
constexpr auto RGBA = NiRawImageData::FORMAT_RGBA;

// A w × h image of the format with the given pixel bytes (and palette entries 0..n as
// R, G, B triples for a palettized one).
NiRawImageData* MakeImage(NiRawImageData::Format eFormat, uint32_t w, uint32_t h,
                          const Bytes& kPixels, const Bytes& kPaletteRgb = {}) {
    NiRawImageData* pkImage = new NiRawImageData(eFormat, w, h);
    EXPECT_EQ(pkImage->GetPixelBytes(), kPixels.size());
    if (!kPixels.empty()) std::memcpy(pkImage->GetPixels(), kPixels.data(), kPixels.size());
    for (size_t i = 0; i < kPaletteRgb.size() / 3; ++i)
        std::memcpy(pkImage->GetPalette() + 4 * i, &kPaletteRgb[3 * i], 3);
    return pkImage;
}

Bytes PixelsOf(const NiRawImageData& kImage) {
    return Bytes(kImage.GetPixels(), kImage.GetPixels() + kImage.GetPixelBytes());
}

Bytes LE16(std::initializer_list<uint16_t> kValues) {
    Bytes k;
    for (uint16_t v : kValues) k.insert(k.end(), {uint8_t(v), uint8_t(v >> 8)});
    return k;
}
Bytes LE32(std::initializer_list<uint32_t> kValues) {
    Bytes k;
    for (uint32_t v : kValues)
        k.insert(k.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    return k;
}

// Layouts a renderer fills for its surfaces, beside the three ready-made ones.
const NiPixelLayout kRgb565 = {0, 16, 0xf800, 0x07e0, 0x001f, 0, 5, 6, 5, 0,
                               3,  2,  3,      8,      11,     5, 0, 0, 0};
const NiPixelLayout kRgba4444 = {0, 16, 0x0f00, 0x00f0, 0x000f, 0xf000, 4, 4, 4, 4,
                                 4, 4,  4,      4,      8,      4,      0, 12, 0};
const NiPixelLayout kBgr24 = {0, 24, 0xff0000, 0xff00, 0xff, 0, 8, 8, 8, 0,
                              0, 0,  0,        8,      16,   8, 0, 0, 0};
const NiPixelLayout kBgra32 = {0, 32, 0xff0000, 0xff00, 0xff, 0xff000000, 8, 8, 8, 8,
                               0, 0,  0,        0,      16,   8,          0, 24, 0};

}  // namespace

TEST(NiRawImageData, SetFormatAllocatesByFormatAndKeepsBytesForTheSameSize) {
    NiRawImageData kDefault;
    EXPECT_EQ(kDefault.GetFormat(), RGB);
    EXPECT_EQ(kDefault.GetPixelStride(), 3u);
    EXPECT_EQ(kDefault.GetPixels(), nullptr);

    struct Case {
        NiRawImageData::Format eFormat;
        uint32_t uiStride;
        bool bPalette;
    } aCases[] = {{PAL, 1, true}, {RGB, 3, false}, {RGBA, 4, false}};
    for (const Case& c : aCases) {
        NiRawImageData kImage;
        ASSERT_TRUE(kImage.SetFormat(c.eFormat, 5, 3));
        EXPECT_EQ(kImage.GetPixelStride(), c.uiStride);
        EXPECT_EQ(kImage.GetRowStride(), 5 * c.uiStride);
        EXPECT_EQ(kImage.GetPixelBytes(), 15u * c.uiStride);
        EXPECT_EQ(kImage.GetPalette() != nullptr, c.bPalette);
        if (c.bPalette) {
            Bytes kZeros(NiRawImageData::PALETTE_BYTES, 0);
            EXPECT_EQ(0, std::memcmp(kImage.GetPalette(), kZeros.data(), kZeros.size()));
        }
        // The same format and size keep the pixels; another size replaces them.
        kImage.GetPixels()[7] = 0x5a;
        uint8_t* pBefore = kImage.GetPixels();
        ASSERT_TRUE(kImage.SetFormat(c.eFormat, 5, 3));
        EXPECT_EQ(kImage.GetPixels(), pBefore);
        EXPECT_EQ(kImage.GetPixels()[7], 0x5a);
        ASSERT_TRUE(kImage.SetFormat(c.eFormat, 2, 2));
        EXPECT_EQ(kImage.GetPixelBytes(), 4u * c.uiStride);
    }
}

TEST(NiRawImageData, SetFormatRefusesUnknownFormatsAndSizesThatWouldWrap) {
    NiRawImageData kImage(RGB, 4, 4);
    EXPECT_FALSE(kImage.SetFormat(3, 4, 4));
    EXPECT_EQ(kImage.GetFormat(), PAL);
    EXPECT_EQ(kImage.GetPixels(), nullptr);
    EXPECT_EQ(kImage.GetPalette(), nullptr);
    EXPECT_EQ(kImage.GetRowStride(), 0u);

    // 65536 × 65536 × 4 is 0 in 32 bits; 0x40000000 × 4 wraps the row stride.
    struct Case {
        NiRawImageData::Format eFormat;
        uint32_t w, h;
    } aCases[] = {{RGBA, 65536, 65536}, {RGBA, 0x40000000, 1}, {RGB, 0x40000000, 0},
                  {PAL, 0xffffffff, 0xffffffff}, {RGB, 8192, 8192}};
    for (const Case& c : aCases) {
        NiRawImageData kHuge;
        EXPECT_FALSE(kHuge.SetFormat(c.eFormat, c.w, c.h)) << c.w << " x " << c.h;
        EXPECT_EQ(kHuge.GetPixels(), nullptr);
        EXPECT_EQ(kHuge.GetWidth(), 0u);
        EXPECT_EQ(kHuge.GetRowStride(), 0u);
    }
}

TEST(NiRawImageData, SetSizeWithinReusesTheBufferForSmallerSizesOnly) {
    NiRawImageData kImage(RGBA, 8, 4);
    uint8_t* pBuffer = kImage.GetPixels();
    EXPECT_FALSE(kImage.SetSizeWithin(9, 4));
    EXPECT_EQ(kImage.GetWidth(), 8u);
    ASSERT_TRUE(kImage.SetSizeWithin(4, 2));
    EXPECT_EQ(kImage.GetRowStride(), 16u);
    EXPECT_EQ(kImage.GetPixels(), pBuffer);
    EXPECT_FALSE(kImage.SetSizeWithin(0x80000000u, 0)) << "row stride would wrap";
}

TEST(NiRawImageData, HalfSizeIsTheTruncatingMeanOfFourPixels) {
    // RGB: red 1, 2, 2, 2 gives 1.
    NiRef<NiRawImageData> spRgb = MakeImage(RGB, 2, 2, {1, 10, 0, 2, 20, 0, 2, 30, 0, 2, 41, 255});
    NiRawImageData kHalf(RGB, 1, 1);
    ASSERT_TRUE(kHalf.MakeHalfSizeOf(spRgb));
    EXPECT_EQ(PixelsOf(kHalf), (Bytes{1, 25, 63}));

    // RGBA averages alpha too; source rows are addressed by their stride.
    NiRef<NiRawImageData> spRgba = MakeImage(
        RGBA, 4, 2, {0, 0, 0, 0,     4, 4, 4, 4,     100, 0, 0, 255, 100, 0, 0, 255,
                     8, 8, 8, 8,     0, 0, 0, 1,     100, 0, 0, 255, 101, 3, 3, 251});
    NiRawImageData kHalfRgba(RGBA, 2, 1);
    ASSERT_TRUE(kHalfRgba.MakeHalfSizeOf(spRgba));
    EXPECT_EQ(PixelsOf(kHalfRgba), (Bytes{3, 3, 3, 3, 100, 0, 0, 254}));

    // A palettized source is expanded through its palette into RGB.
    NiRef<NiRawImageData> spPal = MakeImage(PAL, 2, 2, {0, 1, 1, 2}, {0, 0, 0, 10, 20, 30, 255, 255, 255});
    NiRawImageData kHalfPal(RGB, 1, 1);
    ASSERT_TRUE(kHalfPal.MakeHalfSizeOf(spPal));
    EXPECT_EQ(PixelsOf(kHalfPal), (Bytes{68, 73, 78}));

    NiRawImageData kEmpty(RGB, 0, 0);
    NiRef<NiRawImageData> spNone = new NiRawImageData(RGB, 0, 0);
    EXPECT_TRUE(kEmpty.MakeHalfSizeOf(spNone));
}

TEST(NiRawImageData, HalfSizeRefusesMismatchedFormatsAndSizes) {
    NiRef<NiRawImageData> spRgb3x2 = new NiRawImageData(RGB, 3, 2);
    NiRef<NiRawImageData> spRgb2x2 = new NiRawImageData(RGB, 2, 2);
    NiRef<NiRawImageData> spPal2x2 = new NiRawImageData(PAL, 2, 2);
    NiRawImageData kRgb(RGB, 1, 1), kRgba(RGBA, 1, 1), kPal(PAL, 1, 1);
    EXPECT_FALSE(kRgb.MakeHalfSizeOf(nullptr));
    EXPECT_FALSE(kRgb.MakeHalfSizeOf(spRgb3x2));
    EXPECT_FALSE(kRgba.MakeHalfSizeOf(spRgb2x2));
    EXPECT_FALSE(kRgba.MakeHalfSizeOf(spPal2x2));
    EXPECT_FALSE(kPal.MakeHalfSizeOf(spPal2x2));
}

TEST(NiRawImageData, ConvertsEveryFormatIntoEveryLayout) {
    // Two pixels each: colour (10, 20, 30) and (200, 100, 50); palette index 0 and 1.
    NiRef<NiRawImageData> spPal = MakeImage(PAL, 2, 1, {0, 1}, {10, 20, 30, 200, 100, 50});
    NiRef<NiRawImageData> spRgb = MakeImage(RGB, 2, 1, {10, 20, 30, 200, 100, 50});
    NiRef<NiRawImageData> spRgba = MakeImage(RGBA, 2, 1, {10, 20, 30, 40, 200, 100, 50, 128});

    struct Case {
        const char* pcName;
        NiRawImageData* pkSource;
        const NiPixelLayout* pkLayout;
        bool bResult;
        Bytes kExpected;
    } aCases[] = {
        // Palettized: index bytes as they are; index 0 is transparent black in 16 and 32
        // bits but takes palette entry 0 in 24 bits.
        {"pal-pal8", spPal, &NiPixelLayout::PALETTIZED8, true, {0, 1}},
        {"pal-565", spPal, &kRgb565, true, LE16({0, 0xCB26})},
        {"pal-4444", spPal, &kRgba4444, true, LE16({0, 0xFC63})},
        {"pal-rgb24", spPal, &NiPixelLayout::RGB24, true, {10, 20, 30, 200, 100, 50}},
        {"pal-bgr24", spPal, &kBgr24, true, {30, 20, 10, 50, 100, 200}},
        {"pal-rgba32", spPal, &NiPixelLayout::RGBA32, true, LE32({0, 0xFF3264C8})},
        {"pal-bgra32", spPal, &kBgra32, true, LE32({0, 0xFFC86432})},
        // RGB: alpha 255 where the layout has alpha.
        {"rgb-pal8", spRgb, &NiPixelLayout::PALETTIZED8, false, {}},
        {"rgb-565", spRgb, &kRgb565, true, LE16({0x08A3, 0xCB26})},
        {"rgb-4444", spRgb, &kRgba4444, true, LE16({0xF011, 0xFC63})},
        {"rgb-rgb24", spRgb, &NiPixelLayout::RGB24, true, {10, 20, 30, 200, 100, 50}},
        {"rgb-bgr24", spRgb, &kBgr24, true, {30, 20, 10, 50, 100, 200}},
        {"rgb-rgba32", spRgb, &NiPixelLayout::RGBA32, true, LE32({0xFF1E140A, 0xFF3264C8})},
        {"rgb-bgra32", spRgb, &kBgra32, true, LE32({0xFF0A141E, 0xFFC86432})},
        // RGBA: its own alpha; dropped in 24 bits.
        {"rgba-pal8", spRgba, &NiPixelLayout::PALETTIZED8, false, {}},
        {"rgba-565", spRgba, &kRgb565, true, LE16({0x08A3, 0xCB26})},
        {"rgba-4444", spRgba, &kRgba4444, true, LE16({0x2011, 0x8C63})},
        {"rgba-rgb24", spRgba, &NiPixelLayout::RGB24, true, {10, 20, 30, 200, 100, 50}},
        {"rgba-bgr24", spRgba, &kBgr24, true, {30, 20, 10, 50, 100, 200}},
        {"rgba-rgba32", spRgba, &NiPixelLayout::RGBA32, true, LE32({0x281E140A, 0x803264C8})},
        {"rgba-bgra32", spRgba, &kBgra32, true, LE32({0x280A141E, 0x80C86432})},
    };
    for (const Case& c : aCases) {
        Bytes kOut(8, 0xEE);
        EXPECT_EQ(c.pkSource->ConvertToFormat(*c.pkLayout, 8, kOut.data()), c.bResult) << c.pcName;
        if (!c.bResult) continue;
        Bytes kWritten(kOut.begin(), kOut.begin() + c.kExpected.size());
        EXPECT_EQ(kWritten, c.kExpected) << c.pcName;
        for (size_t i = c.kExpected.size(); i < kOut.size(); ++i)
            EXPECT_EQ(kOut[i], 0xEE) << c.pcName << " wrote past its row at " << i;
    }
}

TEST(NiRawImageData, ConversionRefusesUnknownLayoutsAndHonoursThePitch) {
    NiRef<NiRawImageData> spRgb = MakeImage(RGB, 1, 2, {1, 2, 3, 4, 5, 6});
    NiPixelLayout kOddMasks = NiPixelLayout::RGB24;
    kOddMasks.m_uiRedMask = 0xff00;
    NiPixelLayout k12Bits = NiPixelLayout::RGB24;
    k12Bits.m_ucBitsPerPixel = 12;
    Bytes kOut(16, 0xEE);
    EXPECT_FALSE(spRgb->ConvertToFormat(kOddMasks, 8, kOut.data()));
    EXPECT_FALSE(spRgb->ConvertToFormat(k12Bits, 8, kOut.data()));

    ASSERT_TRUE(spRgb->ConvertToFormat(NiPixelLayout::RGBA32, 8, kOut.data()));
    EXPECT_EQ(kOut, (Bytes{1, 2, 3, 255, 0xEE, 0xEE, 0xEE, 0xEE, 4, 5, 6, 255, 0xEE, 0xEE, 0xEE, 0xEE}));
}

TEST(NiRawImageData, BlitCopiesTheClippedRectangleWithAlpha) {
    // A 10 × 10 source whose pixel (x, y) is (x, y, 7).
    Bytes kSource;
    for (uint8_t y = 0; y < 10; ++y)
        for (uint8_t x = 0; x < 10; ++x) kSource.insert(kSource.end(), {x, y, 7});
    NiRef<NiRawImageData> spSource = MakeImage(RGB, 10, 10, kSource);

    NiRawImageData kDest(RGBA, 4, 4);
    std::memset(kDest.GetPixels(), 0xEE, kDest.GetPixelBytes());
    ASSERT_TRUE(kDest.BlitFrom(spSource, 8, 8, 0.5f));
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            const uint8_t* p = kDest.GetPixels() + y * kDest.GetRowStride() + 4 * x;
            Bytes kPixel(p, p + 4);
            if (x < 2 && y < 2)
                EXPECT_EQ(kPixel, (Bytes{uint8_t(8 + x), uint8_t(8 + y), 7, 127})) << x << "," << y;
            else
                EXPECT_EQ(kPixel, (Bytes{0xEE, 0xEE, 0xEE, 0xEE})) << x << "," << y;
        }
    }

    EXPECT_FALSE(kDest.BlitFrom(spSource, 10, 0, 1.0f));
    EXPECT_FALSE(kDest.BlitFrom(spSource, 0, 10, 1.0f));
    EXPECT_FALSE(kDest.BlitFrom(nullptr, 0, 0, 1.0f));
    NiRawImageData kPalDest(PAL, 4, 4);
    EXPECT_FALSE(kPalDest.BlitFrom(spSource, 0, 0, 1.0f));
}

TEST(NiRawImageData, BlitConvertsBetweenFormats) {
    NiRef<NiRawImageData> spPal = MakeImage(PAL, 2, 1, {1, 0}, {9, 9, 9, 10, 20, 30});
    NiRef<NiRawImageData> spRgba = MakeImage(RGBA, 1, 1, {1, 2, 3, 4});
    struct Case {
        const char* pcName;
        NiRawImageData::Format eDest;
        NiRawImageData* pkSource;
        float fAlpha;
        Bytes kExpected;
    } aCases[] = {
        {"pal-rgba", RGBA, spPal, 1.0f, {10, 20, 30, 255}},
        {"pal-rgb", RGB, spPal, 1.0f, {10, 20, 30}},
        {"rgba-rgba keeps its alpha", RGBA, spRgba, 0.0f, {1, 2, 3, 4}},
        {"rgba-rgb", RGB, spRgba, 1.0f, {1, 2, 3}},
        {"alpha out of range is held to 1", RGBA, spPal, 7.0f, {10, 20, 30, 255}},
        {"negative alpha is held to 0", RGBA, spPal, -1.0f, {10, 20, 30, 0}},
    };
    for (const Case& c : aCases) {
        NiRawImageData kDest(c.eDest, 1, 1);
        ASSERT_TRUE(kDest.BlitFrom(c.pkSource, 0, 0, c.fAlpha)) << c.pcName;
        EXPECT_EQ(PixelsOf(kDest), c.kExpected) << c.pcName;
    }
}

TEST(NiRawImageData, TakeOverMovesTheBuffers) {
    NiRef<NiRawImageData> spFrom = MakeImage(PAL, 2, 1, {3, 4}, {1, 2, 3});
    uint8_t* pPixels = spFrom->GetPixels();
    NiRawImageData kTo(RGBA, 8, 8);
    kTo.TakeOver(spFrom);
    EXPECT_EQ(kTo.GetFormat(), PAL);
    EXPECT_EQ(kTo.GetWidth(), 2u);
    EXPECT_EQ(kTo.GetPixels(), pPixels);
    EXPECT_EQ(kTo.GetPalette()[0], 1);
    EXPECT_EQ(spFrom->GetPixels(), nullptr);
    EXPECT_EQ(spFrom->GetPalette(), nullptr);
    EXPECT_EQ(spFrom->GetWidth(), 2u);
    // An image that gave its buffers away allocates again for the same size.
    ASSERT_TRUE(spFrom->SetFormat(PAL, 2, 1));
    EXPECT_NE(spFrom->GetPixels(), nullptr);
    EXPECT_NE(spFrom->GetPalette(), nullptr);
}

class NiRawImageDataStream : public ::testing::Test {
protected:
    void SetUp() override { NiRegisterCoreClasses(); }
};

TEST_F(NiRawImageDataStream, RecordsRoundTripInEachFormat) {
    NiRef<NiRawImageData> aspImages[] = {
        MakeImage(PAL, 3, 2, {0, 1, 2, 2, 1, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 9}),
        MakeImage(RGB, 1, 2, {1, 2, 3, 4, 5, 6}),
        MakeImage(RGBA, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8}),
    };
    for (NiRawImageData* pkImage : aspImages) {
        NiStream kOut;
        kOut.AddTopLevelObject(pkImage);
        std::vector<uint8_t> kBytes;
        ASSERT_TRUE(kOut.SaveToMemory(kBytes));
        NiStream kIn;
        ASSERT_TRUE(kIn.LoadFromMemory(kBytes.data(), kBytes.size())) << NiStreamErrorText;
        ASSERT_EQ(kIn.GetTopLevelCount(), 1u);
        EXPECT_TRUE(pkImage->IsEqualTo(kIn.TopLevelObject(0)));
    }
    // Equality sees a changed palette entry and a changed pixel.
    NiRef<NiRawImageData> spOther = MakeImage(PAL, 3, 2, {0, 1, 2, 2, 1, 0}, {1, 2, 3, 4, 5, 7});
    EXPECT_FALSE(aspImages[0]->IsEqualTo(spOther));
    NiRef<NiRawImageData> spRgb = MakeImage(RGB, 1, 2, {1, 2, 3, 4, 5, 7});
    EXPECT_FALSE(aspImages[1]->IsEqualTo(spRgb));
    EXPECT_EQ(aspImages[1]->CreateCopy(), aspImages[1].Get());
}

TEST_F(NiRawImageDataStream, RecordBytesAreReadInTheirOrder) {
    RecordBuilder b;
    b.Header().TopLevel().Record("NiRawImageData", 4).U32(2).U32(1).U32(2).Raw("\x01\x02\x03\x04\x05\x06\x07\x08", 8).End();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    NiRawImageData* pkImage = NiCastTo<NiRawImageData>(kStream.TopLevelObject(0));
    ASSERT_NE(pkImage, nullptr);
    EXPECT_EQ(pkImage->GetFormat(), RGBA);
    EXPECT_EQ(pkImage->GetWidth(), 2u);
    EXPECT_EQ(PixelsOf(*pkImage), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));

    NiDebugLines kLines;
    pkImage->AppendDebugStrings(kLines);
    std::string kAll;
    for (uint32_t i = 0; i < kLines.GetSize(); ++i)
        if (kLines.GetAt(i)) kAll += std::string(kLines.GetAt(i)) + "\n";
    NiFreeDebugLines(kLines);
    EXPECT_NE(kAll.find("m_eFormat = FORMAT_RGBA\n"), std::string::npos) << kAll;
    EXPECT_NE(kAll.find("m_uiRowStride = 8\n"), std::string::npos) << kAll;
}

TEST_F(NiRawImageDataStream, HostileRecordsFailTheLoadCleanly) {
    struct Case {
        const char* pcName;
        uint32_t w, h, uiFormat, uiBodyBytes;
    } aCases[] = {
        {"sizes that wrap to 0 in 32 bits", 65536, 65536, 2, 16},
        {"huge sizes, little data", 40000, 40000, 1, 16},
        {"maximum sizes", 0xffffffff, 0xffffffff, 0, 16},
        {"unknown format", 1, 1, 3, 16},
        {"pixels cut short", 4, 4, 2, 60},
        {"palette cut short", 1, 1, 0, 1000},
    };
    for (const Case& c : aCases) {
        RecordBuilder b;
        b.Header().TopLevel().Record("NiRawImageData", 1).U32(c.w).U32(c.h).U32(c.uiFormat);
        b.Raw(Bytes(c.uiBodyBytes, 9).data(), c.uiBodyBytes);
        NiStream kStream;
        EXPECT_FALSE(kStream.LoadFromMemory(b.Data(), b.Size())) << c.pcName;
        EXPECT_NE(NiStreamErrorCode, NI_STREAM_OK) << c.pcName;
        EXPECT_EQ(kStream.GetTopLevelCount(), 0u) << c.pcName;
    }
}
