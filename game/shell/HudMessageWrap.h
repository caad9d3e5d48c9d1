// The word wrap of the HUD's kart messages: a text spread over rows of about equal
// length, rows separated by "|".
#pragma once

#include <string>

// lines = ceiling(length x 0.04), at least 1; width = length / lines. Words (split at
// blanks, tabs and line feeds) are joined by one blank; a word that would take the row
// past width + 1 starts a new row.
std::string WrapHudMessage(const std::string& kText);
