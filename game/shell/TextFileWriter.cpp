// Text writer for script files.
#include "game/shell/TextFileWriter.h"

#include "platform/win32/Win32File.h"

TextFileWriter::~TextFileWriter()
{
    Close();
}

int TextFileWriter::Open(const char* pcPath, bool bAppend)
{
    Close();
    m_bGood = true;
    m_pkFile = KartFopen(pcPath, bAppend ? "ab" : "wb");
    return m_pkFile ? 0 : -1;
}

bool TextFileWriter::Close()
{
    if (!m_pkFile)
        return true;
    bool bOk = std::fclose(m_pkFile) == 0 && m_bGood;
    m_pkFile = nullptr;
    return bOk;
}

void TextFileWriter::Write(std::string_view kText)
{
    if (!m_pkFile || kText.empty())
        return;
    if (std::fwrite(kText.data(), 1, kText.size(), m_pkFile) != kText.size())
        m_bGood = false;
}
