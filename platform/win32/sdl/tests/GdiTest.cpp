// The GDI subset over lent pixel memory: text, BitBlt and GetDIBits.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/win32/windows.h"

namespace {

// 16-bit 5-6-5 memory, white.
struct Memory565 {
    int w, h;
    std::vector<std::uint16_t> px;
    Memory565(int width, int height) : w(width), h(height), px(size_t(width) * height, 0xFFFF) {}
    GdiPixelMemory Lend() { return GdiPixelMemory{px.data(), w, h, w * 2, 16, 0xF800, 0x07E0, 0x001F}; }
    std::uint16_t At(int x, int y) const { return px[size_t(y) * w + x]; }
};

TEST(Gdi, TextDrawsGlyphPixelsInTextColourOnly) {
    Memory565 mem(40, 12);
    HDC dc = GdiCreateMemoryDC(mem.Lend());
    ASSERT_NE(dc, nullptr);
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    ASSERT_TRUE(TextOutA(dc, 1, 1, "I", 1));
    // "I" has a vertical stem in its middle column (x = 1 + 2) over rows 1..7.
    int red = 0, white = 0, other = 0;
    for (std::uint16_t p : mem.px) (p == 0xF800 ? red : p == 0xFFFF ? white : other)++;
    EXPECT_GE(red, 7);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(mem.At(3, 4), 0xF800);
    // An opaque background paints the whole cell.
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(0, 0, 255));
    ASSERT_TRUE(TextOutA(dc, 20, 1, "I", 1));
    EXPECT_EQ(mem.At(20, 1), 0x001F);
    GdiDestroyMemoryDC(dc);
}

// Text running past the edges is clipped, never written outside the memory.
TEST(Gdi, TextIsClippedAtTheEdges) {
    std::vector<std::uint16_t> guarded(8 * 8 + 16, 0x1234);
    GdiPixelMemory m{guarded.data() + 8, 8, 8, 16, 16, 0xF800, 0x07E0, 0x001F};
    HDC dc = GdiCreateMemoryDC(m);
    HFONT big = CreateFontA(24, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH, "Arial");
    SelectObject(dc, big);
    SetBkMode(dc, OPAQUE);
    ASSERT_TRUE(TextOutA(dc, -5, -5, "WWWW", 4));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(guarded[size_t(i)], 0x1234);
        EXPECT_EQ(guarded[guarded.size() - 1 - size_t(i)], 0x1234);
    }
    DeleteObject(big);
    GdiDestroyMemoryDC(dc);
}

TEST(Gdi, ScreenshotCopyReadsRowsBottomUpWithMasks) {
    Memory565 mem(4, 3);
    mem.px[0] = 0xF800;               // top-left red
    mem.px[size_t(2) * 4 + 3] = 0x001F;  // bottom-right blue
    HDC dc = GdiCreateMemoryDC(mem.Lend());
    HDC copy = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 4, 3);
    HGDIOBJ old = SelectObject(copy, bmp);
    ASSERT_TRUE(BitBlt(copy, 0, 0, 4, 3, dc, 0, 0, SRCCOPY));
    SelectObject(copy, old);
    struct {
        BITMAPINFOHEADER h;
        DWORD masks[3];
    } info{};
    info.h.biSize = sizeof info.h;
    ASSERT_EQ(GetDIBits(copy, bmp, 0, 3, nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS), 3);
    EXPECT_EQ(info.h.biBitCount, 16);
    EXPECT_EQ(info.h.biCompression, BI_BITFIELDS);
    EXPECT_EQ(info.masks[0], 0xF800u);
    EXPECT_EQ(info.h.biSizeImage, 8u * 3);  // rows padded to 4 bytes
    std::vector<std::uint16_t> rows(4 * 3);
    ASSERT_EQ(GetDIBits(copy, bmp, 0, 3, rows.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS), 3);
    EXPECT_EQ(rows[3], 0x001F);             // first row stored is the bottom one
    EXPECT_EQ(rows[size_t(2) * 4], 0xF800);  // last row stored is the top one
    // 24-bit rows of B, G, R bytes.
    info.h.biBitCount = 24;
    info.h.biCompression = BI_RGB;
    std::vector<std::uint8_t> rgb(12 * 3);
    ASSERT_EQ(GetDIBits(copy, bmp, 0, 3, rgb.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS), 3);
    EXPECT_EQ(rgb[size_t(2) * 12 + 2], 0xFF);  // top-left red, in the last row
    DeleteObject(bmp);
    DeleteDC(copy);
    GdiDestroyMemoryDC(dc);
}

TEST(Gdi, BadHandlesAndLayoutsAreRefused) {
    std::uint16_t px[4];
    EXPECT_EQ(GdiCreateMemoryDC(GdiPixelMemory{px, 2, 2, 2, 16, 0xF800, 0x07E0, 0x001F}), nullptr);  // pitch
    EXPECT_EQ(GdiCreateMemoryDC(GdiPixelMemory{px, 2, 2, 4, 8, 0, 0, 0}), nullptr);
    EXPECT_EQ(GdiCreateMemoryDC(GdiPixelMemory{nullptr, 2, 2, 4, 16, 0xF800, 0x07E0, 0x001F}), nullptr);
    HDC bogus = reinterpret_cast<HDC>(&px);
    EXPECT_FALSE(TextOutA(bogus, 0, 0, "x", 1));
    EXPECT_EQ(SetTextColor(bogus, 0), CLR_INVALID);
    EXPECT_FALSE(DeleteDC(bogus));
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 0, 5), nullptr);
}

}  // namespace
