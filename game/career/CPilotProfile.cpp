// Roster entries, colours and skins, and the slot tables.
#include "game/career/CPilotProfile.h"

#include <algorithm>
#include <cstdio>

std::uint8_t KartOfSlotTable[MAX_KARTS] = {};
std::uint8_t SlotOfKartTable[MAX_KARTS] = {};
int RosterCount = 0;

namespace {

struct ColourEntry {
    const char* pcWord;
    const char* pcWord250;
    RgbaColour kColour;
    RgbaColour kColour250;
};

constexpr ColourEntry COLOURS[COLOUR_COUNT] = {
    {"blanc", "eagle", {0.8f, 0.8f, 0.8f, 1.0f}, {0.8f, 0.8f, 0.8f, 1.0f}},
    {"bleu", "racer1", {0.2f, 0.3f, 1.0f, 1.0f}, {0.2f, 0.3f, 1.0f, 1.0f}},
    {"jaune", "snake", {1.0f, 1.0f, 0.2f, 1.0f}, {0.8f, 0.4f, 0.2f, 1.0f}},
    {"noir", "bones", {0.4f, 0.4f, 0.4f, 1.0f}, {0.4f, 0.4f, 0.4f, 1.0f}},
    {"gold", "flame", {0.9f, 0.6f, 0.2f, 1.0f}, {0.9f, 0.5f, 0.2f, 1.0f}},
    {"rouge", "dragon", {1.0f, 0.1f, 0.1f, 1.0f}, {0.8f, 0.0f, 0.0f, 1.0f}},
    {"vert", "racer2", {0.1f, 0.8f, 0.1f, 1.0f}, {0.2f, 1.0f, 0.2f, 1.0f}},
    {"violet", "racer3", {0.9f, 0.4f, 1.0f, 1.0f}, {0.9f, 0.4f, 1.0f, 1.0f}},
};

const ColourEntry& ColourOf(int iTypeSkin)
{
    return COLOURS[ClampColour(iTypeSkin)];
}

std::string Format(const char* pcFormat, const char* pcA, const char* pcB = nullptr)
{
    char acBuffer[256];
    std::snprintf(acBuffer, sizeof(acBuffer), pcFormat, pcA, pcB);
    return acBuffer;
}

} // namespace

int ClampColour(int iColour)
{
    return std::clamp(iColour, 0, COLOUR_COUNT - 1);
}

int ClampRacingNumber(int iNumber)
{
    return std::clamp(iNumber, 0, RACING_NUMBER_LIMIT - 1);
}

std::string CPilotProfile::GetKartSkinPath(int iClass) const
{
    const ColourEntry& kEntry = ColourOf(TypeSkin);
    switch (iClass) {
    case 0:
        return Format("Data\\kart\\k_skin_100_%s.TGA", kEntry.pcWord);
    case 1:
        return Format("Data\\kart\\k_skin_125_%s.TGA", kEntry.pcWord);
    case 2:
        return Format("Data\\kart\\k_skin_250_%s.tga", kEntry.pcWord250);
    default:
        return {};
    }
}

std::string CPilotProfile::GetPilotSkinPath(int iClass) const
{
    const ColourEntry& kEntry = ColourOf(TypeSkin);
    if (iClass == 0 || iClass == 1)
        return Format("Data\\kart\\p_skin_pilote_%s.tga", kEntry.pcWord);
    if (iClass == 2)
        return Format("Data\\kart\\p_skin_pilote_%s.tga", kEntry.pcWord250);
    return {};
}

void CPilotProfile::GetColourRgb(RgbaColour& kColour, int iClass) const
{
    if (iClass == 0 || iClass == 1)
        kColour = ColourOf(TypeSkin).kColour;
    else if (iClass == 2)
        kColour = ColourOf(TypeSkin).kColour250;
}

void CPilotProfile::PrevColour()
{
    TypeSkin = (ClampColour(TypeSkin) + COLOUR_COUNT - 1) % COLOUR_COUNT;
}

void CPilotProfile::NextColour()
{
    TypeSkin = (ClampColour(TypeSkin) + 1) % COLOUR_COUNT;
}

std::string GetKartModelPath(int iClass, int iResolution)
{
    static const char* const CLASSES[3] = {"100", "125", "250"};
    static const char* const RESOLUTIONS[3] = {"low", "med", "high"};
    return Format("Data\\kart\\ckart_%scc_%s.nif", CLASSES[std::clamp(iClass, 0, 2)],
                  RESOLUTIONS[std::clamp(iResolution, 0, 2)]);
}
