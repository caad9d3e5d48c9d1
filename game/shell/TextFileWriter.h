// TextFileWriter: writes script files as plain text.
#pragma once

#include <cstdio>
#include <string_view>

class TextFileWriter {
public:
    TextFileWriter() = default;
    virtual ~TextFileWriter();

    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;

    // Opens for writing ("wt"), or for appending when bAppend is set. 0 or -1.
    virtual int Open(const char* pcPath, bool bAppend);
    // Closes the file; false when the written data could not be flushed.
    virtual bool Close();
    // Writes the text as it is (no formatting). Nothing when no file is open.
    virtual void Write(std::string_view kText);

    bool IsOpen() const { return m_pkFile != nullptr; }
    // False once a write has failed since the file was opened.
    bool IsGood() const { return m_bGood; }

private:
    std::FILE* m_pkFile = nullptr;
    bool m_bGood = true;
};
