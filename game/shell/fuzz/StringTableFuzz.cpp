// libFuzzer target of the string table reader: the input is a table file. Every entry is
// looked up (and the numbers around the table); no text keeps trailing blanks or tabs (in
// inputs without zero bytes, whose texts C strings show whole), and the table never holds
// more entries than numbers allowed.
#include "game/shell/StringTable.h"
#include "game/shell/fuzz/ShellFuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t uiSize)
{
    static StringTable s_kTable;
    const std::string kPath = shellfuzz::WriteInput("local.txt", pData, uiSize);
    if (!s_kTable.Load(kPath.c_str()))
        __builtin_trap();
    if (s_kTable.GetCount() > StringTable::MAX_INDEX + 1)
        __builtin_trap();
    const bool bWholeTexts = uiSize == 0 || !std::memchr(pData, 0, uiSize);
    for (int i = -1; i <= s_kTable.GetCount(); ++i) {
        const char* pcText = s_kTable.GetText(i);
        if (!pcText)
            __builtin_trap();
        const std::size_t uiLength = std::strlen(pcText);
        if (bWholeTexts && uiLength && (pcText[uiLength - 1] == ' ' || pcText[uiLength - 1] == '\t'))
            __builtin_trap();
    }
    return 0;
}
