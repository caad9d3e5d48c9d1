// The assertion box.
#include "game/shell/AssertionBox.h"

#include "platform/win32/Win32Debug.h"

#include <gtest/gtest.h>

namespace {

TEST(AssertionBoxTest, CaptionTextButtonsAndAnswer)
{
    std::string kText, kCaption;
    UINT uiType = 0;
    KartMessageBoxPresenter kPrevious = KartSetMessageBoxPresenter(
        [&](const char* pcText, const char* pcCaption, UINT uType) {
            kText = pcText;
            kCaption = pcCaption;
            uiType = uType;
            return IDCANCEL;
        });
    int iAnswer = ShowAssertionBox("x > 0", nullptr, 42, "game/thing.cpp");
    KartSetMessageBoxPresenter(kPrevious);

    EXPECT_EQ(iAnswer, IDCANCEL);
    EXPECT_EQ(kCaption, "GentleAssert Alert");
    EXPECT_EQ(uiType & MB_TYPEMASK, MB_OKCANCEL);
    EXPECT_EQ(uiType & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_EQ(uiType & MB_DEFMASK, MB_DEFBUTTON2);
    EXPECT_EQ(kText.rfind("Assertion Failed ! \n\nProgram : ", 0), 0u);
    EXPECT_NE(kText.find("\nFile : game/thing.cpp\nLine : 42\nExpression : x > 0\n\n"
                         "Reason : none provided\n\n(Press OK to try to ignore the problem, "
                         "Cancel to abort program)"),
              std::string::npos);
}

TEST(AssertionBoxTest, LongReasonIsCut)
{
    std::string kReason(5000, 'r');
    std::string kText = FormatAssertionText(nullptr, "f", 1, "e", kReason.c_str());
    EXPECT_NE(kText.find("Program : <unknown application>\n"), std::string::npos);
    EXPECT_NE(kText.find("Reason : " + std::string(1024, 'r') + "\n\n"), std::string::npos);
    EXPECT_EQ(kText.find(std::string(1025, 'r')), std::string::npos);
}

} // namespace
