// Line reader for script files.
#include "game/shell/TextFileReader.h"

#include "platform/win32/Win32File.h"

TextFileReader::~TextFileReader()
{
    Close();
}

int TextFileReader::Open(const char* pcPath)
{
    Close();
    m_pkFile = KartFopen(pcPath, "rb");
    m_kPath = pcPath ? pcPath : "";
    m_iLineNumber = 0;
    m_bAbandoned = false;
    return m_pkFile ? 0 : -1;
}

void TextFileReader::Close()
{
    if (m_pkFile) {
        std::fclose(m_pkFile);
        m_pkFile = nullptr;
    }
}

bool TextFileReader::AtEnd()
{
    if (!m_pkFile || m_bAbandoned)
        return true;
    int iChar = std::getc(m_pkFile);
    if (iChar == EOF)
        return true;
    std::ungetc(iChar, m_pkFile);
    return false;
}

int TextFileReader::GetChar()
{
    int iChar = std::getc(m_pkFile);
    if (iChar == '\r') {
        int iNext = std::getc(m_pkFile);
        if (iNext == '\n')
            return '\n';
        if (iNext != EOF)
            std::ungetc(iNext, m_pkFile);
    }
    return iChar;
}

int TextFileReader::ReadLine(std::string& kLine)
{
    kLine.clear();
    m_bLineCut = false;
    if (!m_pkFile)
        return -1;
    int iChar = GetChar();
    if (iChar == EOF)
        return -1;
    while (iChar != EOF && iChar != '\n') {
        if (kLine.size() < MAX_LINE_LENGTH)
            kLine.push_back(static_cast<char>(iChar));
        else
            m_bLineCut = true;
        iChar = GetChar();
    }
    ++m_iLineNumber;
    return 0;
}

int TextFileReader::ReadLine(char* pcBuffer, int iSize)
{
    if (!pcBuffer || iSize <= 0)
        return -1;
    pcBuffer[0] = '\0';
    if (!m_pkFile || iSize == 1)
        return -1;
    int iLength = 0;
    while (iLength < iSize - 1) {
        int iChar = GetChar();
        if (iChar == EOF)
            break;
        pcBuffer[iLength++] = static_cast<char>(iChar);
        if (iChar == '\n')
            break;
    }
    pcBuffer[iLength] = '\0';
    pcBuffer[iSize - 1] = '\0';
    if (iLength == 0)
        return -1;
    ++m_iLineNumber;
    return 0;
}

bool CanOpenFile(const char* pcPath)
{
    std::FILE* pkFile = KartFopen(pcPath, "rb");
    if (!pkFile)
        return false;
    std::fclose(pkFile);
    return true;
}
