// The save record's peer under Mono: tests/fixtures/mono/PlayerDataPeer.cs, the record as the
// original platform declares it, built with mcs and run with mono so a test can have the real
// binary object serializer write or read a save file. Tests skip when Mono is not installed.
#pragma once

#include "PlayerDataTestSupport.h"

#include <array>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

struct ShellRun {
    int status = -1;
    std::string output;
};

inline ShellRun Shell(const std::string& command) {
    ShellRun r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string Hex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string h;
    for (unsigned char c : s) h += {digits[c >> 4], digits[c & 15]};
    return h;
}

inline std::string Join(const std::vector<int32_t>& v) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) {
        if (i) s += ',';
        s += std::to_string(v[i]);
    }
    return s;
}

// The fields of a record in the peer's notation.
inline std::map<std::string, std::string> PeerFields(const PlayerData& r) {
    return {{"money", std::to_string(r.money)},
            {"fakeLevelNumber", std::to_string(r.fakeLevelNumber)},
            {"realLevelIndex", std::to_string(r.realLevelIndex)},
            {"bestScore", std::to_string(r.bestScore)},
            {"resetLevelIndex", std::to_string(r.resetLevelIndex)},
            {"tempNumber", std::to_string(TempNumberOf(r))},
            {"playerName", Hex(r.playerName)},
            {"levelsOrder", Join(r.levelsOrder)}};
}

inline std::map<std::string, std::string> ParsePeerFields(const std::string& text) {
    std::map<std::string, std::string> f;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        size_t eq = line.find('=');
        if (eq != std::string::npos) f[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return f;
}

inline bool MonoInstalled() { return Shell("command -v mcs && command -v mono").status == 0; }

// Builds the peer as FOLDER/PROGRAM.exe (the program's name is the code library the peer writes
// into its files). Empty on success, else the compiler's output.
inline std::string BuildPeer(const std::string& folder, const std::string& program) {
    ShellRun build = Shell("mcs -nologo -out:" + Quote(folder + "/" + program + ".exe") + " " +
                           Quote(TIMBERYARD_FIXTURES_DIR "/mono/PlayerDataPeer.cs"));
    return build.status == 0 ? std::string{} : build.output;
}
