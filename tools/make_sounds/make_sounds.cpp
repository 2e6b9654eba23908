// make_sounds: synthesises the game's music and win sound into 16-bit mono WAV files.
//
//   tools/make_sounds/run.sh            writes content/sounds/*.wav (music, win and the effects)
//   make_sounds OUTPUT_DIR              the same, into OUTPUT_DIR
//
// Everything is made from sine partials, a soft square, and noise from a fixed seed, so a run
// writes the same bytes every time and the game needs no outside recordings.
//
// Sections: WAV writing, instruments, the music (a 12 s loop), the win jingle (1.5 s), the
// answers to the player's moves (gate, puff, burst, bonus, item), main.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------------------------------------
// WAV writing
// ---------------------------------------------------------------------------------------------

void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(v & 0xFF);
    b.push_back(v >> 8);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
void PutTag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// Scales the mix so its loudest sample sits at `peak`, then writes 16-bit PCM.
bool WriteWav(const std::string& path, const std::vector<float>& mix, float peak) {
    float loudest = 0;
    for (float s : mix) loudest = std::max(loudest, std::fabs(s));
    const float gain = loudest > 0 ? peak / loudest : 1.0f;
    const uint32_t dataBytes = static_cast<uint32_t>(mix.size() * 2);
    std::vector<uint8_t> b;
    PutTag(b, "RIFF");
    Put32(b, 36 + dataBytes);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);  // PCM
    Put16(b, 1);  // mono
    Put32(b, kRate);
    Put32(b, kRate * 2);
    Put16(b, 2);
    Put16(b, 16);
    PutTag(b, "data");
    Put32(b, dataBytes);
    for (float s : mix) {
        const long v = std::lround(std::clamp(s * gain, -1.0f, 1.0f) * 32767.0f);
        Put16(b, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

// ---------------------------------------------------------------------------------------------
// Instruments. Each adds one note into a track at a start time; `wrap` makes a looping track:
// a tail that runs past the end comes round to the beginning, so the loop point has no seam.
// ---------------------------------------------------------------------------------------------

struct Track {
    std::vector<float> s;
    bool wrap = false;
    explicit Track(double seconds, bool loops) : s(static_cast<size_t>(std::lround(seconds * kRate)), 0.0f), wrap(loops) {}
    void Add(long i, float v) {
        const long n = static_cast<long>(s.size());
        if (wrap) i = ((i % n) + n) % n;
        if (i >= 0 && i < n) s[static_cast<size_t>(i)] += v;
    }
};

double Hz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Attack, then an exponential fall with time constant `decay`, then a short release at `length`.
double Envelope(double t, double length, double attack, double decay, double sustain, double release) {
    if (t < 0) return 0;
    double e = t < attack ? t / attack : sustain + (1 - sustain) * std::exp(-(t - attack) / decay);
    if (t > length) e *= std::max(0.0, 1 - (t - length) / release);
    return e;
}

// A soft square: odd harmonics, gently rolled off, for the tune.
void Lead(Track& tr, double start, double length, int midi, float gain) {
    const double f = Hz(midi), release = 0.06;
    const long n = static_cast<long>((length + release) * kRate);
    const long at = std::lround(start * kRate);
    for (long i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double vib = 1 + 0.004 * std::sin(2 * kPi * 5.5 * t) * std::min(1.0, t / 0.15);
        const double ph = 2 * kPi * f * vib * t;
        const double wave = std::sin(ph) + std::sin(3 * ph) / 5 + std::sin(5 * ph) / 14;
        tr.Add(at + i, gain * static_cast<float>(wave * Envelope(t, length, 0.006, 0.09, 0.55, release)));
    }
}

// A plucked, rounded bass.
void Bass(Track& tr, double start, double length, int midi, float gain) {
    const double f = Hz(midi), release = 0.04;
    const long n = static_cast<long>((length + release) * kRate);
    const long at = std::lround(start * kRate);
    for (long i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double ph = 2 * kPi * f * t;
        const double wave = std::sin(ph) + 0.35 * std::sin(2 * ph) + 0.1 * std::sin(3 * ph);
        tr.Add(at + i, gain * static_cast<float>(wave * Envelope(t, length, 0.004, 0.12, 0.35, release)));
    }
}

// A short chord stab on the off-beats: bright but quiet, it gives the bounce.
void Stab(Track& tr, double start, const std::vector<int>& chord, float gain) {
    const double length = 0.09, release = 0.05;
    const long n = static_cast<long>((length + release) * kRate);
    const long at = std::lround(start * kRate);
    for (long i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0;
        for (int m : chord) {
            const double ph = 2 * kPi * Hz(m) * t;
            v += std::sin(ph) + 0.3 * std::sin(2 * ph) + 0.15 * std::sin(3 * ph);
        }
        tr.Add(at + i, gain * static_cast<float>(v * Envelope(t, length, 0.003, 0.05, 0.2, release)));
    }
}

// A bell: a sine with an inharmonic partial that dies first (sparkles of the win jingle).
void Bell(Track& tr, double start, double length, int midi, float gain) {
    const double f = Hz(midi);
    const long n = static_cast<long>(length * kRate);
    const long at = std::lround(start * kRate);
    for (long i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double v = std::sin(2 * kPi * f * t) * std::exp(-t / (length * 0.35)) +
                         0.4 * std::sin(2 * kPi * f * 2.76 * t) * std::exp(-t / (length * 0.12));
        const double fadeIn = std::min(1.0, t / 0.002);
        tr.Add(at + i, gain * static_cast<float>(v * fadeIn));
    }
}

// Noise from a fixed seed, so every run writes the same file.
struct Noise {
    uint32_t state = 0x1234567u;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }
};

void Kick(Track& tr, double start, float gain) {
    const long n = static_cast<long>(0.16 * kRate);
    const long at = std::lround(start * kRate);
    double ph = 0;
    for (long i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        ph += 2 * kPi * (45 + 90 * std::exp(-t / 0.03)) / kRate;
        tr.Add(at + i, gain * static_cast<float>(std::sin(ph) * std::exp(-t / 0.05)));
    }
}

void Snare(Track& tr, Noise& noise, double start, float gain) {
    const long n = static_cast<long>(0.14 * kRate);
    const long at = std::lround(start * kRate);
    float low = 0;
    for (long i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const float x = noise.Next();
        low += 0.35f * (x - low);  // keep the noise's body, lose the hiss
        const double body = 0.5 * std::sin(2 * kPi * 190 * t) * std::exp(-t / 0.03);
        tr.Add(at + i, gain * static_cast<float>((low * 0.9 + body) * std::exp(-t / 0.045)));
    }
}

void Hat(Track& tr, Noise& noise, double start, float gain) {
    const long n = static_cast<long>(0.035 * kRate);
    const long at = std::lround(start * kRate);
    float prev = 0;
    for (long i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const float x = noise.Next();
        const float high = x - prev;  // only the hiss
        prev = x;
        tr.Add(at + i, gain * high * static_cast<float>(std::exp(-t / 0.01)));
    }
}

// ---------------------------------------------------------------------------------------------
// The music: eight bars at 160 beats a minute (12 s), I-V-vi-IV and a turn-around, in C major.
// ---------------------------------------------------------------------------------------------

constexpr int H = -2;  // the note before goes on
constexpr int R = -1;  // rest

std::vector<float> Music() {
    const double beat = 60.0 / 160.0, eighth = beat / 2, bar = 4 * beat;
    const int bars = 8;
    Track mix(bars * bar, true);
    Noise noise;

    // Chords by bar (bass root, then the stab's notes).
    const int roots[bars] = {36, 43, 45, 41, 36, 43, 41, 43};
    const std::vector<int> chords[bars] = {{60, 64, 67}, {59, 62, 67}, {60, 64, 69}, {60, 65, 69},
                                           {60, 64, 67}, {59, 62, 67}, {60, 65, 69}, {59, 62, 67}};
    // The tune, in eighths.
    const int tune[bars][8] = {
        {76, 79, 84, 79, 76, H, 79, 81}, {83, H, 79, 74, 79, H, 81, 79}, {81, 84, 81, 76, 81, H, 79, 76},
        {77, 81, 84, 81, 79, 77, 76, 74}, {76, 79, 84, 86, 84, H, 79, 76}, {74, 79, 83, 86, 83, H, 79, H},
        {84, 81, 77, 81, 84, H, 86, 84}, {83, H, 79, H, 74, 76, 77, 79},
    };

    for (int b = 0; b < bars; ++b) {
        const double t0 = b * bar;
        for (int e = 0; e < 8; ++e) {
            // Bass: root on the beat, its octave on the off-beat.
            Bass(mix, t0 + e * eighth, eighth * 0.8, roots[b] + (e % 2 ? 12 : 0), 0.30f);
            if (e % 2) Stab(mix, t0 + e * eighth, chords[b], 0.07f);
            if (e % 2) Hat(mix, noise, t0 + e * eighth, 0.12f);
            const int note = tune[b][e];
            if (note >= 0) {
                int len = 1;
                for (int k = e + 1; k < 8 && tune[b][k] == H; ++k) ++len;
                Lead(mix, t0 + e * eighth, len * eighth * 0.85, note, 0.22f);
            }
        }
        for (int q = 0; q < 4; ++q) {
            if (q % 2 == 0) Kick(mix, t0 + q * beat, 0.55f);
            else Snare(mix, noise, t0 + q * beat, 0.30f);
        }
    }
    return mix.s;
}

// ---------------------------------------------------------------------------------------------
// The win jingle: a quick rising arpeggio into a bright held chord with sparkles, 1.5 s.
// ---------------------------------------------------------------------------------------------

std::vector<float> Win() {
    Track mix(1.5, false);
    const int rise[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) Lead(mix, i * 0.08, 0.07, rise[i], 0.25f);
    for (int m : {72, 76, 79, 84}) Lead(mix, 0.34, 0.85, m, 0.16f);
    Bass(mix, 0.34, 0.8, 48, 0.3f);
    const int sparkle[] = {96, 100, 103, 108};
    for (int i = 0; i < 4; ++i) Bell(mix, 0.40 + i * 0.09, 0.6, sparkle[i], 0.12f);
    // Fade the last fifth of a second so the file ends in silence.
    const size_t fade = static_cast<size_t>(0.2 * kRate);
    for (size_t i = 0; i < fade; ++i) mix.s[mix.s.size() - 1 - i] *= static_cast<float>(i) / fade;
    return mix.s;
}

// ---------------------------------------------------------------------------------------------
// The answers to the player's moves: short, so many can overlap without a muddle.
// ---------------------------------------------------------------------------------------------

// A log through a gate: a bright "zip" whose pitch climbs, with a ring on top (0.18 s).
std::vector<float> Gate() {
    Track mix(0.18, false);
    double ph = 0;
    for (size_t i = 0; i < mix.s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        ph += 2 * kPi * (660 + 1400 * t / 0.18) / kRate;
        const double e = std::min(1.0, t / 0.004) * std::exp(-t / 0.06);
        mix.s[i] += static_cast<float>(0.5 * (std::sin(ph) + 0.3 * std::sin(2 * ph)) * e);
    }
    Bell(mix, 0.02, 0.16, 91, 0.25f);
    return mix.s;
}

// A log lost: a soft, low puff of breath (0.22 s).
std::vector<float> Puff() {
    Track mix(0.22, false);
    Noise noise;
    noise.state = 0xBADC0DEu;
    float low = 0;
    for (size_t i = 0; i < mix.s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        low += 0.08f * (noise.Next() - low);
        const double e = std::min(1.0, t / 0.015) * std::exp(-t / 0.06);
        mix.s[i] += static_cast<float>(3.0 * low * e + 0.25 * std::sin(2 * kPi * 110 * t) * e);
    }
    return mix.s;
}

// A wall breaking: a crack, then a rattle of planks (0.5 s).
std::vector<float> Burst() {
    Track mix(0.5, false);
    Noise noise;
    noise.state = 0xC0FFEEu;
    Kick(mix, 0.0, 0.7f);
    float low = 0;
    for (size_t i = 0; i < mix.s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const float x = noise.Next();
        low += 0.3f * (x - low);
        const double e = std::exp(-t / 0.03) + 0.35 * std::exp(-t / 0.15) * (0.6 + 0.4 * std::sin(2 * kPi * 28 * t));
        mix.s[i] += static_cast<float>(0.8 * low * e);
    }
    for (int k = 0; k < 4; ++k) Snare(mix, noise, 0.08 + 0.07 * k, 0.25f / (1 + k));
    return mix.s;
}

// A bonus line: two quick bells a fifth apart (0.45 s).
std::vector<float> Bonus() {
    Track mix(0.45, false);
    Bell(mix, 0.0, 0.3, 84, 0.4f);
    Bell(mix, 0.07, 0.38, 91, 0.4f);
    Lead(mix, 0.07, 0.2, 79, 0.12f);
    return mix.s;
}

// An item finished: a short rising fanfare (0.8 s).
std::vector<float> ItemDone() {
    Track mix(0.8, false);
    const int notes[] = {67, 72, 76, 79};
    for (int i = 0; i < 4; ++i) Lead(mix, i * 0.07, 0.06, notes[i], 0.25f);
    for (int m : {72, 76, 79}) Lead(mix, 0.28, 0.38, m, 0.14f);
    Bass(mix, 0.28, 0.4, 48, 0.3f);
    Bell(mix, 0.3, 0.45, 96, 0.12f);
    const size_t fade = static_cast<size_t>(0.1 * kRate);
    for (size_t i = 0; i < fade; ++i) mix.s[mix.s.size() - 1 - i] *= static_cast<float>(i) / fade;
    return mix.s;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds OUTPUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    struct Out {
        const char* name;
        std::vector<float> (*make)();
        float peak;  // the music sits under the effects
    };
    for (const Out& o : {Out{"music", Music, 0.6f}, Out{"win", Win, 0.85f}, Out{"gate", Gate, 0.5f},
                         Out{"puff", Puff, 0.45f}, Out{"burst", Burst, 0.8f}, Out{"bonus", Bonus, 0.6f},
                         Out{"item", ItemDone, 0.8f}}) {
        const std::string path = dir + "/" + o.name + ".wav";
        const std::vector<float> s = o.make();
        if (!WriteWav(path, s, o.peak)) {
            std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s: %.2f s\n", path.c_str(), static_cast<double>(s.size()) / kRate);
    }
    return 0;
}
