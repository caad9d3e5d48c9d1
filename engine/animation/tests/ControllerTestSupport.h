// Helpers of the controller tests: stream round trips through the engine's writer, debug
// lines as text (and the lines a controller adds to the time controller's), and matrix and
// vector comparisons.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/NiFloatKey.h"
#include "engine/animation/NiPosKey.h"
#include "engine/animation/tests/AnimationTestSupport.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiMat3.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTimeController.h"
#include "engine/core/NiVec3.h"

// Saves the objects as top-level objects and loads the bytes again; the loaded top-level
// objects (referenced) in order, or none when a step failed.
inline std::vector<NiRef<NiObject>> RoundTrip(const std::vector<NiObject*>& kObjects) {
    std::vector<uint8_t> kBytes;
    {
        NiStream kStream;
        for (NiObject* pkObject : kObjects) kStream.AddTopLevelObject(pkObject);
        if (!kStream.SaveToMemory(kBytes)) return {};
    }
    NiStream kStream;
    if (!kStream.LoadFromMemory(kBytes.data(), kBytes.size())) return {};
    std::vector<NiRef<NiObject>> kLoaded;
    for (uint32_t i = 0; i < kStream.GetTopLevelCount(); ++i) {
        kLoaded.emplace_back(kStream.TopLevelObject(i));
    }
    return kLoaded;
}

// The lines as text, a line feed after each; the lines are freed.
inline std::string TakeDebugText(NiDebugLines& rkLines) {
    std::string kText;
    for (uint32_t i = 0; i < rkLines.GetSize(); ++i) {
        if (rkLines.GetAt(i)) kText += std::string(rkLines.GetAt(i)) + "\n";
    }
    NiFreeDebugLines(rkLines);
    return kText;
}

inline std::string DebugText(const NiObject* pkObject) {
    NiDebugLines kLines;
    pkObject->AppendDebugStrings(kLines);
    return TakeDebugText(kLines);
}

// The time controller's own debug lines of a controller, as text.
inline std::string TimeControllerLines(const NiTimeController* pkController) {
    NiDebugLines kLines;
    pkController->NiTimeController::AppendDebugStrings(kLines);
    return TakeDebugText(kLines);
}

// The lines most controllers add to the time controller's are their class header alone.
inline std::string TimeControllerLinesAndHeader(const NiTimeController* pkController) {
    return TimeControllerLines(pkController) + "--- " + pkController->GetClassName() + " ---\n";
}

inline ::testing::AssertionResult NearVec(const NiVec3& kA, const NiVec3& kB,
                                          float fTol = 1e-5f) {
    if (std::fabs(kA.x - kB.x) <= fTol && std::fabs(kA.y - kB.y) <= fTol &&
        std::fabs(kA.z - kB.z) <= fTol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << kA.x << ", " << kA.y << ", " << kA.z
                                         << ") vs (" << kB.x << ", " << kB.y << ", " << kB.z
                                         << ")";
}

inline ::testing::AssertionResult NearMat(const NiMat3& kA, const NiMat3& kB,
                                          float fTol = 1e-5f) {
    for (int c = 0; c < 3; ++c) {
        ::testing::AssertionResult kResult = NearVec(kA.GetColumn(c), kB.GetColumn(c), fTol);
        if (!kResult) return kResult << " in column " << c;
    }
    return ::testing::AssertionSuccess();
}

inline NiPosKey** LinearPositions(std::initializer_list<std::pair<float, NiVec3>> kKeys) {
    NiPosKey** ppkKeys = new NiPosKey*[kKeys.size()];
    std::size_t i = 0;
    for (const auto& kKey : kKeys) ppkKeys[i++] = new NiLinPosKey(kKey.first, kKey.second);
    return ppkKeys;
}

inline NiFloatKey** LinearFloats(std::initializer_list<std::pair<float, float>> kKeys) {
    NiFloatKey** ppkKeys = new NiFloatKey*[kKeys.size()];
    std::size_t i = 0;
    for (const auto& kKey : kKeys) ppkKeys[i++] = new NiLinFloatKey(kKey.first, kKey.second);
    return ppkKeys;
}
