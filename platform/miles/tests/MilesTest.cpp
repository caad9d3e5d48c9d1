// Tests of the sound layer through OpenAL Soft's loopback device: rendered samples are read
// back and measured per channel.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <string>

#include "platform/miles/tests/MilesTestSupport.h"

using namespace miles_test;

namespace {

class MilesLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartLoopback());
        AIL_quick_handles(&m_hDriver, nullptr, nullptr);
        ASSERT_NE(m_hDriver, nullptr);
        ASSERT_EQ(AIL_open_3D_provider(1), 0);
        m_hListener = AIL_open_3D_listener(1);
        ASSERT_NE(m_hListener, nullptr);
        // The listener at the origin faces +z in the layer's left-handed frame.
        AIL_set_3D_orientation(m_hListener, 0, 0, 1, 0, 1, 0);
    }
    void TearDown() override {
        AIL_close_3D_listener(m_hListener);
        AIL_close_3D_provider(1);
        AIL_shutdown();
        miles::SetVoiceLimit(64);
    }
    HDIGDRIVER m_hDriver = nullptr;
    H3DPOBJECT m_hListener = nullptr;
};

TEST_F(MilesLoopback, ProvidersIncludeTheDefaultName) {
    HPROENUM next = HPROENUM_FIRST;
    HPROVIDER provider = 0;
    char* name = nullptr;
    int count = 0, fast2d = 0;
    while (AIL_enumerate_3D_providers(&next, &provider, &name)) {
        ++count;
        fast2d += std::strstr(name, "Miles Fast 2D") != nullptr;
    }
    EXPECT_GE(count, 1);
    EXPECT_EQ(fast2d, 1);
}

TEST_F(MilesLoopback, PositionedSampleIsLouderOnItsSide) {
    const std::vector<uint8_t> kWav = SineWav(1.0);
    struct Case {
        float x;
        bool bRightLouder;
    } cases[] = {{5.0f, true}, {-5.0f, false}};
    for (const Case& c : cases) {
        H3DSAMPLE h = AIL_allocate_3D_sample_handle(1);
        ASSERT_NE(h, nullptr);
        ASSERT_NE(AIL_set_3D_sample_file(h, kWav.data()), 0);
        AIL_set_3D_sample_distances(h, 100.0f, 1.0f);
        AIL_set_3D_position(AIL_3D_object(h), c.x, 0, 2);
        AIL_set_3D_sample_loop_count(h, 0);
        AIL_start_3D_sample(h);
        Render(512);
        Loudness k = Render(4096);
        EXPECT_GT(k.dLeft + k.dRight, 0.01) << c.x;
        if (c.bRightLouder)
            EXPECT_GT(k.dRight, 1.5 * k.dLeft) << c.x;
        else
            EXPECT_GT(k.dLeft, 1.5 * k.dRight) << c.x;
        AIL_release_3D_sample_handle(h);
    }
}

TEST_F(MilesLoopback, SampleStatusFollowsPlayStopResumeAndEnd) {
    const std::vector<uint8_t> kWav = SineWav(0.05);
    H3DSAMPLE h = AIL_allocate_3D_sample_handle(1);
    ASSERT_NE(AIL_set_3D_sample_file(h, kWav.data()), 0);
    EXPECT_EQ(AIL_3D_sample_status(h), SMP_DONE);
    AIL_set_3D_sample_loop_count(h, 1);
    AIL_start_3D_sample(h);
    EXPECT_EQ(AIL_3D_sample_status(h), SMP_PLAYING);
    AIL_stop_3D_sample(h);
    EXPECT_EQ(AIL_3D_sample_status(h), SMP_STOPPED);
    EXPECT_LT(Render(1024).dLeft, 1e-4);
    AIL_resume_3D_sample(h);
    EXPECT_EQ(AIL_3D_sample_status(h), SMP_PLAYING);
    Render(44100 / 5);  // longer than the sample
    EXPECT_EQ(AIL_3D_sample_status(h), SMP_DONE);
    AIL_release_3D_sample_handle(h);
}

TEST_F(MilesLoopback, ProviderGrantsVoicesUpToItsLimit) {
    miles::SetVoiceLimit(2);
    H3DSAMPLE a = AIL_allocate_3D_sample_handle(1);
    H3DSAMPLE b = AIL_allocate_3D_sample_handle(1);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(AIL_allocate_3D_sample_handle(1), nullptr);
    AIL_release_3D_sample_handle(a);
    H3DSAMPLE c = AIL_allocate_3D_sample_handle(1);
    EXPECT_NE(c, nullptr);
    AIL_release_3D_sample_handle(b);
    AIL_release_3D_sample_handle(c);
    // A provider that is not open grants none.
    EXPECT_EQ(AIL_allocate_3D_sample_handle(2), nullptr);
}

TEST_F(MilesLoopback, StreamPlaysToItsEndOrLoops) {
    const std::string kPath = ::testing::TempDir() + "stream_test.wav";
    ASSERT_TRUE(WriteFile(kPath, SineWav(0.4, 22050, 2)));
    for (S32 loops : {1, 0}) {
        HSTREAM h = AIL_open_stream(m_hDriver, kPath.c_str(), 0);
        ASSERT_NE(h, nullptr);
        AIL_set_stream_loop_count(h, loops);
        AIL_start_stream(h);
        EXPECT_EQ(AIL_stream_status(h), S32(SMP_PLAYING));
        double dHeard = 0;
        // 1.2 s in blocks of 10 ms, refilled between blocks as the streaming thread does.
        for (int i = 0; i < 120; ++i) {
            miles::PumpStreams();
            Loudness k = Render(441);
            if (i < 30) dHeard += k.dLeft;
        }
        miles::PumpStreams();
        EXPECT_GT(dHeard, 30 * 0.1) << loops;
        EXPECT_EQ(AIL_stream_status(h), S32(loops == 1 ? SMP_DONE : SMP_PLAYING)) << loops;
        AIL_pause_stream(h, 1);
        if (loops == 0) {
            EXPECT_EQ(AIL_stream_status(h), S32(SMP_STOPPED));
        }
        AIL_close_stream(h);
    }
    EXPECT_EQ(AIL_open_stream(m_hDriver, "missing/none.wav", 0), nullptr);
}

TEST_F(MilesLoopback, StreamingThreadAloneKeepsAStreamFed) {
    // Five times longer than the stream's queue: only the thread's refills can carry it.
    const std::string kPath = ::testing::TempDir() + "thread_stream.wav";
    ASSERT_TRUE(WriteFile(kPath, SineWav(2.0, 44100, 1)));
    HSTREAM h = AIL_open_stream(m_hDriver, kPath.c_str(), 0);
    ASSERT_NE(h, nullptr);
    AIL_set_stream_loop_count(h, 1);
    AIL_start_stream(h);
    int iSilentBlocks = 0, iBlocks = 0;
    for (; iBlocks < 40 && AIL_stream_status(h) == S32(SMP_PLAYING); ++iBlocks) {
        // 40 ms of output, then time for the thread (it wakes every 10 ms).
        if (Render(1764).dLeft < 0.01) ++iSilentBlocks;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    EXPECT_EQ(iBlocks, 40);
    EXPECT_EQ(iSilentBlocks, 0);
    AIL_close_stream(h);
}

TEST_F(MilesLoopback, QuickSampleIsCentredAndHalts) {
    const std::vector<uint8_t> kWav = SineWav(1.0, 44100, 1);
    HAUDIO h = AIL_quick_load_mem(kWav.data(), U32(kWav.size()));
    ASSERT_NE(h, nullptr);
    AIL_quick_set_volume(h, 127, 64);
    AIL_quick_play(h, 1);
    EXPECT_EQ(AIL_quick_status(h), S32(SMP_PLAYING));
    Loudness k = Render(4096);
    EXPECT_GT(k.dLeft, 0.05);
    EXPECT_NEAR(k.dLeft, k.dRight, 0.01);
    AIL_quick_halt(h);
    EXPECT_EQ(AIL_quick_status(h), S32(SMP_STOPPED));
    Render(512);  // the mixer fades a stopped source out
    EXPECT_LT(Render(1024).dLeft, 1e-4);
    AIL_quick_unload(h);
    const uint8_t kJunk[16] = {1, 2, 3};
    EXPECT_EQ(AIL_quick_load_mem(kJunk, sizeof kJunk), nullptr);
}

TEST_F(MilesLoopback, RoomTypeIsTakenWhereEffectsExist) {
    AIL_set_3D_room_type(1, 8);
    const S32 iRoom = AIL_3D_room_type(1);
    EXPECT_TRUE(iRoom == 8 || iRoom == -1);
    AIL_set_3D_room_type(1, 999);
    EXPECT_EQ(AIL_3D_room_type(1), iRoom);
}

TEST(MilesWithoutStart, CallsOnNullHandlesDoNothing) {
    AIL_start_3D_sample(nullptr);
    AIL_set_3D_position(nullptr, 1, 2, 3);
    AIL_quick_play(nullptr, 0);
    AIL_close_stream(nullptr);
    EXPECT_EQ(AIL_allocate_3D_sample_handle(1), nullptr);
    EXPECT_EQ(AIL_3D_sample_status(nullptr), 0u);
    EXPECT_EQ(AIL_open_3D_listener(1), nullptr);
    HPROENUM next = HPROENUM_FIRST;
    EXPECT_EQ(AIL_enumerate_3D_providers(&next, nullptr, nullptr), 0);
}

}  // namespace
