// Reader of the effect project text format.
#include "platform/ifc/ImmProjectFile.h"

#include <cctype>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>
#include <sstream>

namespace {

struct TypeName {
    const char* pcName;
    ImmEffectParams::Type eType;
};

const TypeName kTypes[] = {
    {"spring", ImmEffectParams::Spring},       {"damper", ImmEffectParams::Damper},
    {"constant", ImmEffectParams::Constant},   {"sine", ImmEffectParams::Sine},
    {"square", ImmEffectParams::Square},       {"triangle", ImmEffectParams::Triangle},
    {"sawtoothup", ImmEffectParams::SawtoothUp}, {"sawtoothdown", ImmEffectParams::SawtoothDown},
    {"compound", ImmEffectParams::Compound},
};

std::vector<std::string> Words(const std::string& kLine) {
    std::vector<std::string> kWords;
    std::istringstream kStream(kLine);
    std::string kWord;
    while (kStream >> kWord)
        kWords.push_back(kWord);
    return kWords;
}

bool ParseInteger(const std::string& kText, long long llMin, long long llMax, long long& llOut) {
    if (kText.empty() || kText.size() > 12)
        return false;
    std::size_t i = (kText[0] == '-' || kText[0] == '+') ? 1 : 0;
    if (i == kText.size())
        return false;
    for (std::size_t j = i; j < kText.size(); ++j) {
        if (!std::isdigit(static_cast<unsigned char>(kText[j])))
            return false;
    }
    llOut = std::strtoll(kText.c_str(), nullptr, 10);
    return llOut >= llMin && llOut <= llMax;
}

bool ValidName(const std::string& kName) {
    if (kName.empty() || kName.size() > ImmProjectFile::kMaxNameLength)
        return false;
    for (char c : kName) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    }
    return true;
}

// One key of an effect: its range and where the value goes.
struct Key {
    const char* pcName;
    long long llMin;
    long long llMax;
    bool (*pfnApplies)(ImmEffectParams::Type);
    void (*pfnStore)(ImmEffectParams&, long long);
};

bool Any(ImmEffectParams::Type eType) { return eType != ImmEffectParams::Compound; }
bool Condition(ImmEffectParams::Type eType) { return eType == ImmEffectParams::Spring || eType == ImmEffectParams::Damper; }
bool Force(ImmEffectParams::Type eType) { return Any(eType) && !Condition(eType); }
bool Constant(ImmEffectParams::Type eType) { return eType == ImmEffectParams::Constant; }
bool Periodic(ImmEffectParams::Type eType) { return eType >= ImmEffectParams::Sine && eType <= ImmEffectParams::SawtoothDown; }

#define KART_STORE(field, type) [](ImmEffectParams& p, long long v) { p.field = static_cast<type>(v); }

const Key kKeys[] = {
    {"delay", 0, ImmProjectFile::kMaxDelayMs, Any, KART_STORE(uiDelayMs, std::uint32_t)},
    {"gain", 0, 10000, Any, KART_STORE(uiGain, std::uint32_t)},
    {"direction", 0, 35999, Any, KART_STORE(iDirection, std::int32_t)},
    {"positive", -10000, 10000, Condition, KART_STORE(iPositiveCoefficient, std::int32_t)},
    {"negative", -10000, 10000, Condition, KART_STORE(iNegativeCoefficient, std::int32_t)},
    {"positive_saturation", 0, 10000, Condition, KART_STORE(uiPositiveSaturation, std::uint32_t)},
    {"negative_saturation", 0, 10000, Condition, KART_STORE(uiNegativeSaturation, std::uint32_t)},
    {"deadband", 0, 10000, Condition, KART_STORE(uiDeadBand, std::uint32_t)},
    {"center", -10000, 10000, Condition, KART_STORE(iCenter, std::int32_t)},
    {"magnitude", -10000, 10000, Constant, KART_STORE(iMagnitude, std::int32_t)},
    {"magnitude", 0, 10000, Periodic, KART_STORE(iMagnitude, std::int32_t)},
    {"period", 1, 65535, Periodic, KART_STORE(uiPeriodMs, std::uint32_t)},
    {"offset", -10000, 10000, Periodic, KART_STORE(iOffset, std::int32_t)},
    {"phase", 0, 35999, Periodic, KART_STORE(uiPhase, std::uint32_t)},
    {"attack_level", 0, 10000, Force, KART_STORE(uiAttackLevel, std::uint32_t)},
    {"attack_time", 0, ImmProjectFile::kMaxDelayMs, Force, KART_STORE(uiAttackMs, std::uint32_t)},
    {"fade_level", 0, 10000, Force, KART_STORE(uiFadeLevel, std::uint32_t)},
    {"fade_time", 0, ImmProjectFile::kMaxDelayMs, Force, KART_STORE(uiFadeMs, std::uint32_t)},
};

#undef KART_STORE

class Reader {
public:
    Reader(std::vector<ImmEffectDefinition>& kOut, std::string& kError) : m_kOut(kOut), m_kError(kError) {}

    bool Run(const std::string& kText) {
        if (kText.size() > ImmProjectFile::kMaxBytes)
            return Fail("the file is larger than 65536 bytes");
        if (kText.find('\0') != std::string::npos)
            return Fail("the file holds a zero byte; it is not a text file");
        std::size_t uiStart = 0;
        while (uiStart <= kText.size()) {
            std::size_t uiEnd = kText.find('\n', uiStart);
            if (uiEnd == std::string::npos)
                uiEnd = kText.size();
            ++m_iLine;
            std::string kLine = kText.substr(uiStart, uiEnd - uiStart);
            if (!kLine.empty() && kLine.back() == '\r')
                kLine.pop_back();
            if (kLine.size() > ImmProjectFile::kMaxLineLength)
                return FailLine("the line is longer than 256 characters");
            if (!Line(kLine))
                return false;
            uiStart = uiEnd + 1;
        }
        if (!m_bHeader)
            return Fail("the file is empty: it must start with \"karteffects 1\"");
        if (m_bInEffect)
            return Fail("effect \"" + m_kCurrent.kName + "\" has no \"end\"");
        return Finish();
    }

private:
    bool Fail(const std::string& kReason) {
        m_kError = kReason;
        m_kOut.clear();
        return false;
    }

    bool FailLine(const std::string& kReason) { return Fail("line " + std::to_string(m_iLine) + ": " + kReason); }

    bool Line(const std::string& kLine) {
        std::string kContent = kLine.substr(0, kLine.find('#'));
        std::vector<std::string> kWords = Words(kContent);
        if (kWords.empty())
            return true;
        if (!m_bHeader) {
            if (kWords.size() != 2 || kWords[0] != "karteffects")
                return FailLine("the file must start with \"karteffects 1\"");
            if (kWords[1] != "1")
                return FailLine("version " + kWords[1] + " is not known (this reader reads version 1)");
            m_bHeader = true;
            return true;
        }
        if (!m_bInEffect) {
            if (kWords[0] != "effect")
                return FailLine("\"" + kWords[0] + "\" outside an effect (expected \"effect NAME TYPE\")");
            return BeginEffect(kWords);
        }
        if (kWords[0] == "end") {
            if (kWords.size() != 1)
                return FailLine("\"end\" takes nothing after it");
            if (m_kCurrent.kParams.eType == ImmEffectParams::Compound && m_kCurrent.kContained.empty())
                return FailLine("compound effect \"" + m_kCurrent.kName + "\" contains no effect");
            m_kOut.push_back(m_kCurrent);
            m_bInEffect = false;
            return true;
        }
        if (kWords.size() != 2)
            return FailLine("expected \"KEY VALUE\", found " + std::to_string(kWords.size()) + " words");
        return Value(kWords[0], kWords[1]);
    }

    bool BeginEffect(const std::vector<std::string>& kWords) {
        if (kWords.size() != 3)
            return FailLine("expected \"effect NAME TYPE\"");
        if (!ValidName(kWords[1]))
            return FailLine("effect name \"" + kWords[1].substr(0, 64) +
                            "\" is not 1 to 63 letters, digits or underscores");
        for (const ImmEffectDefinition& kDone : m_kOut) {
            if (kDone.kName == kWords[1])
                return FailLine("effect \"" + kWords[1] + "\" is defined twice");
        }
        if (m_kOut.size() >= ImmProjectFile::kMaxEffects)
            return FailLine("more than 64 effects");
        const TypeName* pkType = nullptr;
        for (const TypeName& kType : kTypes) {
            if (kWords[2] == kType.pcName)
                pkType = &kType;
        }
        if (!pkType)
            return FailLine("effect type \"" + kWords[2].substr(0, 64) + "\" is not known");
        m_kCurrent = ImmEffectDefinition{};
        m_kCurrent.kName = kWords[1];
        m_kCurrent.kParams.eType = pkType->eType;
        m_kSeen.clear();
        m_bInEffect = true;
        return true;
    }

    bool Value(const std::string& kKey, const std::string& kValue) {
        ImmEffectParams& kParams = m_kCurrent.kParams;
        if (kKey == "contains") {
            if (kParams.eType != ImmEffectParams::Compound)
                return FailLine("only compound effects contain other effects");
            if (!ValidName(kValue))
                return FailLine("\"" + kValue.substr(0, 64) + "\" is not an effect name");
            if (m_kCurrent.kContained.size() >= ImmProjectFile::kMaxContained)
                return FailLine("a compound effect contains at most 8 effects");
            m_kCurrent.kContained.push_back(kValue);
            m_kContainedLines.emplace_back(kValue, m_iLine);
            return true;
        }
        if (!m_kSeen.insert(kKey).second)
            return FailLine("\"" + kKey + "\" is given twice");
        if (kKey == "duration") {
            if (kParams.eType == ImmEffectParams::Compound)
                return FailLine("a compound effect has no duration of its own");
            if (kValue == "infinite") {
                kParams.uiDurationMs = ImmEffectParams::kInfinite;
                return true;
            }
            long long llValue;
            if (!ParseInteger(kValue, 1, ImmProjectFile::kMaxDurationMs, llValue))
                return FailLine("duration \"" + kValue.substr(0, 64) + "\" is not \"infinite\" or 1 to 3600000 ms");
            kParams.uiDurationMs = static_cast<std::uint32_t>(llValue);
            return true;
        }
        bool bKnown = false;
        for (const Key& kEntry : kKeys) {
            if (kKey != kEntry.pcName)
                continue;
            bKnown = true;
            if (!kEntry.pfnApplies(kParams.eType))
                continue;
            long long llValue;
            if (!ParseInteger(kValue, kEntry.llMin, kEntry.llMax, llValue))
                return FailLine(kKey + " \"" + kValue.substr(0, 64) + "\" is not a whole number from " +
                                std::to_string(kEntry.llMin) + " to " + std::to_string(kEntry.llMax));
            kEntry.pfnStore(kParams, llValue);
            return true;
        }
        if (bKnown)
            return FailLine("\"" + kKey + "\" does not apply to this kind of effect");
        return FailLine("\"" + kKey.substr(0, 64) + "\" is not a known key");
    }

    // Members of compound effects must be periodic effects of the file.
    bool Finish() {
        for (const auto& [kName, iLine] : m_kContainedLines) {
            const ImmEffectDefinition* pkFound = nullptr;
            for (const ImmEffectDefinition& kDef : m_kOut) {
                if (kDef.kName == kName)
                    pkFound = &kDef;
            }
            m_iLine = iLine;
            if (!pkFound)
                return FailLine("contained effect \"" + kName + "\" is not defined");
            if (!pkFound->kParams.IsPeriodic())
                return FailLine("contained effect \"" + kName + "\" is not a periodic effect");
        }
        return true;
    }

    std::vector<ImmEffectDefinition>& m_kOut;
    std::string& m_kError;
    int m_iLine = 0;
    bool m_bHeader = false;
    bool m_bInEffect = false;
    ImmEffectDefinition m_kCurrent;
    std::set<std::string> m_kSeen;
    std::vector<std::pair<std::string, int>> m_kContainedLines;
};

}  // namespace

bool ImmProjectFile::Parse(const std::string& kText, std::vector<ImmEffectDefinition>& kOut, std::string& kError) {
    kOut.clear();
    kError.clear();
    Reader kReader(kOut, kError);
    return kReader.Run(kText);
}
