// Game descriptions and circuits.
#include "game/career/CGameDescription.h"

#include "game/career/CTrackInfo.h"
#include "platform/win32/Crt.h"

#include <cmath>
#include <cstring>
#include <ctime>

namespace {

constexpr float DEFAULT_QUALIF_TIMES[MAX_KARTS] = {20, 19, 18, 17, 16, 15, 14, 13};
constexpr int SITE_ALWAYS_SUNNY = 9;
constexpr int SITE_WITHOUT_RAIN = 8;

// ctime of now without its line end and with blanks as "_".
void FormatStamp(char* pcStamp)
{
    std::time_t kNow = std::time(nullptr);
    char acBuffer[64] = {};
    ctime_r(&kNow, acBuffer);
    std::size_t uiLength = std::strcspn(acBuffer, "\r\n");
    acBuffer[uiLength] = '\0';
    for (char* pc = acBuffer; *pc; ++pc)
        if (*pc == ' ' || *pc == '\t')
            *pc = '_';
    std::strncpy(pcStamp, acBuffer, AI_STAMP_SIZE - 1);
    pcStamp[AI_STAMP_SIZE - 1] = '\0';
}

} // namespace

CircuitInstance::CircuitInstance()
{
    std::memcpy(TimeQualif, DEFAULT_QUALIF_TIMES, sizeof(TimeQualif));
}

CTrackInfo* CircuitInstance::GetTrackInfo() const
{
    return ::GetTrackInfo(TrackIndex);
}

const char* CircuitInstance::GetTrackFileName() const
{
    const CTrackInfo* pkTrack = GetTrackInfo();
    if (!pkTrack)
        return "";
    return LongTrack ? pkTrack->LongStem : pkTrack->ShortStem;
}

void CircuitInstance::InitFromNetSetup(int iLaps, int iLong, int iWeather, int iTrack)
{
    Laps = iLaps;
    LongTrack = iLong & 0xFF;
    Weather = iWeather;
    TrackIndex = iTrack;
    LapFactor = 0.0f;
    KartCategory = 0;
}

void CircuitInstance::RaiseFactor()
{
    LapFactor += LAP_FACTOR_STEP;
    if (LapFactor > 1.0f)
        LapFactor = 1.0f;
}

void CircuitInstance::ResolveWeather()
{
    Weather = ::ResolveWeather(Weather, TrackIndex);
}

int ResolveWeather(int iWeather, int iTrack)
{
    if (iTrack == SITE_ALWAYS_SUNNY)
        return WEATHER_SUNNY;
    if (iTrack == SITE_WITHOUT_RAIN && iWeather == WEATHER_RAINY)
        return WEATHER_MODERATE;
    if (iWeather == WEATHER_VARIABLE) {
        const CTrackInfo* pkTrack = GetTrackInfo(iTrack);
        if (!pkTrack || !pkTrack->VariableWeather)
            return WEATHER_SUNNY;
        int iDrawn = CrtRand() % 5;
        if (iDrawn >= 3)
            return WEATHER_SUNNY;
        if (iTrack == SITE_WITHOUT_RAIN && iDrawn == WEATHER_RAINY)
            return WEATHER_MODERATE;
        return iDrawn;
    }
    return iWeather;
}

int GetAIQualifBand(float fFraction)
{
    if (!(fFraction > 0.0f))
        return 0;
    if (fFraction >= 1.0f)
        return AI_BAND_COUNT - 1;
    int iBand = static_cast<int>(fFraction * 4.0f);
    return iBand > AI_BAND_COUNT - 1 ? AI_BAND_COUNT - 1 : iBand;
}

float* CircuitInstance::GetAIQualifSlot(float fFraction, bool bStamp)
{
    CTrackInfo* pkTrack = GetTrackInfo();
    if (!pkTrack || KartCategory < 0 || KartCategory >= KART_CATEGORY_COUNT)
        return nullptr;
    int iLayout = LongTrack ? 1 : 0;
    int iBand = GetAIQualifBand(fFraction);
    if (bStamp)
        FormatStamp(pkTrack->AIRefStamp[KartCategory][iLayout][iBand]);
    return &pkTrack->AIRefTime[KartCategory][iLayout][iBand];
}

float CircuitInstance::ComputeAIQualifTime(float fFraction)
{
    const float* pfSlot = GetAIQualifSlot(fFraction, false);
    float fRef = pfSlot ? *pfSlot : AI_REF_TIME_DEFAULT;
    int iDrawn = CrtRand() % 100;
    float fTime = fRef * (1.0f + 0.02f * static_cast<float>(std::pow(fRef, 0.25)) +
                          0.001f * static_cast<float>(iDrawn));
    if (Weather == WEATHER_MODERATE)
        return fTime * 1.05f;
    if (Weather == WEATHER_RAINY)
        return fTime * 1.2f;
    return fTime;
}

void CGameDescription::AddCircuit(const CircuitInstance& kCircuit)
{
    Circuits.push_back(kCircuit);
    CurrentCircuit = 0;
}

void CGameDescription::AddCircuits(const std::vector<CircuitChoice>& kChoices, int iCategory,
                                   int iWeather, int iLaps)
{
    for (const CircuitChoice& kChoice : kChoices) {
        CircuitInstance kCircuit;
        kCircuit.TrackIndex = kChoice.iTrack;
        kCircuit.LongTrack = kChoice.iLong;
        kCircuit.KartCategory = iCategory;
        kCircuit.Laps = iLaps;
        kCircuit.Weather = iWeather;
        kCircuit.ResolveWeather();
        Circuits.push_back(kCircuit);
    }
}

CircuitInstance* CGameDescription::GetCurrentCircuit()
{
    if (Circuits.empty())
        return nullptr;
    if (CurrentCircuit < 0)
        return &Circuits.front();
    if (CurrentCircuit >= CircuitCount())
        return &Circuits.back();
    return &Circuits[static_cast<std::size_t>(CurrentCircuit)];
}
