// A fresh, empty folder for one test, removed with everything in it when the test is done; and the
// same made the engine's data folder (saves, preferences, analytics) for as long as it lives.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/platform/DataFolder.h"
#include "engine/platform/Preferences.h"

class ScratchFolder {
public:
    ScratchFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "timberyard-test-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::filesystem::path dir() const { return path_; }

private:
    std::string path_;
};

// The data folder of one test: preferences are read afresh from it, and on the way out the default
// folder (and its preferences) come back before the scratch folder goes.
class ScratchDataFolder : public ScratchFolder {
public:
    ScratchDataFolder() {
        DataFolder::Set(path());
        Preferences::Reload();
    }
    ~ScratchDataFolder() {
        DataFolder::Set("");
        Preferences::Reload();
    }
};
