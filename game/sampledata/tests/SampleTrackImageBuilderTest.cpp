// The menus' track cards: each layout's card shows its own outline (the road where the
// layout starts, the ground in the corners away from it), short and long cards of a site
// differ, no two cards are the same picture, and the files carry the track table's names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/career/CGameType.h"
#include "game/career/CTrackInfo.h"
#include "game/sampledata/SampleTrackImageBuilder.h"

namespace {

bool IsRoadLike(const SampleColour& k)
{
    return k.r > 200 && k.g > 200 && k.b > 190;
}

std::string Bytes(const SampleCanvas& k)
{
    std::string s;
    for (uint32_t y = 0; y < k.Height(); ++y)
        for (uint32_t x = 0; x < k.Width(); ++x) {
            const SampleColour c = k.Get(static_cast<int>(x), static_cast<int>(y));
            s += {char(c.r), char(c.g), char(c.b)};
        }
    return s;
}

TEST(SampleTrackImageBuilderTest, EachLayoutsCardShowsItsOwnOutline)
{
    std::set<std::string> kSeen;
    for (int iSite = 0; iSite < TRACK_COUNT; ++iSite)
        for (bool bLong : {false, true}) {
            SCOPED_TRACE(iSite * 2 + bLong);
            const SampleCanvas k = BuildSampleTrackMenuImage(iSite, bLong);
            ASSERT_EQ(k.Width(), uint32_t(SAMPLE_TRACK_IMAGE_WIDTH));
            ASSERT_EQ(k.Height(), uint32_t(SAMPLE_TRACK_IMAGE_HEIGHT));
            // The start: the kerb-coloured marker on the outline, inside the picture.
            int x = 0, y = 0;
            SampleTrackImageStart(iSite, bLong, x, y);
            ASSERT_GT(x, 8);
            ASSERT_LT(x, SAMPLE_TRACK_IMAGE_WIDTH - 8);
            ASSERT_GT(y, 8);
            ASSERT_LT(y, 120);
            const SampleColour kStart = k.Get(x, y);
            const SampleColour kGround = k.Get(10, 64);
            EXPECT_GT(std::abs(kStart.r - kGround.r) + std::abs(kStart.g - kGround.g) + std::abs(kStart.b - kGround.b),
                      60);
            // A closed loop of road: a good share of the picture, not all of it.
            int iRoad = 0;
            for (int py = 0; py < SAMPLE_TRACK_IMAGE_HEIGHT; ++py)
                for (int px = 0; px < SAMPLE_TRACK_IMAGE_WIDTH; ++px)
                    iRoad += IsRoadLike(k.Get(px, py));
            EXPECT_GT(iRoad, 400);
            EXPECT_LT(iRoad, SAMPLE_TRACK_IMAGE_WIDTH * SAMPLE_TRACK_IMAGE_HEIGHT / 3);
            EXPECT_TRUE(kSeen.insert(Bytes(k)).second) << "the same picture as another layout's";
        }
    // The empty card is none of them.
    EXPECT_TRUE(kSeen.insert(Bytes(BuildSampleEmptyTrackImage())).second);
}

// The road-like pixels of a card in 8-connected groups.
int RoadGroups(const SampleCanvas& k)
{
    const int w = static_cast<int>(k.Width()), h = static_cast<int>(k.Height());
    std::vector<int> kGroup(static_cast<size_t>(w * h), 0);
    int iGroups = 0;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (kGroup[static_cast<size_t>(y0 * w + x0)] || !IsRoadLike(k.Get(x0, y0)))
                continue;
            ++iGroups;
            std::vector<std::pair<int, int>> kOpen{{x0, y0}};
            kGroup[static_cast<size_t>(y0 * w + x0)] = iGroups;
            while (!kOpen.empty()) {
                const auto [x, y] = kOpen.back();
                kOpen.pop_back();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || kGroup[static_cast<size_t>(ny * w + nx)] ||
                            !IsRoadLike(k.Get(nx, ny)))
                            continue;
                        kGroup[static_cast<size_t>(ny * w + nx)] = iGroups;
                        kOpen.push_back({nx, ny});
                    }
            }
        }
    return iGroups;
}

// A card shows the layout alone: its road is one piece, with no mark beside it (a light bar
// in the corner read as a flaw in the picture; the screen names the layout in words).
TEST(SampleTrackImageBuilderTest, TheRoadIsTheOnlyLightShapeOnACard)
{
    for (int iSite = 0; iSite < TRACK_COUNT; ++iSite)
        for (bool bLong : {false, true})
            EXPECT_EQ(RoadGroups(BuildSampleTrackMenuImage(iSite, bLong)), 1) << iSite << (bLong ? " long" : " short");
}

TEST(SampleTrackImageBuilderTest, FilesTakeTheTrackTablesImageNames)
{
    EXPECT_EQ(SampleTrackImageFile(0, false), "i_classique_court.nif");
    EXPECT_EQ(SampleTrackImageFile(9, true), "i_stade_long.nif");
    EXPECT_EQ(std::string(EMPTY_PREVIEW), std::string("data/menus/") + SAMPLE_EMPTY_TRACK_IMAGE_FILE);
}

}  // namespace
