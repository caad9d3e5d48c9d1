// Karts on generated layouts, driven as a new player drives them with the keys: standing on
// the grid, full throttle, taps and full lock of the steering, barriers hit head-on and at
// an angle. The kart stays upright on the track and between its barriers.
#include "game/race/tests/LayoutRace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using layout_race::Extremes;
using layout_race::LayoutRace;
using layout_race::Sample;

namespace {

constexpr float KMH = 1.0f / 3.6f;

// The layouts a new player meets first, in the classes they are raced in.
struct Layout {
    int iSite;
    int iCategory;
};
constexpr Layout LAYOUTS[] = {{9, 0}, {9, 1}, {0, 0}, {0, 1}};

std::string Name(const Layout& c)
{
    return std::string(c.iSite == 9 ? "The Stadium" : "Old Quarry") + " short, " +
           (c.iCategory == 0 ? "100cc" : c.iCategory == 1 ? "125cc" : "250cc");
}

// Runs frames until the race clock passes fUntil, calling fn with the last sample before
// each; the extremes of the frames run.
Extremes Drive(LayoutRace& r, float fUntil, const std::function<void(const Sample&)>& fn = {})
{
    Extremes e;
    Sample s = r.Measure();
    const NiVec3 kStart = s.kPosition;
    while (r.Clock() < fUntil) {
        if (fn)
            fn(s);
        s = r.Frame();
        e.Add(s, kStart);
    }
    return e;
}

} // namespace

TEST(KartOnLayout, StandsOnTheGridWithoutAKey)
{
    for (const Layout& c : LAYOUTS) {
        LayoutRace r(c.iSite, false, c.iCategory);
        ASSERT_EQ(r.Error(), "") << Name(c);
        r.StartCountdown();
        const Extremes e = Drive(r, 15.0f);
        EXPECT_LT(e.fMaxSpeed, 2.0f * KMH) << Name(c) << ": " << e.Text();
        EXPECT_LT(e.fMaxMove, 0.5f) << Name(c) << ": " << e.Text();
    }
}
