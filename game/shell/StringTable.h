// StringTable: the numbered texts shown to the player, read from "data/scripts/local.txt"
// (lines of a number, a comma and the text).
#pragma once

#include "game/shell/TextFileReader.h"

#include <functional>
#include <string>
#include <vector>

class StringTable {
public:
    // Numbers above this are ignored: a stray large number must not make the table huge.
    static constexpr int MAX_INDEX = 65535;
    static constexpr const char* DEFAULT_PATH = "data/scripts/local.txt";

    StringTable() = default;
    ~StringTable() = default;

    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;

    // Replaces the table by the file's entries. A line is "number,text": lines without a
    // comma, without a number before it, with a negative number or one above MAX_INDEX are
    // ignored; the text keeps its leading blanks, loses its trailing blanks, tabs and line
    // end, and each backslash-n in it becomes a line break; a later line of the same
    // number wins. False (and an empty table) when the file cannot be opened.
    bool Load(const char* pcPath);
    void Clear() { m_kEntries.clear(); }

    // The entry's text; empty when the entry is empty or beyond the table.
    const char* GetText(int iIndex) const;
    int GetCount() const { return static_cast<int>(m_kEntries.size()); }

    // The process-wide table.
    static StringTable& GetInstance();

private:
    TextFileReader m_kReader;
    std::vector<std::string> m_kEntries;
};

// Entry of the process-wide table as C text (valid until the table is loaded again) and
// as a string; empty beyond the table.
const char* GetLocalText(int iIndex);
std::string GetLocalString(int iIndex);
// Told of every number asked of the process-wide table that has no text (tools that walk
// the menus end their run on one); none by default.
void SetMissingTextObserver(std::function<void(int)> kObserver);
