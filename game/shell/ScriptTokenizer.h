// The one checked reader of script text: line splitting, number conversion in the "C"
// locale, trimming, vector and list delimiters and number printing. All script
// text read from a file passes through these functions; they never read outside the view
// they are given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ScriptText {

// What a line of a block holds.
enum class LineKind {
    SKIP,      // empty, blank, comment (";") or an opening brace line
    END_BLOCK, // first character "}"
    PROPERTY   // keyword and value
};

struct Line {
    LineKind m_eKind = LineKind::SKIP;
    std::string_view m_kKeyword;
    std::string_view m_kValue; // without leading and trailing blanks, tabs and newlines
};

// Splits a line: leading blanks and tabs skipped, the keyword up to the first blank, tab
// or newline, the rest trimmed as the value.
Line SplitLine(std::string_view kLine);

// Blanks, tabs and newlines removed at both ends (carriage returns stay).
std::string_view TrimValue(std::string_view kText);
// Blanks only removed at both ends (the string value rule).
std::string_view TrimBlanks(std::string_view kText);

// The C library's atof in the "C" locale: the longest numeric prefix counts (leading white
// space, sign, decimal or hexadecimal digits, exponent, inf and nan); 0 when there is none.
double Atof(std::string_view kText);
// atoi: leading white space, a sign and decimal digits; 0 when there are none. Values
// beyond the int range are clamped to it.
int Atoi(std::string_view kText);
// Like Atoi, but reports whether any digit was found.
bool ParseLeadingInt(std::string_view kText, long long& llValue);

// Whether a number component is a literal: its first character is one of the given set.
inline bool StartsWithAny(std::string_view kText, std::string_view kSet)
{
    return !kText.empty() && kSet.find(kText.front()) != std::string_view::npos;
}
constexpr std::string_view FLOAT_LEAD = "0123456789.-+";
constexpr std::string_view INT_LEAD = "0123456789-+";

// The components of a vector text "<a,b,...>" with iCount components: the first "<", the
// last ">" and the first iCount - 1 commas after the "<". False when "<", the commas or
// a ">" after the last of them is missing. Components are not trimmed.
bool SplitVector(std::string_view kText, int iCount, std::string_view* pkComponents);

// The inside of a list text "(...)": the first "(" and the last ")", in that order.
bool ListBody(std::string_view kText, std::string_view& kBody);
// The elements of a list body, split at every comma; an empty body has no elements.
std::vector<std::string_view> SplitListElements(std::string_view kBody);
// The next vector element of a list body from iPos: the text from the next "<" to the
// ">" after it. False when there is none; iPos then moves past it.
bool NextVectorElement(std::string_view kBody, std::size_t& uiPos, std::string_view& kElement);

// "%f" and "%i" in the "C" locale.
std::string FormatFloat(float fValue);
std::string FormatInt(int iValue);

// Variable references "%[name]" in a value: a lookup answers the text of a variable, and
// whether it exists with a type that can stand in text.
enum class LookupResult { FOUND, MISSING, WRONG_TYPE };
using VariableLookup = LookupResult (*)(std::string_view kName, std::string& kText);

// The most replacements made in one value: a variable whose text refers to itself, or a
// cycle of them, fails instead of growing without end.
constexpr int MAX_SUBSTITUTIONS = 64;

// Replaces every reference, restarting from the start of the value after each one.
// Strict: a missing variable or one of another type fails. Lenient: either becomes empty
// text. A "%[" with no "]" after it ends the substitution and leaves the rest as it is.
// Too many replacements fail in either mode.
bool Substitute(std::string& kValue, bool bLenient, VariableLookup pfnLookup);

} // namespace ScriptText
