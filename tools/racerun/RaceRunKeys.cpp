#include "tools/racerun/RaceRunKeys.h"

#include "game/shell/InputEvent.h"

#include <cstdlib>
#include <limits>

const RaceRunKeys::Name RaceRunKeys::NAMES[5] = {
    {"up", InputEvent::ACTION_ACCELERATE},      {"down", InputEvent::ACTION_BRAKE},
    {"left", InputEvent::ACTION_STEER_PLUS},    {"right", InputEvent::ACTION_STEER_MINUS},
    {"space", InputEvent::ACTION_BACK_ON_LINE},
};

namespace {

constexpr float NOT_YET = std::numeric_limits<float>::infinity();

// A number of digits with at most one decimal point, from fLow to fHigh.
bool ReadNumber(const std::string& kText, float fLow, float fHigh, float& fOut)
{
    if (kText.empty() || kText.find_first_not_of("0123456789.") != std::string::npos ||
        kText.find('.') != kText.rfind('.') || kText == ".")
        return false;
    const double d = std::strtod(kText.c_str(), nullptr);
    if (!(d >= fLow && d <= fHigh))
        return false;
    fOut = static_cast<float>(d);
    return true;
}

// One entry: KEY@T, KEY@FROM-TO or KEY@SPEEDkmh+HOLD.
bool ReadPress(const std::string& kEntry, RaceRunKeys::Press& kPress, std::string& kError)
{
    const size_t uAt = kEntry.find('@');
    if (uAt == std::string::npos) {
        kError = "\"" + kEntry + "\" is not KEY@SECONDS, KEY@FROM-TO or KEY@SPEEDkmh+SECONDS";
        return false;
    }
    const std::string kKey = kEntry.substr(0, uAt);
    for (const RaceRunKeys::Name& kName : RaceRunKeys::NAMES)
        if (kKey == kName.pcName)
            kPress.iAction = kName.iAction;
    if (kPress.iAction == 0) {
        kError = "\"" + kKey + "\" is no race key (up, down, left, right or space)";
        return false;
    }
    const std::string kWhen = kEntry.substr(uAt + 1);
    const size_t uKmh = kWhen.find("kmh+");
    if (uKmh != std::string::npos) {
        if (!ReadNumber(kWhen.substr(0, uKmh), 1.0f, RaceRunKeys::FASTEST_KMH, kPress.fKmh) ||
            !ReadNumber(kWhen.substr(uKmh + 4), 0.0f, RaceRunKeys::LAST_SECOND, kPress.fHold) ||
            !(kPress.fHold > 0.0f)) {
            kError = "\"" + kEntry + "\" needs a speed from 1 to 999 km/h and seconds held";
            return false;
        }
        kPress.fDown = kPress.fUp = NOT_YET;
        return true;
    }
    const size_t uDash = kWhen.find('-');
    const bool bTap = uDash == std::string::npos;
    if (!ReadNumber(kWhen.substr(0, uDash), 0.0f, RaceRunKeys::LAST_SECOND, kPress.fDown) ||
        (!bTap && !ReadNumber(kWhen.substr(uDash + 1), 0.0f, RaceRunKeys::LAST_SECOND, kPress.fUp))) {
        kError = "\"" + kEntry + "\" needs seconds from 0 to 3600 after the @";
        return false;
    }
    if (bTap)
        kPress.fUp = kPress.fDown + RaceRunKeys::TAP_SECONDS;
    if (!(kPress.fUp > kPress.fDown)) {
        kError = "\"" + kEntry + "\" releases the key before it is pressed";
        return false;
    }
    return true;
}

}  // namespace

bool RaceRunKeys::Parse(const std::string& kText, std::string& kError)
{
    m_bPilot = false;
    m_kPresses.clear();
    if (kText == "none")
        return true;
    std::string kList = kText;
    if (kList == "pilot" || kList.rfind("pilot,", 0) == 0) {
        m_bPilot = true;
        if (kList == "pilot")
            return true;
        kList = kList.substr(6);
    }
    size_t uStart = 0;
    while (uStart <= kList.size()) {
        size_t uEnd = kList.find(',', uStart);
        if (uEnd == std::string::npos)
            uEnd = kList.size();
        Press kPress;
        if (!ReadPress(kList.substr(uStart, uEnd - uStart), kPress, kError))
            return false;
        m_kPresses.push_back(kPress);
        uStart = uEnd + 1;
    }
    return true;
}

void RaceRunKeys::Trigger(float fClock, float fKmh)
{
    for (Press& k : m_kPresses)
        if (k.fKmh > 0.0f && k.fDown == NOT_YET && fClock >= 0.0f && fKmh >= k.fKmh) {
            k.fDown = fClock;
            k.fUp = fClock + k.fHold;
        }
}

bool RaceRunKeys::IsHeld(int iAction, float fClock) const
{
    for (const Press& k : m_kPresses)
        if (k.iAction == iAction && fClock >= k.fDown && fClock < k.fUp)
            return true;
    return false;
}

float RaceRunKeys::FirstPress(int iAction) const
{
    float fFirst = -1.0f;
    for (const Press& k : m_kPresses)
        if (k.iAction == iAction && k.fDown != NOT_YET && (fFirst < 0.0f || k.fDown < fFirst))
            fFirst = k.fDown;
    return fFirst;
}

bool RaceRunKeys::Presses(int iAction) const
{
    for (const Press& k : m_kPresses)
        if (k.iAction == iAction)
            return true;
    return false;
}

float RaceRunKeys::GetSpeedNeverReached() const
{
    for (const Press& k : m_kPresses)
        if (k.fKmh > 0.0f && k.fDown == NOT_YET)
            return k.fKmh;
    return 0.0f;
}
