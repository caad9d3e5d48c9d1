// The HUD message word wrap, including the empty text.
#include "game/shell/HudMessageWrap.h"

#include <gtest/gtest.h>

namespace {

TEST(HudMessageWrap, RowsOfAboutEqualLength) {
    struct Case {
        const char* text;
        const char* expected;
    } kCases[] = {
        {"", ""},                       // no division by zero
        {"   ", ""},
        {"Short", "Short"},             // 1 line, width 5
        {"The pilot Ann is disqualified.", "The pilot Ann is|disqualified."},  // 30: 2 lines, width 15
        {"one\ttwo\nthree", "one two three"},  // 13 chars: 1 line, width 13
        // 60 chars: 3 lines of width 20.
        {"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll",
         "aaaa bbbb cccc dddd|eeee ffff gggg hhhh|iiii jjjj kkkk llll"},
        {"averyveryverylongwordthatdoesnotfit x", "averyveryverylongwordthatdoesnotfit|x"},
    };
    for (const Case& c : kCases) EXPECT_EQ(WrapHudMessage(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace
