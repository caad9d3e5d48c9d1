// DataTokenReader: reads the whitespace-separated tokens of the championship text files
// with a bound on each token's length, so no label or value from a file can overrun a
// buffer.
#pragma once

#include <cstdio>
#include <string>

class DataTokenReader {
public:
    // Longest token kept; the rest of a longer token is read and dropped.
    static constexpr std::size_t MAX_TOKEN_LENGTH = 255;

    explicit DataTokenReader(std::FILE* pkFile) : m_pkFile(pkFile) {}

    // The next token, cut to iMaxLength characters (at most MAX_TOKEN_LENGTH); false at the
    // end of the file.
    bool Next(std::string& kToken, std::size_t uiMaxLength = MAX_TOKEN_LENGTH);
    // The next token as a number; false at the end or when the whole token is not one
    // ("35.8x" is not: the target is then unchanged).
    bool NextInt(int& iValue);
    bool NextFloat(float& fValue);
    // Reads one token and drops it (a label).
    bool Skip();

private:
    std::FILE* m_pkFile;
};

// Locale-independent number parsing of a whole token.
bool ParseIntToken(const std::string& kToken, int& iValue);
bool ParseFloatToken(const std::string& kToken, float& fValue);
