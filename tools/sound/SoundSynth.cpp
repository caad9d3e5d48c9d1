// The sound data synthesiser: oscillators, noise, envelopes and simple filters, a recipe per
// sample, and the music loops.
#include "tools/sound/SoundSynth.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "game/io/SampleScramble.h"
#include "platform/miles/WavImage.h"

namespace sound_synth {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A small deterministic generator, so the data set is the same on every build.
class Noise {
public:
    explicit Noise(uint32_t uiSeed) : m_uiState(uiSeed * 2654435761u + 1u) {}
    double Next() {  // -1 .. 1
        m_uiState = m_uiState * 1664525u + 1013904223u;
        return double(m_uiState >> 8) / double(1u << 23) - 1.0;
    }

private:
    uint32_t m_uiState;
};

uint32_t Seed(const std::string& k) {
    uint32_t h = 2166136261u;
    for (char c : k) h = (h ^ uint8_t(c)) * 16777619u;
    return h;
}

using Signal = std::vector<double>;

Signal Silence(double dSeconds) { return Signal(size_t(dSeconds * SAMPLE_RATE), 0.0); }

// One-pole low-pass filter with the given cut-off.
void LowPass(Signal& s, double dHz) {
    const double a = 1.0 - std::exp(-2.0 * kPi * dHz / SAMPLE_RATE);
    double y = 0.0;
    for (double& x : s) x = y += a * (x - y);
}

void HighPass(Signal& s, double dHz) {
    Signal low = s;
    LowPass(low, dHz);
    for (size_t i = 0; i < s.size(); ++i) s[i] -= low[i];
}

void Normalize(Signal& s, double dPeak) {
    double m = 0.0;
    for (double x : s) m = std::max(m, std::fabs(x));
    if (m > 0.0) for (double& x : s) x *= dPeak / m;
}

// Fades both ends of a one-shot over a few milliseconds so it starts and stops cleanly.
void FadeEnds(Signal& s, double dInSeconds, double dOutSeconds) {
    const size_t in = std::min(s.size(), size_t(dInSeconds * SAMPLE_RATE));
    const size_t out = std::min(s.size(), size_t(dOutSeconds * SAMPLE_RATE));
    for (size_t i = 0; i < in; ++i) s[i] *= double(i) / in;
    for (size_t i = 0; i < out; ++i) s[s.size() - 1 - i] *= double(i) / out;
}

// Makes a loop seamless: the last part is cross-faded into the beginning.
void MakeLoop(Signal& s, double dSeconds) {
    const size_t n = std::min(s.size() / 2, size_t(dSeconds * SAMPLE_RATE));
    const size_t body = s.size() - n;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / n;
        s[i] = s[i] * t + s[body + i] * (1.0 - t);
    }
    s.resize(body);
}

void Decay(Signal& s, double dSeconds) {
    for (size_t i = 0; i < s.size(); ++i) s[i] *= std::exp(-double(i) / SAMPLE_RATE / dSeconds);
}

// Engine: a pulse train through a resonance, a whole number of firing cycles per loop.
Signal Engine(double dHz, double dRough, uint32_t uiSeed) {
    const double dSeconds = 1.1;
    const double dFiring = std::round(dHz * dSeconds) / dSeconds;
    Signal s = Silence(dSeconds);
    Noise n(uiSeed);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / SAMPLE_RATE;
        double v = 0.0;
        for (int h = 1; h <= 12; ++h)
            v += std::sin(2.0 * kPi * dFiring * h * t + h * 0.7) / (h * (h % 2 ? 1.0 : 1.6));
        s[i] = v + dRough * n.Next();
    }
    LowPass(s, dHz * 14.0);
    MakeLoop(s, 0.1);
    Normalize(s, 0.8);
    return s;
}

Signal FilteredNoise(double dSeconds, double dLow, double dHigh, uint32_t uiSeed) {
    Signal s = Silence(dSeconds);
    Noise n(uiSeed);
    for (double& x : s) x = n.Next();
    if (dHigh > 0.0) LowPass(s, dHigh);
    if (dLow > 0.0) HighPass(s, dLow);
    return s;
}

// Random short impulses (gravel, rain drops, crackles) at a rate per second.
void AddImpulses(Signal& s, double dPerSecond, double dLength, double dLevel, uint32_t uiSeed) {
    Noise n(uiSeed);
    const double p = dPerSecond / SAMPLE_RATE;
    const size_t len = std::max<size_t>(1, size_t(dLength * SAMPLE_RATE));
    for (size_t i = 0; i < s.size(); ++i) {
        if ((n.Next() + 1.0) * 0.5 >= p) continue;
        const double a = dLevel * (0.4 + 0.6 * std::fabs(n.Next()));
        for (size_t k = 0; k < len && i + k < s.size(); ++k)
            s[i + k] += a * n.Next() * std::exp(-double(k) / (len / 4.0 + 1.0));
    }
}

Signal Tone(double dSeconds, double dHz, double dDecay) {
    Signal s = Silence(dSeconds);
    for (size_t i = 0; i < s.size(); ++i) s[i] = std::sin(2.0 * kPi * dHz * double(i) / SAMPLE_RATE);
    if (dDecay > 0.0) Decay(s, dDecay);
    return s;
}

// Inharmonic partials with their own decays: metal, bells.
Signal Partials(double dSeconds, const std::vector<std::pair<double, double>>& kPartials) {
    Signal s = Silence(dSeconds);
    for (const auto& [dHz, dDecay] : kPartials) {
        Signal p = Tone(dSeconds, dHz, dDecay);
        for (size_t i = 0; i < s.size(); ++i) s[i] += p[i];
    }
    return s;
}

Signal Mix(const Signal& a, const Signal& b, double dB) {
    Signal s(std::max(a.size(), b.size()), 0.0);
    for (size_t i = 0; i < a.size(); ++i) s[i] += a[i];
    for (size_t i = 0; i < b.size(); ++i) s[i] += dB * b[i];
    return s;
}

// A hit: a noise burst coloured by a filter, over a body tone.
Signal Impact(double dSeconds, double dLow, double dHigh, double dDecay, double dBodyHz,
              double dBody, uint32_t uiSeed) {
    Signal s = FilteredNoise(dSeconds, dLow, dHigh, uiSeed);
    Decay(s, dDecay);
    if (dBody > 0.0) s = Mix(s, Tone(dSeconds, dBodyHz, dDecay * 2.0), dBody);
    FadeEnds(s, 0.001, 0.02);
    Normalize(s, 0.9);
    return s;
}

// A swept tone (chirp) from one frequency to another.
Signal Chirp(double dSeconds, double dFrom, double dTo) {
    Signal s = Silence(dSeconds);
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / s.size();
        phase += 2.0 * kPi * (dFrom + (dTo - dFrom) * t) / SAMPLE_RATE;
        s[i] = std::sin(phase);
    }
    FadeEnds(s, 0.005, 0.02);
    return s;
}

// Amplitude swells (wind, crowds, waves) over a loop.
void Swell(Signal& s, double dHz, double dDepth) {
    for (size_t i = 0; i < s.size(); ++i)
        s[i] *= 1.0 - dDepth * 0.5 * (1.0 + std::sin(2.0 * kPi * dHz * double(i) / SAMPLE_RATE));
}

Signal Loop(Signal s) {
    MakeLoop(s, 0.1);
    Normalize(s, 0.8);
    return s;
}

Signal Rain(double dDrops, uint32_t uiSeed) {
    Signal s = FilteredNoise(2.1, 400.0, 6000.0, uiSeed);
    for (double& x : s) x *= 0.3;
    AddImpulses(s, dDrops, 0.004, 1.0, uiSeed + 1);
    return Loop(s);
}

Signal Wind(uint32_t uiSeed) {
    Signal s = FilteredNoise(3.1, 0.0, 500.0, uiSeed);
    Swell(s, 1.0 / 3.0, 0.8);
    return Loop(s);
}

Signal Thunder(double dSeconds, uint32_t uiSeed) {
    Signal s = FilteredNoise(dSeconds, 0.0, 180.0, uiSeed);
    AddImpulses(s, 30.0, 0.03, 0.05, uiSeed + 3);
    Decay(s, dSeconds / 3.5);
    FadeEnds(s, 0.02, 0.3);
    Normalize(s, 0.95);
    return s;
}

Signal Crowd(double dLevel, uint32_t uiSeed) {
    Signal s = FilteredNoise(2.6, 250.0, 2500.0, uiSeed);
    Swell(s, 0.7, 0.3 / dLevel);
    return Loop(s);
}

Signal Call(double dFrom, double dTo, double dSeconds, int iRepeats) {
    Signal s;
    for (int r = 0; r < iRepeats; ++r) {
        Signal c = Chirp(dSeconds, dFrom, dTo);
        s.insert(s.end(), c.begin(), c.end());
        Signal gap = Silence(dSeconds * 0.6);
        s.insert(s.end(), gap.begin(), gap.end());
    }
    Normalize(s, 0.8);
    return s;
}

const std::map<std::string, std::function<Signal(uint32_t)>>& Recipes() {
    static const std::map<std::string, std::function<Signal(uint32_t)>> k = {
        // Engines: idle and full revs per class (fundamental = firing frequency).
        {"idle_100cc", [](uint32_t u) { return Engine(42.0, 0.15, u); }},
        {"idle_125cc", [](uint32_t u) { return Engine(38.0, 0.18, u); }},
        {"idle_250cc", [](uint32_t u) { return Engine(33.0, 0.22, u); }},
        {"max_100cc", [](uint32_t u) { return Engine(150.0, 0.08, u); }},
        {"max_125cc", [](uint32_t u) { return Engine(135.0, 0.10, u); }},
        {"max_250cc", [](uint32_t u) { return Engine(118.0, 0.12, u); }},
        {"moteur_explose", [](uint32_t u) { return Impact(1.5, 0.0, 700.0, 0.35, 45.0, 0.8, u); }},
        // Tyres and track.
        {"frein", [](uint32_t u) {
             Signal s = Mix(FilteredNoise(1.1, 1500.0, 5000.0, u), Tone(1.1, 1100.0, 0.0), 0.5);
             return Loop(s);
         }},
        {"rouler_gravier", [](uint32_t u) {
             Signal s = FilteredNoise(1.1, 200.0, 3000.0, u);
             for (double& x : s) x *= 0.2;
             AddImpulses(s, 400.0, 0.003, 1.0, u + 1);
             return Loop(s);
         }},
        {"vibreur", [](uint32_t u) {
             Signal s = Mix(Tone(0.6, 31.0, 0.0), FilteredNoise(0.6, 60.0, 900.0, u), 0.4);
             Swell(s, 15.0, 0.9);
             return Loop(s);
         }},
        {"vibreur_2", [](uint32_t u) {
             Signal s = Mix(Tone(1.1, 27.0, 0.0), FilteredNoise(1.1, 60.0, 700.0, u), 0.5);
             Swell(s, 12.0, 0.9);
             return Loop(s);
         }},
        // Collisions by material.
        {"collision_mur_metal", [](uint32_t u) {
             return Mix(Impact(0.8, 800.0, 6000.0, 0.05, 0, 0, u),
                        Partials(0.8, {{523, 0.3}, {1187, 0.2}, {1633, 0.15}}), 0.4);
         }},
        {"collisino_mur_metal", [](uint32_t u) {
             return Mix(Impact(0.7, 600.0, 5000.0, 0.05, 0, 0, u),
                        Partials(0.7, {{410, 0.25}, {977, 0.2}, {1420, 0.1}}), 0.4);
         }},
        {"collision_foin", [](uint32_t u) { return Impact(0.5, 100.0, 1500.0, 0.08, 0, 0, u); }},
        {"collision_mur_beton", [](uint32_t u) { return Impact(0.5, 50.0, 2500.0, 0.06, 70.0, 0.6, u); }},
        {"collision_mur_bois", [](uint32_t u) { return Impact(0.5, 100.0, 3000.0, 0.05, 180.0, 0.9, u); }},
        {"collision_mur_pierre", [](uint32_t u) { return Impact(0.6, 80.0, 3500.0, 0.07, 95.0, 0.5, u); }},
        {"collision_kart_1", [](uint32_t u) { return Impact(0.4, 300.0, 4000.0, 0.04, 240.0, 0.7, u); }},
        {"collision_kart_2", [](uint32_t u) { return Impact(0.4, 250.0, 3500.0, 0.05, 210.0, 0.7, u); }},
        // Menus.
        {"menu_click", [](uint32_t) {
             Signal s = Tone(0.05, 1800.0, 0.008);
             FadeEnds(s, 0.0005, 0.005);
             Normalize(s, 0.7);
             return s;
         }},
        {"menu_pop", [](uint32_t) {
             Signal s = Chirp(0.08, 400.0, 1200.0);
             Decay(s, 0.03);
             Normalize(s, 0.7);
             return s;
         }},
        {"menu_buzzer", [](uint32_t) {
             Signal s = Silence(0.35);
             for (size_t i = 0; i < s.size(); ++i)
                 s[i] = std::sin(2.0 * kPi * 150.0 * double(i) / SAMPLE_RATE) > 0 ? 0.5 : -0.5;
             LowPass(s, 3000.0);
             FadeEnds(s, 0.005, 0.03);
             Normalize(s, 0.6);
             return s;
         }},
        {"menu_start", [](uint32_t) {
             Signal s = Chirp(0.5, 300.0, 900.0);
             Normalize(s, 0.7);
             return s;
         }},
        {"menu_caisse", [](uint32_t) {
             Signal a = Partials(0.7, {{1318.5, 0.2}, {2637.0, 0.1}});
             Signal b = Partials(0.6, {{1760.0, 0.2}, {3520.0, 0.1}});
             Signal s = a;
             const size_t off = size_t(0.1 * SAMPLE_RATE);
             s.resize(off + b.size(), 0.0);
             for (size_t i = 0; i < b.size(); ++i) s[off + i] += b[i];
             FadeEnds(s, 0.001, 0.05);
             Normalize(s, 0.7);
             return s;
         }},
        // Weather.
        {"pluie_faible", [](uint32_t u) { return Rain(40.0, u); }},
        {"pluie_forte", [](uint32_t u) { return Rain(300.0, u); }},
        {"bourasque", [](uint32_t u) { return Wind(u); }},
        {"tonerre_1", [](uint32_t u) { return Thunder(3.0, u); }},
        {"tonerre_2", [](uint32_t u) { return Thunder(4.0, u); }},
        {"tonerre_3", [](uint32_t u) { return Thunder(2.5, u); }},
        // Ambient sound points.
        {"ane", [](uint32_t) { return Call(500.0, 300.0, 0.4, 3); }},
        {"auvent", [](uint32_t u) {
             Signal s = FilteredNoise(2.1, 100.0, 1200.0, u);
             Swell(s, 2.0, 0.7);
             return Loop(s);
         }},
        {"chute", [](uint32_t u) { return Loop(FilteredNoise(2.1, 80.0, 4000.0, u)); }},
        {"cloche_eglise", [](uint32_t) {
             Signal s = Partials(3.0, {{392.0, 1.2}, {784.0, 0.8}, {950.0, 0.5}, {1175.0, 0.4}});
             FadeEnds(s, 0.002, 0.2);
             Normalize(s, 0.8);
             return s;
         }},
        {"corne_brume", [](uint32_t) {
             Signal s = Mix(Tone(2.0, 110.0, 0.0), Tone(2.0, 220.0, 0.0), 0.3);
             FadeEnds(s, 0.2, 0.4);
             Normalize(s, 0.8);
             return s;
         }},
        {"cricket", [](uint32_t) {
             Signal s = Tone(1.0, 4400.0, 0.0);
             Swell(s, 30.0, 1.0);
             return Loop(s);
         }},
        {"goeland", [](uint32_t) { return Call(1800.0, 900.0, 0.25, 3); }},
        {"grosse_foule", [](uint32_t u) { return Crowd(1.0, u); }},
        {"hibou", [](uint32_t) { return Call(420.0, 380.0, 0.35, 2); }},
        {"marche_egyptien", [](uint32_t u) {
             Signal s = Mix(Crowd(0.6, u), Tone(2.0, 294.0, 0.0), 0.1);
             return Loop(s);
         }},
        {"moyenne_foule", [](uint32_t u) { return Crowd(0.6, u); }},
        {"music_magasin", [](uint32_t) {
             Signal s;
             for (double dHz : {523.25, 659.25, 783.99, 659.25}) {
                 Signal n = Tone(0.3, dHz, 0.2);
                 s.insert(s.end(), n.begin(), n.end());
             }
             return Loop(s);
         }},
        {"oiseau", [](uint32_t) { return Call(3000.0, 4200.0, 0.12, 4); }},
        {"pachinko", [](uint32_t u) {
             Signal s = Silence(2.1);
             AddImpulses(s, 25.0, 0.01, 1.0, u);
             s = Mix(s, Partials(2.1, {{2093.0, 0.05}}), 0.1);
             return Loop(s);
         }},
        {"petite_foule", [](uint32_t u) { return Crowd(0.35, u); }},
        {"petite_roche", [](uint32_t u) { return Impact(0.6, 100.0, 2500.0, 0.1, 120.0, 0.4, u); }},
        {"pont_craque", [](uint32_t u) {
             Signal s = Chirp(0.8, 90.0, 60.0);
             s = Mix(s, FilteredNoise(0.8, 100.0, 1500.0, u), 0.3);
             Normalize(s, 0.8);
             return s;
         }},
        {"priere", [](uint32_t) {
             Signal s = Mix(Tone(2.1, 196.0, 0.0), Tone(2.1, 294.0, 0.0), 0.5);
             Swell(s, 0.5, 0.5);
             return Loop(s);
         }},
        {"riviere", [](uint32_t u) { return Loop(FilteredNoise(2.1, 300.0, 3000.0, u)); }},
        {"traffic", [](uint32_t u) {
             Signal s = FilteredNoise(3.1, 40.0, 800.0, u);
             Swell(s, 0.25, 0.6);
             return Loop(s);
         }},
        {"vache", [](uint32_t) { return Call(180.0, 150.0, 1.0, 1); }},
        {"vague_cote", [](uint32_t u) {
             Signal s = FilteredNoise(4.1, 100.0, 2000.0, u);
             Swell(s, 0.25, 0.9);
             return Loop(s);
         }},
        {"vague_plage", [](uint32_t u) {
             Signal s = FilteredNoise(5.1, 200.0, 3000.0, u);
             Swell(s, 0.2, 0.95);
             return Loop(s);
         }},
        {"vent_desert", [](uint32_t u) { return Wind(u); }},
        {"vent_tunel", [](uint32_t u) {
             Signal s = Mix(FilteredNoise(3.1, 0.0, 300.0, u), Tone(3.1, 80.0, 0.0), 0.2);
             Swell(s, 1.0 / 3.0, 0.5);
             return Loop(s);
         }},
    };
    return k;
}

std::vector<int16_t> ToPcm(const Signal& s) {
    std::vector<int16_t> k(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        k[i] = int16_t(std::lround(std::clamp(s[i], -1.0, 1.0) * 32767.0));
    return k;
}

bool MakeFolder(const std::string& kPath) { return mkdir(kPath.c_str(), 0755) == 0 || errno == EEXIST; }

}  // namespace

std::vector<std::string> SampleStems() {
    std::vector<std::string> k;
    for (const auto& [kName, fn] : Recipes()) k.push_back(kName);
    return k;
}

std::vector<int16_t> SynthesizeSample(const std::string& kStem) {
    auto it = Recipes().find(kStem);
    if (it == Recipes().end()) return {};
    return ToPcm(it->second(Seed(kStem)));
}

std::vector<int16_t> SynthesizeMusic(int iTrack) {
    // Four bars of a chord progression: bass, pad and an arpeggio, a whole number of beats.
    const double dTempo = 100.0 + 6.0 * (iTrack % 5);
    const double dBeat = 60.0 / dTempo;
    const double dRoot = 110.0 * std::pow(2.0, double((iTrack * 5) % 12) / 12.0);
    const int aiChords[4] = {0, 5, 7, 3};
    const size_t uiBeat = size_t(dBeat * MUSIC_RATE);
    const size_t uiFrames = uiBeat * 16;
    std::vector<double> l(uiFrames, 0.0), r(uiFrames, 0.0);
    Noise n(Seed("music") + uint32_t(iTrack));
    for (int bar = 0; bar < 4; ++bar) {
        const double dChord = dRoot * std::pow(2.0, aiChords[bar] / 12.0);
        for (int beat = 0; beat < 4; ++beat) {
            const size_t start = (size_t(bar) * 4 + size_t(beat)) * uiBeat;
            for (size_t i = 0; i < uiBeat; ++i) {
                const double t = double(i) / MUSIC_RATE;
                const double env = std::exp(-t * 6.0);
                const double bass = 0.35 * env * std::sin(2.0 * kPi * dChord / 2.0 * t);
                const double pad = 0.08 * (std::sin(2.0 * kPi * dChord * t) +
                                           std::sin(2.0 * kPi * dChord * 1.2599 * t) +
                                           std::sin(2.0 * kPi * dChord * 1.4983 * t));
                const double arp = 0.15 * std::exp(-t * 10.0) *
                                   std::sin(2.0 * kPi * dChord * std::pow(2.0, (beat % 3) * 4 / 12.0) * 2.0 * t);
                const double hat = (beat % 2 ? 0.05 : 0.02) * std::exp(-t * 60.0) * n.Next();
                l[start + i] = bass + pad + 0.7 * arp + hat;
                r[start + i] = bass + pad + 1.0 * arp + hat;
            }
        }
    }
    std::vector<int16_t> k(uiFrames * 2);
    for (size_t i = 0; i < uiFrames; ++i) {
        k[2 * i] = int16_t(std::lround(std::clamp(l[i], -1.0, 1.0) * 30000.0));
        k[2 * i + 1] = int16_t(std::lround(std::clamp(r[i], -1.0, 1.0) * 30000.0));
    }
    return k;
}

std::vector<SoundFile> MakeGameSoundFiles() {
    std::vector<SoundFile> kFiles;
    for (const std::string& kStem : SampleStems()) {
        std::vector<int16_t> kPcm = SynthesizeSample(kStem);
        SoundFile f{"data/sfx/" + kStem + ".dat",
                    miles::MakePcmWavImage(kPcm.data(), kPcm.size(), 1, SAMPLE_RATE)};
        ScrambleSampleImage(f.kBytes.data(), f.kBytes.size());
        kFiles.push_back(std::move(f));
    }
    for (int iTrack = 0; iTrack <= 8; ++iTrack) {
        std::vector<int16_t> kPcm = SynthesizeMusic(iTrack);
        char acName[40];
        if (iTrack == 0) std::snprintf(acName, sizeof acName, "data/music/menu.wav");
        else std::snprintf(acName, sizeof acName, "data/music/track_0%d.wav", iTrack);
        kFiles.push_back({acName, miles::MakePcmWavImage(kPcm.data(), kPcm.size() / 2, 2, MUSIC_RATE)});
    }
    return kFiles;
}

bool WriteGameSoundFiles(const std::string& kRoot, std::string& rkError) {
    const std::string kBase = kRoot.empty() ? std::string(".") : kRoot;
    for (const char* pc : {"/data", "/data/sfx", "/data/music"}) {
        if (!MakeFolder(kBase + pc)) {
            rkError = "cannot create " + kBase + pc;
            return false;
        }
    }
    for (const SoundFile& f : MakeGameSoundFiles()) {
        const std::string kPath = kBase + "/" + f.kPath;
        std::FILE* fp = std::fopen(kPath.c_str(), "wb");
        bool bOk = fp && std::fwrite(f.kBytes.data(), 1, f.kBytes.size(), fp) == f.kBytes.size();
        if (fp && std::fclose(fp) != 0) bOk = false;
        if (!bOk) {
            rkError = "cannot write " + kPath;
            return false;
        }
    }
    return true;
}

}  // namespace sound_synth
