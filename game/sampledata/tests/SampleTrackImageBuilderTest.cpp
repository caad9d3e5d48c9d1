// The menus' track cards: each layout's card shows its own outline (the road where the
// layout starts, the ground in the corners away from it), short and long cards of a site
// differ, no two cards are the same picture, and the files carry the track table's names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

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
            ASSERT_LT(x, 216);
            ASSERT_GT(y, 8);
            ASSERT_LT(y, 120);
            const SampleColour kStart = k.Get(x, y);
            const SampleColour kGround = k.Get(10, 64);
            EXPECT_GT(std::abs(kStart.r - kGround.r) + std::abs(kStart.g - kGround.g) + std::abs(kStart.b - kGround.b),
                      60);
            // A closed loop of road: a good share of the picture, not all of it.
            int iRoad = 0;
            for (int py = 0; py < SAMPLE_TRACK_IMAGE_HEIGHT; ++py)
                for (int px = 0; px < 216; ++px)
                    iRoad += IsRoadLike(k.Get(px, py));
            EXPECT_GT(iRoad, 400);
            EXPECT_LT(iRoad, 216 * SAMPLE_TRACK_IMAGE_HEIGHT / 3);
            EXPECT_TRUE(kSeen.insert(Bytes(k)).second) << "the same picture as another layout's";
        }
    // The empty card is none of them.
    EXPECT_TRUE(kSeen.insert(Bytes(BuildSampleEmptyTrackImage())).second);
}

TEST(SampleTrackImageBuilderTest, FilesTakeTheTrackTablesImageNames)
{
    EXPECT_EQ(SampleTrackImageFile(0, false), "i_classique_court.nif");
    EXPECT_EQ(SampleTrackImageFile(9, true), "i_stade_long.nif");
    EXPECT_EQ(std::string(EMPTY_PREVIEW), std::string("data/menus/") + SAMPLE_EMPTY_TRACK_IMAGE_FILE);
}

}  // namespace
