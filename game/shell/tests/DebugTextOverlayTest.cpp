// The debug text overlay: drawing on a surface's device context, the log copy and the
// line queue.
#include "game/shell/DebugTextOverlay.h"

#include "platform/d3d7/ddraw.h"
#include "platform/win32/Gdi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A 32-bit surface in memory whose device context draws into its pixels; every other
// operation is unsupported.
class MemorySurface : public IDirectDrawSurface7 {
public:
    MemorySurface(int iWidth, int iHeight)
        : m_iWidth(iWidth), m_iHeight(iHeight), m_kPixels(iWidth * iHeight, 0x00FFFFFFu)
    {
    }
    ~MemorySurface() override = default;

    std::uint32_t Pixel(int x, int y) const { return m_kPixels[y * m_iWidth + x] & 0xFFFFFFu; }
    int CountPixels(std::uint32_t uiColor, int iTop, int iBottom) const
    {
        int iCount = 0;
        for (int y = iTop; y < iBottom; ++y)
            for (int x = 0; x < m_iWidth; ++x)
                iCount += Pixel(x, y) == uiColor;
        return iCount;
    }
    int m_iOpenContexts = 0;
    int m_iContextsTaken = 0;  // a context of a render target costs a read of its picture

    HRESULT QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT AddAttachedSurface(LPDIRECTDRAWSURFACE7) override { return E_NOTIMPL; }
    HRESULT Blt(LPRECT, LPDIRECTDRAWSURFACE7, LPRECT, DWORD, LPDDBLTFX) override { return E_NOTIMPL; }
    HRESULT BltFast(DWORD, DWORD, LPDIRECTDRAWSURFACE7, LPRECT, DWORD) override { return E_NOTIMPL; }
    HRESULT DeleteAttachedSurface(DWORD, LPDIRECTDRAWSURFACE7) override { return E_NOTIMPL; }
    HRESULT Flip(LPDIRECTDRAWSURFACE7, DWORD) override { return E_NOTIMPL; }
    HRESULT GetAttachedSurface(LPDDSCAPS2, LPDIRECTDRAWSURFACE7*) override { return E_NOTIMPL; }
    HRESULT GetCaps(LPDDSCAPS2) override { return E_NOTIMPL; }
    HRESULT GetClipper(LPDIRECTDRAWCLIPPER*) override { return E_NOTIMPL; }
    HRESULT GetColorKey(DWORD, LPDDCOLORKEY) override { return E_NOTIMPL; }
    HRESULT GetDC(HDC* phDC) override
    {
        GdiPixelMemory kMemory{m_kPixels.data(), m_iWidth, m_iHeight, m_iWidth * 4, 32,
                               0x00FF0000u, 0x0000FF00u, 0x000000FFu};
        *phDC = GdiCreateMemoryDC(kMemory);
        if (!*phDC)
            return DDERR_GENERIC;
        ++m_iOpenContexts;
        ++m_iContextsTaken;
        return DD_OK;
    }
    HRESULT GetPalette(LPDIRECTDRAWPALETTE*) override { return E_NOTIMPL; }
    HRESULT GetPixelFormat(LPDDPIXELFORMAT) override { return E_NOTIMPL; }
    HRESULT GetSurfaceDesc(LPDDSURFACEDESC2) override { return E_NOTIMPL; }
    HRESULT IsLost() override { return DD_OK; }
    HRESULT Lock(LPRECT, LPDDSURFACEDESC2, DWORD, HANDLE) override { return E_NOTIMPL; }
    HRESULT ReleaseDC(HDC hDC) override
    {
        GdiDestroyMemoryDC(hDC);
        --m_iOpenContexts;
        return DD_OK;
    }
    HRESULT Restore() override { return E_NOTIMPL; }
    HRESULT SetClipper(LPDIRECTDRAWCLIPPER) override { return E_NOTIMPL; }
    HRESULT SetColorKey(DWORD, LPDDCOLORKEY) override { return E_NOTIMPL; }
    HRESULT SetPalette(LPDIRECTDRAWPALETTE) override { return E_NOTIMPL; }
    HRESULT Unlock(LPRECT) override { return E_NOTIMPL; }
    HRESULT GetDDInterface(LPVOID*) override { return E_NOTIMPL; }

private:
    int m_iWidth;
    int m_iHeight;
    std::vector<std::uint32_t> m_kPixels;
};

std::string ReadAll(std::FILE* pkFile)
{
    std::fflush(pkFile);
    std::rewind(pkFile);
    std::string kText;
    char acBuffer[512];
    std::size_t uiRead;
    while ((uiRead = std::fread(acBuffer, 1, sizeof(acBuffer), pkFile)) > 0)
        kText.append(acBuffer, uiRead);
    return kText;
}

TEST(DebugTextOverlayTest, DrawsLinesDownTheSurfaceInTheTextColour)
{
    MemorySurface kSurface(160, 60);
    DebugTextOverlay kOverlay(&kSurface);
    EXPECT_EQ(GetDebugTextOverlay(), &kOverlay);
    kOverlay.SetTextColor(RGB(255, 0, 0)); // a Windows colour: red in the low byte

    kOverlay.BeginDraw();
    ASSERT_TRUE(kOverlay.IsDrawing());
    kOverlay.Printf("FPS %d", 60);
    EXPECT_EQ(kOverlay.GetY(), 10);
    kOverlay.Printf("%s", "Second");
    kOverlay.EndDraw();
    EXPECT_EQ(kSurface.m_iOpenContexts, 0);

    // Red text on the untouched white, in the first two line bands only.
    EXPECT_GT(kSurface.CountPixels(0xFF0000u, 0, 10), 0);
    EXPECT_GT(kSurface.CountPixels(0xFF0000u, 10, 20), 0);
    EXPECT_EQ(kSurface.CountPixels(0xFF0000u, 30, 60), 0);
    EXPECT_EQ(kSurface.CountPixels(0xFFFFFFu, 0, 60) + kSurface.CountPixels(0xFF0000u, 0, 60),
              160 * 60);

    // A disabled overlay draws nothing.
    int iRedBefore = kSurface.CountPixels(0xFF0000u, 0, 60);
    kOverlay.SetEnabled(false);
    kOverlay.SetTextColor(RGB(0, 0, 255));
    kOverlay.BeginDraw();
    kOverlay.Printf("WWWWWWWW");
    kOverlay.EndDraw();
    EXPECT_EQ(kSurface.CountPixels(0xFF0000u, 0, 60), iRedBefore);
    EXPECT_EQ(kSurface.CountPixels(0x0000FFu, 0, 60), 0);
}

TEST(DebugTextOverlayTest, DisabledOverlayTakesNoContextUntilEnabledDuringThePass)
{
    MemorySurface kSurface(160, 60);
    DebugTextOverlay kOverlay(&kSurface);
    kOverlay.SetEnabled(false);
    for (int i = 0; i < 3; ++i) {
        kOverlay.BeginDraw();
        EXPECT_TRUE(kOverlay.IsDrawing());
        kOverlay.Printf("FPS: %d", i);
        kOverlay.EndDraw();
    }
    EXPECT_EQ(kSurface.m_iContextsTaken, 0);
    EXPECT_EQ(kSurface.CountPixels(0x000000u, 0, 60), 0);

    // Enabled within the pass: the next line is drawn, on the line the pass has reached.
    kOverlay.BeginDraw();
    kOverlay.Printf("first");
    kOverlay.SetEnabled(true);
    kOverlay.Printf("second");
    kOverlay.EndDraw();
    EXPECT_EQ(kSurface.m_iContextsTaken, 1);
    EXPECT_EQ(kSurface.m_iOpenContexts, 0);
    EXPECT_EQ(kSurface.CountPixels(0x000000u, 0, 10), 0);
    EXPECT_GT(kSurface.CountPixels(0x000000u, 10, 20), 0);
}

TEST(DebugTextOverlayTest, QueueKeepsAtMostTwoHundredFiftySixLines)
{
    DebugTextOverlay kOverlay(nullptr);
    std::FILE* pkLog = std::tmpfile();
    ASSERT_NE(pkLog, nullptr);
    kOverlay.SetLogFile(pkLog);
    for (int i = 0; i < 257; ++i)
        kOverlay.QueueLine("line %d;", i);
    EXPECT_EQ(kOverlay.GetQueuedCount(), 256);
    kOverlay.QueueLine("%s", "100% sure");
    kOverlay.FlushQueue();
    EXPECT_EQ(kOverlay.GetQueuedCount(), 0);
    std::string kLog = ReadAll(pkLog);
    EXPECT_EQ(kLog.find("line 256;"), std::string::npos);
    EXPECT_NE(kLog.find("line 0;line 1;"), std::string::npos);
    EXPECT_NE(kLog.find("line 255;"), std::string::npos);

    // Logging off, or a disabled overlay's queue, writes nothing more.
    kOverlay.SetLogToFile(false);
    kOverlay.Printf("not logged");
    kOverlay.SetLogToFile(true);
    kOverlay.SetEnabled(false);
    kOverlay.QueueLine("dropped");
    kOverlay.FlushQueue();
    EXPECT_EQ(ReadAll(pkLog), kLog);
    std::fclose(pkLog);
}

TEST(DebugTextOverlayTest, FontSettingsAndCurrentOverlay)
{
    {
        DebugTextOverlay kOverlay(nullptr);
        kOverlay.SetFontSize(20);
        EXPECT_EQ(kOverlay.GetLineStep(), 18);
        kOverlay.SetFaceName("Courier");
        EXPECT_EQ(kOverlay.GetFaceName(), "Courier");
        kOverlay.BeginDraw(); // no surface: nothing begins
        EXPECT_FALSE(kOverlay.IsDrawing());
    }
    EXPECT_EQ(GetDebugTextOverlay(), nullptr);
}

} // namespace
