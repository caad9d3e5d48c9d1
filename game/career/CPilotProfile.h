// CPilotProfile: one roster entry (name, kart number, racing number, colour and its kart
// record), the colour and skin tables behind the colour index, and the process-wide maps
// between roster slots and kart numbers.
#pragma once

#include <cstdint>
#include <string>

class KartRecord;

// A race has at most this many karts; kart numbers are 0-7.
constexpr int MAX_KARTS = 8;
// The local player's kart number offline.
constexpr int LOCAL_KART_NUMBER = 7;
constexpr int COLOUR_COUNT = 8;
constexpr int RACING_NUMBER_LIMIT = 100;

// Kart number of each roster slot, roster slot of each kart number, and the roster size.
extern std::uint8_t KartOfSlotTable[MAX_KARTS];
extern std::uint8_t SlotOfKartTable[MAX_KARTS];
extern int RosterCount;

struct RgbaColour {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

class CPilotProfile {
public:
    CPilotProfile() = default;
    // Copies every field, the kart-record pointer included (the record is shared, not
    // copied).
    void Assign(const CPilotProfile& kOther) { *this = kOther; }

    // "Data\kart\k_skin_..." for classes 0-2; empty for any other class.
    std::string GetKartSkinPath(int iClass) const;
    std::string GetPilotSkinPath(int iClass) const;
    // The display colour for classes 0-2; the output is untouched for any other class.
    void GetColourRgb(RgbaColour& kColour, int iClass) const;
    void PrevColour();
    void NextColour();

    std::string Name;
    std::uint8_t PlayerId = 0;
    bool ReadyLoadGame = false;
    std::uint8_t KartNumber = 0;
    int TypeSkin = 0;
    KartRecord* m_pkKartRecord = nullptr;
};

// "Data\kart\ckart_%scc_%s.nif" with the class and the resolution (0 low, 1 med, 2 high;
// others kept to that range).
std::string GetKartModelPath(int iClass, int iResolution);
// The colour index kept to 0-7 (a colour from a file or a peer).
int ClampColour(int iColour);
// The racing number kept to 0-99.
int ClampRacingNumber(int iNumber);
