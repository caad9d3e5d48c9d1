// The textures of a kart model that the game paints over, by the names the models give
// them (a name matches whatever its case and kind of slash), and the number textures.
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
