// Processor detection and the batch transforms of points and normals.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiProcessor.h"

namespace {

TEST(NiProcessor, DetectionOnThisMachineSelectsTheScheduledRoutines) {
    NiRegisterCoreClasses();
    EXPECT_EQ(NiProcessorDetected, 1);
#if defined(__x86_64__)
    EXPECT_EQ(NiProcessorKind, 6u);  // every x86-64 processor has the 64-bit mode
    EXPECT_EQ(NiTransformPointsBatch, &NiTransformPointsScheduled);
    EXPECT_EQ(NiTransformNormalsBatch, &NiTransformNormalsScheduled);
#endif
}

TEST(NiProcessor, EveryRoutineGivesTheSameTransform) {
    struct Points {
        const char* pcName;
        NiTransformPointsFunction pfn;
    } akPoints[] = {{"plain", &NiTransformPointsPlain}, {"scheduled", &NiTransformPointsScheduled}};
    NiMat3 kRotate;
    kRotate.MakeZRotation(static_cast<float>(M_PI / 2));
    const NiVec3 akSource[3] = {NiVec3(1.0f, 1.0f, 0.0f), NiVec3(0.1f, -7.3f, 2.9f),
                                NiVec3(1e5f, 3e-4f, -11.0f)};
    NiVec3 akReference[3];
    NiTransformPointsPlain(3, akSource, akReference, kRotate, 2.0f, NiVec3(0.0f, 0.0f, 5.0f));
    EXPECT_NEAR(akReference[0].x, 2.0f, 1e-6f);
    EXPECT_NEAR(akReference[0].y, -2.0f, 1e-6f);
    EXPECT_NEAR(akReference[0].z, 5.0f, 1e-6f);
    for (const Points& c : akPoints) {
        NiVec3 akDest[3];
        c.pfn(3, akSource, akDest, kRotate, 2.0f, NiVec3(0.0f, 0.0f, 5.0f));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(akDest[i], akReference[i]) << c.pcName << " " << i;
        // Identity, scale 1, no translation: the source itself.
        c.pfn(3, akSource, akDest, NiMat3::Identity, 1.0f, NiVec3());
        for (int i = 0; i < 3; ++i) EXPECT_EQ(akDest[i], akSource[i]) << c.pcName << " " << i;
        // Only the low 16 bits of the count are used.
        NiVec3 kUntouched(9.0f, 9.0f, 9.0f);
        akDest[0] = kUntouched;
        c.pfn(65536, akSource, akDest, kRotate, 2.0f, NiVec3());
        EXPECT_EQ(akDest[0], kUntouched) << c.pcName;
    }

    NiVec3 akPlain[3], akScheduled[3];
    NiTransformNormalsPlain(3, akSource, akPlain, kRotate);
    NiTransformNormalsScheduled(3, akSource, akScheduled, kRotate);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(akPlain[i], akScheduled[i]) << i;
    EXPECT_NEAR(akPlain[0].x, 1.0f, 1e-6f);
    EXPECT_NEAR(akPlain[0].y, -1.0f, 1e-6f);
    NiVec3 kUntouched(9.0f, 9.0f, 9.0f);
    akPlain[0] = kUntouched;
    NiTransformNormalsScheduled(0x10000, akSource, akPlain, kRotate);
    EXPECT_EQ(akPlain[0], kUntouched);
}

}  // namespace
