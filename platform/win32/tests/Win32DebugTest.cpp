// Debug output and message boxes through their hooks.
#include "platform/win32/windows.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

TEST(DebugOutput, SinkGetsTheTextUnchangedAndStandardErrorIsTheDefault)
{
    std::string kCaptured;
    KartDebugSink kPrevious = KartSetDebugOutputSink([&](const char* pcText) { kCaptured += pcText; });
    OutputDebugStringA("LOAD ERROR: a.nif\n");
    OutputDebugStringA("no line end");
    OutputDebugStringA(nullptr);
    KartSetDebugOutputSink(std::move(kPrevious));
    EXPECT_EQ(kCaptured, "LOAD ERROR: a.nif\nno line end");

    testing::internal::CaptureStderr();
    OutputDebugStringA("to stderr");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr");
}

TEST(MessageBox, PresenterGetsTextCaptionAndTypeAndAnswers)
{
    struct Shown {
        std::string kText;
        std::string kCaption;
        UINT uType;
    };
    std::vector<Shown> kShown;
    KartMessageBoxPresenter kPrevious = KartSetMessageBoxPresenter([&](const char* pcText, const char* pcCaption, UINT uType) {
        kShown.push_back({pcText, pcCaption, uType});
        return IDCANCEL;
    });
    EXPECT_EQ(MessageBoxA(nullptr, "Invalid config file", "Fatal error", MB_ICONERROR | MB_OK), IDCANCEL);
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OKCANCEL), IDCANCEL);
    KartSetMessageBoxPresenter(std::move(kPrevious));
    ASSERT_EQ(kShown.size(), 2u);
    EXPECT_EQ(kShown[0].kText, "Invalid config file");
    EXPECT_EQ(kShown[0].kCaption, "Fatal error");
    EXPECT_EQ(kShown[0].uType, MB_ICONERROR | MB_OK);
    EXPECT_EQ(kShown[1].kText, "");
    EXPECT_EQ(kShown[1].kCaption, "Error");
}

TEST(MessageBox, WithoutADisplayTheTextGoesToStandardErrorAndTheFirstButtonAnswers)
{
    struct Case {
        UINT uType;
        int iAnswer;
    };
    const Case akCases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONWARNING, IDOK},
        {MB_YESNO, IDYES},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_ABORTRETRYIGNORE, IDABORT},
    };
    // The display presenter falls back to standard error when SDL video is not running
    // on a display; the plain default does the same.
    for (bool bSdl : {false, true}) {
        KartMessageBoxPresenter kPrevious;
        if (bSdl) {
            kPrevious = KartSetMessageBoxPresenter(nullptr);
            KartInstallSdlMessageBoxPresenter();
        }
        for (const Case& kCase : akCases) {
            testing::internal::CaptureStderr();
            EXPECT_EQ(MessageBoxA(nullptr, "Missing file", "GentleAssert Alert", kCase.uType), kCase.iAnswer);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "GentleAssert Alert: Missing file\n");
            // SDL video started for a box before any window is stopped again.
            EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
        }
        if (bSdl)
            KartSetMessageBoxPresenter(std::move(kPrevious));
    }
}
