// Bounded token reads for the championship text files.
#include "game/career/DataTokenReader.h"

#include <charconv>

namespace {

bool IsBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

bool DataTokenReader::Next(std::string& kToken, std::size_t uiMaxLength)
{
    kToken.clear();
    if (!m_pkFile)
        return false;
    if (uiMaxLength > MAX_TOKEN_LENGTH)
        uiMaxLength = MAX_TOKEN_LENGTH;
    int c = std::fgetc(m_pkFile);
    while (c != EOF && IsBlank(c))
        c = std::fgetc(m_pkFile);
    if (c == EOF)
        return false;
    while (c != EOF && !IsBlank(c)) {
        if (kToken.size() < uiMaxLength)
            kToken.push_back(static_cast<char>(c));
        c = std::fgetc(m_pkFile);
    }
    return true;
}

bool DataTokenReader::Skip()
{
    std::string kToken;
    return Next(kToken);
}

bool DataTokenReader::NextInt(int& iValue)
{
    std::string kToken;
    return Next(kToken) && ParseIntToken(kToken, iValue);
}

bool DataTokenReader::NextFloat(float& fValue)
{
    std::string kToken;
    return Next(kToken) && ParseFloatToken(kToken, fValue);
}

namespace {

// A whole token as a number of type T (a leading '+' allowed); the value is unchanged when
// the token is not one. A number with anything after it ("35.8x", "12.5" for an integer) is
// a damaged token, not the number it starts with.
template <class T>
bool ParseNumberToken(const std::string& kToken, T& tValue)
{
    const char* pcBegin = kToken.data();
    const char* pcEnd = pcBegin + kToken.size();
    if (pcBegin != pcEnd && *pcBegin == '+') {
        ++pcBegin;
        if (pcBegin != pcEnd && *pcBegin == '-')
            return false;
    }
    T tParsed{};
    auto kResult = std::from_chars(pcBegin, pcEnd, tParsed);
    if (kResult.ec != std::errc() || kResult.ptr != pcEnd)
        return false;
    tValue = tParsed;
    return true;
}

} // namespace

bool ParseIntToken(const std::string& kToken, int& iValue)
{
    return ParseNumberToken(kToken, iValue);
}

bool ParseFloatToken(const std::string& kToken, float& fValue)
{
    return ParseNumberToken(kToken, fValue);
}
