// Support of the data-set tests: the capture of debug output and message boxes (a test
// fails on any line that reports a fault), the image check, and a texture cache that
// checks every image it is asked for.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/animation/NiEngineRegistration.h"
#include "engine/core/NiImage.h"
#include "engine/core/NiRawImageData.h"
#include "game/scene/KartSceneLinks.h"
#include "platform/win32/Win32Debug.h"

namespace dataset {

struct FileCheck {
    bool bOk = false;
    std::string kWhy;
};

inline FileCheck Fail(const std::string& k)
{
    return {false, k};
}

inline FileCheck Ok()
{
    return {true, {}};
}

// Everything the program writes to the debug output and shows in message boxes.
inline std::vector<std::string>& Lines()
{
    static std::vector<std::string> s_kLines;
    return s_kLines;
}

// A line reports a fault when it says so; the renderer's creation and shut-down progress
// lines do not.
inline bool IsErrorLine(const std::string& kLine)
{
    if (kLine.rfind("NI D3D Renderer: (Creation)", 0) == 0 || kLine.rfind("NI D3D Renderer: (Shutdown)", 0) == 0)
        return kLine.find("fail") != std::string::npos;
    std::string k = kLine;
    std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* pcWord : {"error", "cannot", "can't", "missing", "fail", "not found", "unable", "no fly-by",
                               "is not", "invalid", "refused", "damaged", "unknown", "bad "}) {
        if (k.find(pcWord) != std::string::npos)
            return true;
    }
    return false;
}

inline std::vector<std::string> ErrorLines()
{
    std::vector<std::string> kOut;
    for (const std::string& k : Lines())
        if (IsErrorLine(k))
            kOut.push_back(k);
    return kOut;
}

inline std::string Joined(const std::vector<std::string>& kLines)
{
    std::string k;
    for (const std::string& s : kLines)
        k += s + (s.empty() || s.back() != '\n' ? "\n" : "");
    return k;
}

inline std::string Lower(std::string k)
{
    std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return k;
}

class DataSet : public ::testing::Test {
protected:
    void SetUp() override
    {
        NiRegisterAllEngineClasses();
        ASSERT_TRUE(std::filesystem::is_directory("data")) << "run in the build folder";
        Lines().clear();
        KartSetDebugOutputSink([](const char* pcText) { Lines().push_back(pcText ? pcText : ""); });
        KartSetMessageBoxPresenter([](const char* pcText, const char* pcCaption, UINT) {
            Lines().push_back(std::string("message box error: ") + (pcCaption ? pcCaption : "") + ": " +
                              (pcText ? pcText : ""));
            return 1;
        });
    }
    void TearDown() override
    {
        KartSetDebugOutputSink(nullptr);
        KartSetMessageBoxPresenter({});
        EXPECT_TRUE(ErrorLines().empty()) << Joined(ErrorLines());
        if (std::getenv("DATASET_PRINT_LINES"))
            std::printf("%s", Joined(Lines()).c_str());
    }
};

inline FileCheck CheckImage(const std::string& kPath)
{
    NiRawImageData* pkRaw = NiImage::ReadRawImage(kPath.c_str());
    if (!pkRaw || pkRaw->GetWidth() == 0 || pkRaw->GetHeight() == 0 || !pkRaw->GetPixels())
        return Fail("the image does not load");
    if (kPath.find("_light.nif") != std::string::npos &&
        (pkRaw->GetWidth() != 256 || pkRaw->GetHeight() != 256 || pkRaw->GetPixelStride() != 3))
        return Fail("a light map is 256 x 256 RGB");
    return Ok();
}

struct NamedTextures : IKartTextureCache {
    std::map<std::string, NiRef<NiImage>> m_kImages;
    NiImage* GetTexture(const char* pcFile) override
    {
        NiRef<NiImage>& rspImage = m_kImages[pcFile];
        if (!rspImage) {
            EXPECT_TRUE(CheckImage(pcFile).bOk) << pcFile;
            rspImage = new NiImage();
            rspImage->SetFileName(pcFile);
        }
        return rspImage;
    }
};

// ---------------------------------------------------------------- tracks

}  // namespace dataset
