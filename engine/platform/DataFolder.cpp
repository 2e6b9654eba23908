#include "engine/platform/DataFolder.h"

#include <cstdlib>

namespace {
std::string DefaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/timberyard";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/timberyard";
    return "./timberyard-data";
}
std::string& Current() {
    static std::string p = DefaultPath();
    return p;
}
bool (*gStoredCheck)() = nullptr;
}  // namespace

void DataFolder::Set(const std::string& path) {
    std::string p = path.empty() ? DefaultPath() : path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    Current() = p;
}

const std::string& DataFolder::Path() { return Current(); }

bool DataFolder::Stored() { return !gStoredCheck || gStoredCheck(); }
void DataFolder::SetStoredCheck(bool (*check)()) { gStoredCheck = check; }
