// Runs the built program and reads what it wrote: exit code, output and trace lines.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

struct RunResult {
    int exitCode = -1;
    std::string output;  // standard output and standard error together
    std::vector<nlohmann::json> trace;
};

// A folder of this test program's own under TMPDIR, emptied now and removed when the program ends
// (TIMBERYARD_KEEP_TEST_DIRS=1 keeps them, to look at what a failing test left).
inline std::filesystem::path FreshDir(const std::string& name) {
    struct Made {
        std::vector<std::filesystem::path> dirs;
        ~Made() {
            if (std::getenv("TIMBERYARD_KEEP_TEST_DIRS")) return;
            std::error_code ec;
            for (const auto& d : dirs) std::filesystem::remove_all(d, ec);
        }
    };
    static Made made;
    auto dir = std::filesystem::temp_directory_path() / ("timberyard-test-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    if (std::find(made.dirs.begin(), made.dirs.end(), dir) == made.dirs.end()) made.dirs.push_back(dir);
    return dir;
}

// Runs `timberyard ARGS` (ARGS already quoted for the shell); with a trace file when given. ENV
// ("NAME=value ...") goes in front of the command.
inline RunResult RunGame(const std::string& args, const std::filesystem::path& traceFile = {},
                         const std::string& env = {}) {
    RunResult r;
    std::string cmd = env + "SDL_AUDIODRIVER=dummy '" + TIMBERYARD_BINARY + "' " + args;
    if (!traceFile.empty()) cmd += " --trace '" + traceFile.string() + "'";
    cmd += " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Built with the sanitizers (the asan preset), any report of theirs fails the test that ran it.
    for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
        if (r.output.find(report) != std::string::npos) ADD_FAILURE() << report << " in: " << args << "\n" << r.output;
    if (!traceFile.empty()) {
        std::ifstream in(traceFile);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty()) r.trace.push_back(nlohmann::json::parse(line));
    }
    return r;
}

inline std::vector<nlohmann::json> EventsNamed(const RunResult& r, const std::string& ev) {
    std::vector<nlohmann::json> out;
    for (auto& e : r.trace)
        if (e.value("ev", "") == ev) out.push_back(e);
    return out;
}
