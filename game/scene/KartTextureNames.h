// The textures of a kart model that the game paints over, by the names the models give
// them (a name matches whatever its case, but each model family writes its own form: the
// race models "Data\\kart\\...", the menu models "data/kart/..."), and the number textures.
#pragma once

#include <string>

// The body of each class (100cc, 125cc, 250cc), painted in the pilot's colour.
inline constexpr const char* KART_CLASS_SKINS[3] = {"Data\\kart\\k_skin_100_jaune.tga",
                                                    "Data\\kart\\k_skin_125_jaune.tga",
                                                    "Data\\kart\\k_skin_250_bones.tga"};
// The pilot's suit of each class.
inline constexpr const char* KART_PILOT_SKINS[3] = {"Data\\kart\\p_skin_pilote_jaune.tga",
                                                    "Data\\kart\\p_skin_pilote_jaune.tga",
                                                    "Data\\kart\\p_skin_pilote_bones.tga"};
// The 250cc's second body texture, painted in the colour of the 100cc body.
inline constexpr const char* KART_SEAT_SKIN = "Data\\kart\\k_skin_100_noir.tga";
// The number plates: the tens digit, then the units digit.
inline constexpr const char* KART_TENS_PLATE = "Data\\kart\\k_11_32.tga";
inline constexpr const char* KART_UNITS_PLATE = "Data\\kart\\k_33_32.tga";

// The same textures as the menu models name them.
inline constexpr const char* MENU_KART_SKINS[3] = {"data/kart/k_skin_100_jaune.tga",
                                                   "data/kart/k_skin_125_jaune.tga",
                                                   "data/kart/k_skin_250_bones.tga"};
inline constexpr const char* MENU_PILOT_SKIN = "data/kart/p_skin_pilote_jaune.tga";
// The 250cc menu model's second body texture (the race models' seat skin).
inline constexpr const char* MENU_BLACK_SKIN = "data/kart/k_skin_100_noir.tga";
inline constexpr const char* MENU_TENS_PLATE = "data/kart/k_11_32.tga";
inline constexpr const char* MENU_UNITS_PLATE = "data/kart/k_33_32.tga";

// The texture file of a digit on a number plate ("k_77_32.tga" for 7), and its path.
inline std::string KartDigitTextureFile(int iDigit)
{
    const std::string kDigit = std::to_string(iDigit);
    return "k_" + kDigit + kDigit + "_32.tga";
}
inline std::string KartDigitTexture(int iDigit)
{
    return "data/kart/" + KartDigitTextureFile(iDigit);
}
