// The layer's own message box: its text wrapped inside the window, its buttons in a row
// under it, and its picture (text in ink, the default button outlined).
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <string>

#include "platform/win32/sdl/PlainMessageBox.h"

namespace {

bool Inside(const SDL_Rect& r, int iWidth, int iHeight)
{
    return r.x >= 0 && r.y >= 0 && r.x + r.w <= iWidth && r.y + r.h <= iHeight;
}

TEST(PlainMessageBox, TextIsWrappedAtBlanksAndButtonsStandInARowUnderIt)
{
    const std::string kLong = "The folder \"Save\" could not be created. Check that the game's folder can be "
                              "written to, and that a file of that name is not in the way.";
    const std::vector<PlainBoxButton> kButtons{{6, "Yes"}, {7, "No"}, {2, "Cancel"}};
    const PlainBoxLayout k = LayOutPlainBox(kLong + "\nSecond paragraph.", kButtons);
    ASSERT_GE(k.kLines.size(), 3u);
    std::string kJoined;
    for (size_t i = 0; i + 1 < k.kLines.size(); ++i) {
        EXPECT_LE(k.kLines[i].size(), static_cast<size_t>(kPlainBoxLineCharacters)) << k.kLines[i];
        kJoined += (kJoined.empty() ? "" : " ") + k.kLines[i];
    }
    EXPECT_EQ(kJoined, kLong);
    EXPECT_EQ(k.kLines.back(), "Second paragraph.");
    EXPECT_LE(k.iTextX + kPlainBoxLineCharacters * kPlainBoxCellWidth, k.iWidth);
    const int iTextBottom = k.iTextY + static_cast<int>(k.kLines.size()) * kPlainBoxCellHeight;
    ASSERT_EQ(k.kButtons.size(), 3u);
    for (size_t i = 0; i < k.kButtons.size(); ++i) {
        EXPECT_TRUE(Inside(k.kButtons[i], k.iWidth, k.iHeight)) << i;
        EXPECT_GT(k.kButtons[i].y, iTextBottom) << i;
        if (i > 0) {
            EXPECT_GT(k.kButtons[i].x, k.kButtons[i - 1].x + k.kButtons[i - 1].w) << i;
        }
    }
    // A word longer than a line is cut; a short text still gets a window its button fits.
    const PlainBoxLayout kWord = LayOutPlainBox(std::string(130, 'x'), {{1, "OK"}});
    EXPECT_EQ(kWord.kLines.size(), 3u);
    const PlainBoxLayout kShort = LayOutPlainBox("", {{1, "OK"}});
    EXPECT_TRUE(Inside(kShort.kButtons[0], kShort.iWidth, kShort.iHeight));
}

TEST(PlainMessageBox, PictureShowsEachLineInInkAndOutlinesTheDefaultButton)
{
    const std::vector<PlainBoxButton> kButtons{{1, "OK"}, {2, "Cancel"}};
    const PlainBoxLayout k = LayOutPlainBox("The game is already running.\nKart", kButtons);
    SDL_Surface* pkSurface = SDL_CreateRGBSurfaceWithFormat(0, k.iWidth, k.iHeight, 32, SDL_PIXELFORMAT_XRGB8888);
    ASSERT_NE(pkSurface, nullptr);
    DrawPlainBox(pkSurface, k, kButtons, 1);
    auto At = [&](int x, int y) {
        return static_cast<const Uint32*>(pkSurface->pixels)[y * (pkSurface->pitch / 4) + x] & 0xFFFFFF;
    };
    const Uint32 uiBackground = At(1, 1);
    // Each line has dark ink in its band, as wide as its characters.
    for (size_t iLine = 0; iLine < k.kLines.size(); ++iLine) {
        const int y0 = k.iTextY + static_cast<int>(iLine) * (kPlainBoxCellHeight + 4);
        int iInk = 0, iRight = 0;
        for (int y = y0; y < y0 + kPlainBoxCellHeight; ++y)
            for (int x = 0; x < k.iWidth; ++x)
                if (At(x, y) < 0x303030) {
                    ++iInk;
                    iRight = std::max(iRight, x);
                }
        EXPECT_GT(iInk, 20 * static_cast<int>(k.kLines[iLine].size())) << k.kLines[iLine];
        EXPECT_GT(iRight, k.iTextX + static_cast<int>(k.kLines[iLine].size() - 1) * kPlainBoxCellWidth);
    }
    // The default button (Cancel) has the hot edge, the other the plain one; both have labels.
    const SDL_Rect& kOk = k.kButtons[0];
    const SDL_Rect& kCancel = k.kButtons[1];
    EXPECT_NE(At(kCancel.x, kCancel.y + 5), At(kOk.x, kOk.y + 5));
    EXPECT_NE(At(kOk.x, kOk.y + 5), uiBackground);
    for (const SDL_Rect& r : k.kButtons) {
        int iInk = 0;
        for (int y = r.y + 3; y < r.y + r.h - 3; ++y)
            for (int x = r.x + 3; x < r.x + r.w - 3; ++x)
                iInk += At(x, y) < 0x303030;
        EXPECT_GT(iInk, 30);
    }
    SDL_FreeSurface(pkSurface);
}

} // namespace
