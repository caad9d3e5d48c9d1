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

bool ParseIntToken(const std::string& kToken, int& iValue)
{
    const char* pcBegin = kToken.data();
    const char* pcEnd = pcBegin + kToken.size();
    if (pcBegin != pcEnd && *pcBegin == '+')
        ++pcBegin;
    int iParsed = 0;
    auto kResult = std::from_chars(pcBegin, pcEnd, iParsed);
    if (kResult.ec != std::errc() || kResult.ptr == pcBegin)
        return false;
    iValue = iParsed;
    return true;
}

bool ParseFloatToken(const std::string& kToken, float& fValue)
{
    const char* pcBegin = kToken.data();
    const char* pcEnd = pcBegin + kToken.size();
    if (pcBegin != pcEnd && *pcBegin == '+')
        ++pcBegin;
    float fParsed = 0.0f;
    auto kResult = std::from_chars(pcBegin, pcEnd, fParsed);
    if (kResult.ec != std::errc() || kResult.ptr == pcBegin)
        return false;
    fValue = fParsed;
    return true;
}
