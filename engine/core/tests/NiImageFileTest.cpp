// Tests of the image file readers: TGA, BMP and SGI files and scene files holding one raw
// image, each written by the test itself (palettized and true colour, with and without
// alpha and run-length coding, bottom-up and top-down), the name rules of NiLoadImageFile,
// and hostile files that must fail or be read without touching memory out of bounds.
#include "engine/core/NiImageFile.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiImage.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiRawImageData.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiSystem.h"
#include "engine/core/testing/ImageFileBytes.h"

namespace {

using namespace image_bytes;
constexpr auto PAL = NiRawImageData::FORMAT_PALETTIZED;
constexpr auto RGB = NiRawImageData::FORMAT_RGB;
constexpr auto RGBA = NiRawImageData::FORMAT_RGBA;

// Run-length SGI: one coded row per (channel, row) in table order.
Bytes SgiRle(uint32_t x, uint32_t y, uint32_t z, const std::vector<Bytes>& kRows) {
    Out o = SgiHeader(1, 1, x, y, z);
    uint32_t uiPos = 512 + 8 * y * z;
    for (const Bytes& kRow : kRows) {
        o.BE32(uiPos);
        uiPos += uint32_t(kRow.size());
    }
    for (const Bytes& kRow : kRows) o.BE32(uint32_t(kRow.size()));
    for (const Bytes& kRow : kRows) o.Raw(kRow);
    return o.k;
}

Bytes PixelsOf(const NiRawImageData& kImage) {
    if (!kImage.GetPixels()) return {};
    return Bytes(kImage.GetPixels(), kImage.GetPixels() + kImage.GetPixelBytes());
}

class NiImageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        NiRegisterCoreClasses();
        char acDir[] = "/tmp/niImageFileXXXXXX";
        ASSERT_NE(mkdtemp(acDir), nullptr);
        m_kDir = acDir;
    }
    void TearDown() override { std::filesystem::remove_all(m_kDir); }

    std::string Write(const std::string& kName, const Bytes& kBytes) {
        std::string kPath = m_kDir + "/" + kName;
        std::FILE* pkFile = std::fopen(kPath.c_str(), "wb");
        EXPECT_NE(pkFile, nullptr);
        if (pkFile) {
            if (!kBytes.empty()) std::fwrite(kBytes.data(), 1, kBytes.size(), pkFile);
            std::fclose(pkFile);
        }
        return kPath;
    }
    // Writes the file and reads it into m_spImage; the reader's answer.
    bool Load(const std::string& kName, const Bytes& kBytes) {
        return NiLoadImageFile(Write(kName, kBytes).c_str(), m_spImage);
    }
    void ExpectImage(NiRawImageData::Format eFormat, uint32_t w, uint32_t h, const Bytes& kPixels,
                     const char* pcWhat) {
        EXPECT_EQ(m_spImage->GetFormat(), eFormat) << pcWhat;
        EXPECT_EQ(m_spImage->GetWidth(), w) << pcWhat;
        EXPECT_EQ(m_spImage->GetHeight(), h) << pcWhat;
        EXPECT_EQ(PixelsOf(*m_spImage), kPixels) << pcWhat;
    }

    std::string m_kDir;
    NiRef<NiRawImageData> m_spImage = new NiRawImageData;
};

}  // namespace

// ----------------------------------------------------------------------------- TGA

TEST_F(NiImageFileTest, TgaImagesOfEveryKindReadTopDown) {
    struct Case {
        const char* pcName;
        Bytes kFile;
        NiRawImageData::Format eFormat;
        uint32_t w, h;
        Bytes kPixels;
    } aCases[] = {
        {"24-bit bottom-up with an ID field and an unused colour map",
         TgaHeader(3, 1, 2, 0, 2, 24, 2, 2, 24, 0x00)
             .Raw({'i', 'd', '!'}).Zeros(6)
             .Raw({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}).k,
         RGB, 2, 2, {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}},
        {"32-bit top-down keeps alpha",
         TgaHeader(0, 0, 2, 0, 0, 0, 1, 2, 32, 0x20).Raw({1, 2, 3, 4, 5, 6, 7, 8}).k,
         RGBA, 1, 2, {3, 2, 1, 4, 7, 6, 5, 8}},
        {"16-bit colours",
         TgaHeader(0, 0, 2, 0, 0, 0, 1, 1, 16, 0x20).Raw({0x1f, 0x7c}).k,
         RGB, 1, 1, {0xf8, 0x00, 0xf8}},
        {"8-bit grey",
         TgaHeader(0, 0, 3, 0, 0, 0, 2, 1, 8, 0x20).Raw({7, 200}).k,
         RGB, 2, 1, {7, 7, 7, 200, 200, 200}},
        {"colour-mapped with a 24-bit map; indices outside it read as black",
         TgaHeader(0, 1, 1, 2, 2, 24, 4, 1, 8, 0x20)
             .Raw({30, 20, 10, 60, 50, 40}).Raw({2, 3, 1, 4}).k,
         RGB, 4, 1, {10, 20, 30, 40, 50, 60, 0, 0, 0, 0, 0, 0}},
        {"colour-mapped with a 32-bit map gives alpha",
         TgaHeader(0, 1, 1, 0, 1, 32, 1, 1, 8, 0x20).Raw({1, 2, 3, 4}).Raw({0}).k,
         RGBA, 1, 1, {3, 2, 1, 4}},
        {"colour-mapped with a 16-bit index beyond every map entry",
         TgaHeader(0, 1, 1, 0, 1, 8, 1, 1, 16, 0x20).Raw({9}).Raw({0xff, 0xff}).k,
         RGB, 1, 1, {0, 0, 0}},
        {"run-length: a 0x83 packet fills 4 pixels, packets run across rows",
         TgaHeader(0, 0, 10, 0, 0, 0, 3, 2, 24, 0x20)
             .Raw({0x83, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9}).k,
         RGB, 3, 2, {3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 6, 5, 4, 9, 8, 7}},
        {"run-length colour-mapped",
         TgaHeader(0, 1, 9, 0, 2, 24, 3, 1, 8, 0x20)
             .Raw({0, 0, 0, 3, 2, 1}).Raw({0x81, 1, 0x00, 0}).k,
         RGB, 3, 1, {1, 2, 3, 1, 2, 3, 0, 0, 0}},
        {"run-length grey, bottom-up",
         TgaHeader(0, 0, 11, 0, 0, 0, 1, 2, 8, 0x00).Raw({0x01, 5, 6}).k,
         RGB, 1, 2, {6, 6, 6, 5, 5, 5}},
        {"interleave 1 stores rows 0, 2, then 1, 3",
         TgaHeader(0, 0, 3, 0, 0, 0, 1, 4, 8, 0x60).Raw({0, 2, 1, 3}).k,
         RGB, 1, 4, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3}},
        {"interleave 2 stores rows 0, 4, then 1, then 2, then 3",
         TgaHeader(0, 0, 3, 0, 0, 0, 1, 5, 8, 0xa0).Raw({0, 4, 1, 2, 3}).k,
         RGB, 1, 5, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}},
    };
    for (const Case& c : aCases) {
        ASSERT_TRUE(Load("a.tga", c.kFile)) << c.pcName;
        ExpectImage(c.eFormat, c.w, c.h, c.kPixels, c.pcName);
    }
}

TEST_F(NiImageFileTest, TgaHeadersOutsideTheRulesAreRefused) {
    struct Case {
        const char* pcName;
        Bytes kFile;
        bool bResult;
    } aCases[] = {
        {"image type 5", TgaHeader(0, 0, 5, 0, 0, 0, 1, 1, 24, 0).Zeros(3).k, false},
        {"colour-mapped without a map", TgaHeader(0, 0, 1, 0, 0, 24, 1, 1, 8, 0).Zeros(1).k, false},
        {"map entries of 12 bits", TgaHeader(0, 1, 1, 0, 1, 12, 1, 1, 8, 0).Zeros(3).k, false},
        {"pixel depth 12", TgaHeader(0, 0, 2, 0, 0, 0, 1, 1, 12, 0).Zeros(3).k, false},
        {"map first + length 16383", TgaHeader(0, 1, 1, 16000, 383, 8, 1, 1, 8, 0).Zeros(400).k, false},
        {"map first + length 16382", TgaHeader(0, 1, 1, 16000, 382, 8, 1, 1, 8, 0).Zeros(400).k, true},
        {"65535 x 65535 at 32 bits", TgaHeader(0, 0, 2, 0, 0, 0, 65535, 65535, 32, 0).Zeros(8).k, false},
        {"a height of 0", TgaHeader(0, 0, 2, 0, 0, 0, 5, 0, 24, 0).k, true},
        {"header only", TgaHeader(0, 0, 2, 0, 0, 0, 2, 2, 24, 0).k, true},
        {"a run packet longer than the image at the end of the file",
         TgaHeader(0, 0, 10, 0, 0, 0, 2, 1, 24, 0).Raw({0xff, 1, 2, 3}).k, true},
        {"a file cut inside the header", Bytes{0, 0, 2, 0}, false},
    };
    for (const Case& c : aCases) EXPECT_EQ(Load("a.tga", c.kFile), c.bResult) << c.pcName;

    // A file that ends early gives zeros where its pixels are missing.
    ASSERT_TRUE(Load("a.tga", TgaHeader(0, 0, 2, 0, 0, 0, 2, 1, 24, 0x20).Raw({1, 2, 3}).k));
    ExpectImage(RGB, 2, 1, {3, 2, 1, 0, 0, 0}, "cut short");
}

// The missing part of a TGA that ends early is what reads past its end decode to: zero
// bytes, so one colour (a map's entry 0, alpha 0 at 32 bits), after a repeated packet that
// was open at the end has run out; the rows follow the file's order and interleave.
TEST_F(NiImageFileTest, TgaCutShortFillsTheRestAsZeroBytesDecode) {
    struct Case {
        const char* pcName;
        Bytes kFile;
        NiRawImageData::Format eFormat;
        uint32_t w, h;
        Bytes kPixels;
    } aCases[] = {
        {"32 bits: black with alpha 0",
         TgaHeader(0, 0, 2, 0, 0, 0, 3, 1, 32, 0x20).Raw({1, 2, 3, 4}).k,
         RGBA, 3, 1, {3, 2, 1, 4, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a cut inside a pixel keeps its bytes",
         TgaHeader(0, 0, 2, 0, 0, 0, 2, 1, 24, 0x20).Raw({1, 2}).k,
         RGB, 2, 1, {0, 2, 1, 0, 0, 0}},
        {"colour-mapped: map entry 0",
         TgaHeader(0, 1, 1, 0, 2, 24, 3, 1, 8, 0x20).Raw({30, 20, 10, 60, 50, 40}).Raw({1}).k,
         RGB, 3, 1, {40, 50, 60, 10, 20, 30, 10, 20, 30}},
        {"run-length: the open repeated packet first",
         TgaHeader(0, 0, 10, 0, 0, 0, 4, 2, 24, 0x20).Raw({0x85, 1, 2, 3}).k,
         RGB, 4, 2, {3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 0, 0, 0, 0, 0, 0}},
        {"run-length with an open raw packet",
         TgaHeader(0, 0, 11, 0, 0, 0, 4, 1, 8, 0x20).Raw({0x03, 9}).k,
         RGB, 4, 1, {9, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"bottom-up, interleaved: the file's rows 1 and 3 are missing",
         TgaHeader(0, 0, 3, 0, 0, 0, 1, 4, 8, 0x40).Raw({7, 8}).k,
         RGB, 1, 4, {0, 0, 0, 8, 8, 8, 0, 0, 0, 7, 7, 7}},
    };
    for (const Case& c : aCases) {
        ASSERT_TRUE(Load("cut.tga", c.kFile)) << c.pcName;
        ExpectImage(c.eFormat, c.w, c.h, c.kPixels, c.pcName);
    }
    // A header of a few bytes claiming 3083 x 3597 pixels: the whole image, all black.
    ASSERT_TRUE(Load("huge.tga", TgaHeader(0, 0, 2, 0, 0, 0, 3083, 3597, 24, 0x00).Raw({5, 6, 7}).k));
    ASSERT_EQ(m_spImage->GetWidth(), 3083u);
    ASSERT_EQ(m_spImage->GetHeight(), 3597u);
    const Bytes kPixels = PixelsOf(*m_spImage);
    const uint32_t uiFirstStored = (3597 - 1) * 3083 * 3;
    EXPECT_EQ(Bytes(kPixels.begin() + uiFirstStored, kPixels.begin() + uiFirstStored + 3), (Bytes{7, 6, 5}));
    EXPECT_EQ(std::count(kPixels.begin(), kPixels.end(), 0), std::ptrdiff_t(kPixels.size() - 3));
}

// ----------------------------------------------------------------------------- BMP

TEST_F(NiImageFileTest, BmpImagesOfEveryDepthReadTopDown) {
    Bytes kPalette256;
    for (uint32_t i = 0; i < 256; ++i) kPalette256.insert(kPalette256.end(), {uint8_t(i), 0, uint8_t(255 - i), 0});
    struct Case {
        const char* pcName;
        Bytes kFile;
        NiRawImageData::Format eFormat;
        uint32_t w, h;
        Bytes kPixels;
    } aCases[] = {
        {"24-bit bottom-up 3 x 2, rows of 9 bytes padded to 12",
         Bmp(3, 2, 24, 0, 0, {},
             {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0}),
         RGB, 3, 2, {13, 12, 11, 16, 15, 14, 19, 18, 17, 3, 2, 1, 6, 5, 4, 9, 8, 7}},
        {"24-bit top-down",
         Bmp(1, -2, 24, 0, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0}),
         RGB, 1, 2, {3, 2, 1, 6, 5, 4}},
        {"32-bit with three channel masks keeps alpha",
         Bmp(1, 1, 32, 3, 0, {}, {1, 2, 3, 4}, 12),
         RGBA, 1, 1, {3, 2, 1, 4}},
        {"a longer info header is passed over",
         Bmp(1, 1, 24, 0, 0, {}, {1, 2, 3, 0}, 0, 124),
         RGB, 1, 1, {3, 2, 1}},
    };
    for (const Case& c : aCases) {
        ASSERT_TRUE(Load("a.bmp", c.kFile)) << c.pcName;
        ExpectImage(c.eFormat, c.w, c.h, c.kPixels, c.pcName);
    }
    // A pixel's colour by column and row from the top, whatever the depth; 0 outside.
    ASSERT_TRUE(Load("a.bmp", aCases[0].kFile));
    EXPECT_EQ(m_spImage->GetRgb(1, 0), 0x100F0Eu);
    EXPECT_EQ(m_spImage->GetRgb(2, 1), 0x090807u);
    EXPECT_EQ(m_spImage->GetRgb(3, 0), 0u);

    // 8 bits with colours used 0 reads 256 entries, blue and red exchanged.
    ASSERT_TRUE(Load("a.bmp", Bmp(2, 1, 8, 0, 0, kPalette256, {255, 1, 0, 0})));
    ExpectImage(PAL, 2, 1, {255, 1}, "8-bit");
    EXPECT_EQ(m_spImage->GetRgb(0, 0), 0x0000FFu);
    EXPECT_EQ(Bytes(m_spImage->GetPalette() + 4 * 255, m_spImage->GetPalette() + 4 * 256), (Bytes{0, 0, 255, 0}));
    EXPECT_EQ(Bytes(m_spImage->GetPalette() + 4, m_spImage->GetPalette() + 7), (Bytes{254, 0, 1}));

    // 4 bits, width 3: (b0 >> 4, b0 & 15, b1 >> 4) per row; two colours used.
    ASSERT_TRUE(Load("a.bmp", Bmp(3, 2, 4, 0, 2, {1, 2, 3, 0, 4, 5, 6, 0},
                                  {0x12, 0x30, 0, 0, 0xab, 0xcd, 0, 0})));
    ExpectImage(PAL, 3, 2, {10, 11, 12, 1, 2, 3}, "4-bit");
    EXPECT_EQ(Bytes(m_spImage->GetPalette(), m_spImage->GetPalette() + 8), (Bytes{3, 2, 1, 0, 6, 5, 4, 0}));
}

TEST_F(NiImageFileTest, BmpHostileHeadersFailOrAreHeldToThePalette) {
    struct Case {
        const char* pcName;
        Bytes kFile;
    } aCases[] = {
        {"32 bits with compression 1", Bmp(1, 1, 32, 1, 0, {}, {1, 2, 3, 4})},
        {"16 bits", Bmp(1, 1, 16, 0, 0, {}, {1, 2, 0, 0})},
        {"info header size 4", Bmp(1, 1, 24, 0, 0, {}, {1, 2, 3, 0}, 0, 4)},
        {"negative width", Bmp(-3, 1, 24, 0, 0, {}, {1, 2, 3, 0})},
        {"huge sizes", Bmp(0x7fffffff, -0x7fffffff - 1, 24, 0, 0, {}, {})},
        {"wrong signature", Bytes{'B', 'X', 0, 0}},
    };
    for (const Case& c : aCases) EXPECT_FALSE(Load("a.bmp", c.kFile)) << c.pcName;

    // 1000 colours: 256 are kept, the rest passed over, and the pixels found where the
    // offset says.
    Bytes kPalette(4000, 0);
    kPalette[4 * 255 + 2] = 77;
    kPalette[4 * 999] = 99;
    ASSERT_TRUE(Load("a.bmp", Bmp(1, 1, 8, 0, 1000, kPalette, {255, 0, 0, 0})));
    ExpectImage(PAL, 1, 1, {255}, "1000 colours");
    EXPECT_EQ(m_spImage->GetPalette()[4 * 255], 77);
}

// ----------------------------------------------------------------------------- SGI

TEST_F(NiImageFileTest, SgiImagesOfOneToFourChannelsReadTopDown) {
    struct Case {
        const char* pcName;
        const char* pcFile;
        Bytes kFile;
        NiRawImageData::Format eFormat;
        uint32_t w, h;
        Bytes kPixels;
    } aCases[] = {
        {"one channel: grey, rows bottom-up", "a.rgb",
         SgiHeader(0, 1, 2, 2, 1).Raw({1, 2, 3, 4}).k,
         RGB, 2, 2, {3, 3, 3, 4, 4, 4, 1, 1, 1, 2, 2, 2}},
        {"two channels: grey and alpha", "a.inta",
         SgiHeader(0, 1, 1, 1, 2).Raw({5, 6}).k,
         RGBA, 1, 1, {5, 5, 5, 6}},
        {"three channels of two-byte samples take the high byte", "a.RGB",
         SgiHeader(0, 2, 1, 1, 3).Raw({0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc}).k,
         RGB, 1, 1, {0x12, 0x56, 0x9a}},
        {"four channels run-length coded", "a.rgba",
         SgiRle(3, 1, 4, {{0x83, 1, 2, 3, 0}, {0x03, 9, 0}, {0x02, 7, 0x81, 8, 0}, {0x03, 255, 0}}),
         RGBA, 3, 1, {1, 9, 7, 255, 2, 9, 7, 255, 3, 9, 8, 255}},
        {"five channels: alpha from channel 3", "a.int",
         SgiHeader(0, 1, 1, 1, 5).Raw({1, 2, 3, 4, 5}).k,
         RGBA, 1, 1, {1, 2, 3, 4}},
    };
    for (const Case& c : aCases) {
        ASSERT_TRUE(Load(c.pcFile, c.kFile)) << c.pcName;
        ExpectImage(c.eFormat, c.w, c.h, c.kPixels, c.pcName);
    }
}

TEST_F(NiImageFileTest, SgiHostileFilesFailOrStayInsideTheirRows) {
    struct Case {
        const char* pcName;
        Bytes kFile;
    } aCases[] = {
        {"wrong magic", SgiHeader(0, 1, 1, 1, 1, 475).Zeros(1).k},
        {"storage 2", SgiHeader(2, 1, 1, 1, 1).Zeros(1).k},
        {"three bytes per channel", SgiHeader(0, 3, 1, 1, 1).Zeros(3).k},
        {"run-length with two bytes per channel", SgiHeader(1, 2, 1, 1, 1).Zeros(16).k},
        {"no channels", SgiHeader(0, 1, 1, 1, 0).k},
        {"huge sizes", SgiHeader(0, 1, 65535, 65535, 4).k},
        {"file of two bytes", Bytes{0x01, 0xda}},
    };
    for (const Case& c : aCases) EXPECT_FALSE(Load("a.rgb", c.kFile)) << c.pcName;

    // Runs past the row's end are cut; a start offset outside the data leaves the row at 0.
    ASSERT_TRUE(Load("a.rgb", SgiRle(2, 2, 1, {{0x7f, 5, 0x85, 1, 2, 3, 4, 5, 0}, {0x02, 9, 0}})));
    ExpectImage(RGB, 2, 2, {9, 9, 9, 9, 9, 9, 5, 5, 5, 5, 5, 5}, "overlong runs");
    Out kBadStart = SgiHeader(1, 1, 2, 1, 1);
    kBadStart.BE32(0xfffffff0).BE32(3).Raw({0x02, 7, 0});
    ASSERT_TRUE(Load("a.rgb", kBadStart.k));
    ExpectImage(RGB, 2, 1, {0, 0, 0, 0, 0, 0}, "start outside the block");
    // Tables promising more rows and bytes than the file holds.
    Out kShortTables = SgiHeader(1, 1, 4, 1000, 60000);
    kShortTables.BE32(0).BE32(0xffffffff);
    EXPECT_TRUE(Load("a.rgb", kShortTables.k));
    Out kHugeLength = SgiHeader(1, 1, 1, 1, 1);
    kHugeLength.BE32(520).BE32(0xffffffff).Raw({0x01, 42, 0});
    ASSERT_TRUE(Load("a.rgb", kHugeLength.k));
    ExpectImage(RGB, 1, 1, {42, 42, 42}, "length beyond the file");
}

// ----------------------------------------------------------------------------- files that end early

// Every reader gives a file cut short exactly what it gives the same file with zero bytes
// after the cut (the bytes reads past the end give), into an image that held other pixels
// of the same size before: rows a reader fills at once past the end are cleared too.
TEST_F(NiImageFileTest, AFileCutShortReadsAsItsWholeWithZerosAfterTheCut) {
    Bytes kPalette3 = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0};
    struct Case {
        const char* pcName;
        const char* pcExtension;
        Bytes kFile;
    } aCases[] = {
        {"BMP 4-bit bottom-up, width 3", ".bmp",
         Bmp(3, 3, 4, 0, 2, {1, 2, 3, 0, 4, 5, 6, 0}, {0x12, 0x30, 0, 0, 0xab, 0xcd, 0, 0, 0x45, 0x67, 0, 0})},
        {"BMP 8-bit top-down", ".bmp", Bmp(2, -3, 8, 0, 3, kPalette3, {1, 2, 0, 0, 2, 1, 0, 0, 0, 1, 0, 0})},
        {"BMP 24-bit bottom-up", ".bmp", Bmp(3, 2, 24, 0, 0, {}, Out().Ramp(24).k)},
        {"BMP 32-bit top-down with channel masks", ".bmp", Bmp(2, -2, 32, 3, 0, {}, Out().Ramp(16).k, 12)},
        {"TGA 24-bit bottom-up", ".tga", TgaHeader(0, 0, 2, 0, 0, 0, 3, 2, 24, 0x00).Ramp(18).k},
        {"TGA run-length across rows", ".tga",
         TgaHeader(0, 0, 10, 0, 0, 0, 3, 3, 24, 0x20).Raw({0x83, 1, 2, 3, 0x02, 4, 5, 6, 7, 8, 9, 10, 11, 12}).k},
        {"TGA colour-mapped, interleaved", ".tga",
         TgaHeader(0, 1, 1, 0, 3, 24, 2, 4, 8, 0x40).Raw({1, 2, 3, 4, 5, 6, 7, 8, 9}).Raw({0, 1, 2, 1, 0, 2, 1, 1}).k},
        {"SGI grey", ".rgb", SgiHeader(0, 1, 2, 3, 1).Ramp(6).k},
        {"SGI two-byte samples, four channels", ".rgba", SgiHeader(0, 2, 2, 2, 4).Ramp(32).k},
        {"SGI run-length, three channels", ".rgb",
         SgiRle(2, 2, 3, {{0x82, 1, 2, 0}, {0x02, 3, 0}, {0x82, 4, 5, 0}, {0x02, 6, 0}, {0x81, 7, 0x01, 8, 0},
                          {0x02, 9, 0}})},
    };
    for (const Case& c : aCases) {
        const std::string kExt = c.pcExtension;
        const std::string kWhole = Write("whole" + kExt, c.kFile);
        // Cuts in the header, and at every byte of the last 48 (the pixels and what comes
        // right before them).
        std::vector<std::size_t> kCuts = {0, 1, 17};
        for (std::size_t uiCut = c.kFile.size() > 48 ? c.kFile.size() - 48 : 0; uiCut <= c.kFile.size(); ++uiCut)
            kCuts.push_back(uiCut);
        for (std::size_t uiCut : kCuts) {
            const Bytes kCut(c.kFile.begin(), c.kFile.begin() + std::ptrdiff_t(uiCut));
            Bytes kPadded = kCut;
            kPadded.resize(c.kFile.size() + 64, 0);
            NiRef<NiRawImageData> spPadded = new NiRawImageData;
            const bool bPadded = NiLoadImageFile(Write("padded" + kExt, kPadded).c_str(), spPadded);
            ASSERT_TRUE(NiLoadImageFile(kWhole.c_str(), m_spImage)) << c.pcName;
            const bool bCut = Load("cut" + kExt, kCut);
            ASSERT_EQ(bCut, bPadded) << c.pcName << ", cut at " << uiCut;
            if (!bCut) continue;
            ExpectImage(spPadded->GetFormat(), spPadded->GetWidth(), spPadded->GetHeight(), PixelsOf(*spPadded),
                        (std::string(c.pcName) + ", cut at " + std::to_string(uiCut)).c_str());
            if (spPadded->GetFormat() == PAL)
                EXPECT_EQ(Bytes(m_spImage->GetPalette(), m_spImage->GetPalette() + NiRawImageData::PALETTE_BYTES),
                          Bytes(spPadded->GetPalette(), spPadded->GetPalette() + NiRawImageData::PALETTE_BYTES))
                    << c.pcName << ", cut at " << uiCut;
        }
    }
}

// A file far shorter than its header says costs a few reads, not one per pixel or row past
// its end (one per row took 11 s for a BMP of 1 x 67,108,864 pixels under the sanitizers).
TEST_F(NiImageFileTest, PixelsPastTheEndOfAShortFileCostNoReads) {
    // The reads the reader asks of the file.
    class CountingFile : public NiBufferedFile {
    public:
        explicit CountingFile(const std::string& kPath) : NiBufferedFile(kPath.c_str(), NiBufferedFile::READ) {}
        unsigned int Read(void* pvDest, unsigned int uiBytes) override {
            ++m_uiReads;
            return NiBufferedFile::Read(pvDest, uiBytes);
        }
        uint64_t m_uiReads = 0;
    };
    using Reader = bool (*)(NiBufferedFile&, NiRawImageData*);
    struct Case {
        const char* pcName;
        Reader pfnRead;
        Bytes kFile;
        uint32_t w, h;
        uint32_t uiTopLeft, uiBottomRight;  // colours
    } aCases[] = {
        {"TGA colour-mapped 65535 x 128, six pixels stored", NiReadTgaImage,
         TgaHeader(0, 1, 1, 0, 4, 24, 65535, 128, 8, 0x20).Raw({0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}).Raw({1, 2}).k,
         65535, 128, 0x030201, 0},
        {"BMP 8-bit top-down 1 x 1,000,000 ending in its palette", NiReadBmpImage,
         Bmp(1, -1000000, 8, 0, 0, {}, {}), 1, 1000000, 0, 0},
        {"BMP 4-bit bottom-up 3 x 1,000,000, two rows stored", NiReadBmpImage,
         Bmp(3, 1000000, 4, 0, 2, {0, 0, 0, 0, 4, 5, 6, 0}, {0x00, 0x10, 0, 0, 0x11, 0x00, 0, 0}), 3, 1000000, 0,
         0x060504},
        {"BMP 24-bit top-down 1 x 1,000,000, cut inside a row", NiReadBmpImage,
         Bmp(1, -1000000, 24, 0, 0, {}, {1, 2, 3, 0, 4}), 1, 1000000, 0x030201, 0},
        {"SGI grey 1 x 65535, one row stored", NiReadSgiImage, SgiHeader(0, 1, 1, 65535, 1).Raw({7}).k, 1, 65535,
         0, 0x070707},
        {"SGI two-byte samples, four channels, 1 x 65535", NiReadSgiImage, SgiHeader(0, 2, 1, 65535, 4).k, 1, 65535,
         0, 0},
    };
    for (const Case& c : aCases) {
        CountingFile kFile(Write("short", c.kFile));
        ASSERT_TRUE(kFile.IsGood());
        ASSERT_TRUE(c.pfnRead(kFile, m_spImage)) << c.pcName;
        EXPECT_EQ(m_spImage->GetWidth(), c.w) << c.pcName;
        EXPECT_EQ(m_spImage->GetHeight(), c.h) << c.pcName;
        EXPECT_EQ(m_spImage->GetRgb(0, 0), c.uiTopLeft) << c.pcName;
        EXPECT_EQ(m_spImage->GetRgb(c.w - 1, c.h - 1), c.uiBottomRight) << c.pcName;
        // The header's fields, the palette or map, and the pixels the file holds.
        EXPECT_LE(kFile.m_uiReads, 64u) << c.pcName;
    }
}

// ----------------------------------------------------------------------------- names

TEST_F(NiImageFileTest, NamesPrefixesAndExtensions) {
    Bytes kTga = TgaHeader(0, 0, 3, 0, 0, 0, 1, 1, 8, 0).Raw({42}).k;
    std::string kPath = Write("a.TGA", kTga);
    EXPECT_TRUE(NiLoadImageFile(("FILE://" + kPath).c_str(), m_spImage));
    ExpectImage(RGB, 1, 1, {42, 42, 42}, "prefix in capitals");
    EXPECT_TRUE(NiLoadImageFile(("file://" + m_kDir + "/A.tga").c_str(), m_spImage)) << "resolver";

    Write("noext", kTga);
    Write("a.jpg", kTga);
    Write("a.tgax", kTga);
    EXPECT_FALSE(NiLoadImageFile(nullptr, m_spImage));
    EXPECT_FALSE(NiLoadImageFile((m_kDir + "/noext").c_str(), m_spImage));
    EXPECT_FALSE(NiLoadImageFile((m_kDir + "/a.jpg").c_str(), m_spImage));
    EXPECT_FALSE(NiLoadImageFile((m_kDir + "/a.tgax").c_str(), m_spImage));
    EXPECT_FALSE(NiLoadImageFile((m_kDir + "/missing.tga").c_str(), m_spImage));
    std::string kLong = "file://" + m_kDir + "/" + std::string(300, 'x') + ".tga";
    EXPECT_FALSE(NiLoadImageFile(kLong.c_str(), m_spImage));
}

TEST_F(NiImageFileTest, SceneFilesHoldingOneRawImageAreImages) {
    auto kSave = [&](const std::string& kName, std::initializer_list<NiObject*> kObjects) {
        NiStream kOut;
        for (NiObject* pkObject : kObjects) kOut.AddTopLevelObject(pkObject);
        std::vector<uint8_t> kBytes;
        EXPECT_TRUE(kOut.SaveToMemory(kBytes));
        return Write(kName, kBytes);
    };
    NiRef<NiRawImageData> spRaw = new NiRawImageData(RGBA, 1, 1);
    spRaw->GetPixels()[2] = 33;
    NiRef<NiRawImageData> spSecond = new NiRawImageData(RGB, 1, 1);
    NiRef<NiNode> spNode = new NiNode;

    std::string kOne = kSave("one.nif", {spRaw});
    ASSERT_TRUE(NiLoadImageFile(kOne.c_str(), m_spImage));
    ExpectImage(RGBA, 1, 1, {0, 0, 33, 0}, "one raw image");
    EXPECT_FALSE(NiLoadImageFile(kSave("two.nif", {spRaw, spSecond}).c_str(), m_spImage));
    EXPECT_FALSE(NiLoadImageFile(kSave("node.nif", {spNode}).c_str(), m_spImage));
    EXPECT_FALSE(NiLoadImageFile(Write("bad.nif", {1, 2, 3}).c_str(), m_spImage));

    // The shared raw image is filled by each read and answered while the read succeeds.
    NiRawImageData* pkShared = NiImage::ReadRawImage(kOne.c_str());
    ASSERT_NE(pkShared, nullptr);
    EXPECT_EQ(pkShared->GetPixels()[2], 33);
    EXPECT_EQ(NiImage::ReadRawImage(Write("b.bmp", Bmp(1, 1, 24, 0, 0, {}, {1, 2, 3, 0})).c_str()), pkShared);
    EXPECT_EQ(PixelsOf(*pkShared), (Bytes{3, 2, 1}));
    EXPECT_EQ(NiImage::ReadRawImage((m_kDir + "/missing.bmp").c_str()), nullptr);
}
