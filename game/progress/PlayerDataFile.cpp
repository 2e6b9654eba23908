// The save file: see PlayerDataFile.h.
//
//   mapping     PlayerData <-> the NRBF class record
//   checks      values the game would crash on
//   Save, Load  the file, its backup and the damaged-file fallback
#include "game/progress/PlayerDataFile.h"

#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/NrbfReader.h"
#include "engine/platform/NrbfWriter.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr int32_t kRootId = 1;
constexpr int32_t kOrderId = 2;
constexpr int32_t kNameId = 3;

// The members in the order the record lists them.
enum Member { Money, FakeLevelNumber, RealLevelIndex, BestScore, ResetLevelIndex, LevelsOrder,
              PlayerName, TempNumber, MemberCount };
constexpr std::array<const char*, MemberCount> kMemberNames = {
    "money", "fakeLevelNumber", "realLevelIndex", "bestScore", "resetLevelIndex",
    "levelsOrder", "playerName", "tempNumber"};

}  // namespace

// ---- mapping ----

NrbfGraph PlayerDataFile::ToNrbf(const PlayerData& r) {
    auto int32 = [](const char* name, int32_t v) {
        return NrbfMember{name, NrbfMemberType::Of(NrbfPrimitiveType::Int32), NrbfPrimitive::Int32(v)};
    };
    NrbfClass c;
    c.name = kClassName;
    c.libraryName = kLibraryName;
    c.members = {
        int32("money", r.money),
        int32("fakeLevelNumber", r.fakeLevelNumber),
        int32("realLevelIndex", r.realLevelIndex),
        int32("bestScore", r.bestScore),
        int32("resetLevelIndex", r.resetLevelIndex),
        {"levelsOrder", NrbfMemberType::ArrayOf(NrbfPrimitiveType::Int32), NrbfRef{kOrderId}},
        {"playerName", NrbfMemberType::Of(NrbfBinaryType::String), NrbfRef{kNameId}},
        int32("tempNumber", r.tempNumber),
    };
    const bool noName = r.nameIsNull && r.playerName.empty();
    if (noName) c.members[PlayerName].value = NrbfNull{};
    NrbfGraph g;
    g.rootId = kRootId;
    g.objects.emplace(kRootId, std::move(c));
    g.objects.emplace(kOrderId, NrbfPrimitiveArray::OfInt32(r.levelsOrder));
    if (!noName) g.objects.emplace(kNameId, NrbfString{r.playerName});
    return g;
}

std::optional<PlayerData> PlayerDataFile::FromNrbf(const NrbfGraph& g, std::string& error) {
    const NrbfObject* root = g.Find(g.rootId);
    const NrbfClass* c = root ? std::get_if<NrbfClass>(root) : nullptr;
    if (!c) {
        error = std::string("holds no ") + kClassName + " record";
        return std::nullopt;
    }
    if (c->name != kClassName) {
        error = "holds a " + c->name + " record, not " + kClassName;
        return std::nullopt;
    }
    if (c->members.size() != MemberCount) {
        error = "its " + std::string(kClassName) + " has " + std::to_string(c->members.size()) +
                " members, not " + std::to_string(MemberCount);
        return std::nullopt;
    }
    // Members are matched by name, as the serializer itself does, so their order does not matter.
    std::array<const NrbfMember*, MemberCount> found{};
    for (const NrbfMember& m : c->members) {
        size_t i = 0;
        while (i < MemberCount && m.name != kMemberNames[i]) ++i;
        if (i == MemberCount || found[i]) {
            error = "its " + std::string(kClassName) +
                    (i == MemberCount ? " has an unknown member '" : " repeats member '") + m.name + "'";
            return std::nullopt;
        }
        found[i] = &m;
    }
    PlayerData r;
    int32_t* ints[MemberCount] = {&r.money, &r.fakeLevelNumber, &r.realLevelIndex, &r.bestScore,
                                  &r.resetLevelIndex, nullptr, nullptr, &r.tempNumber};
    for (size_t i = 0; i < MemberCount; ++i) {
        const NrbfValue& v = found[i]->value;
        auto wrong = [&](const char* expected) {
            error = std::string("member '") + kMemberNames[i] + "' is not " + expected;
            return std::nullopt;
        };
        if (ints[i]) {
            const NrbfPrimitive* p = std::get_if<NrbfPrimitive>(&v);
            if (!p || p->type != NrbfPrimitiveType::Int32) return wrong("an Int32");
            *ints[i] = p->AsInt32();
        } else if (i == LevelsOrder) {
            // A missing order (null) reads as an empty one, which the game grows to the catalogue.
            r.levelsOrder.clear();
            if (std::holds_alternative<NrbfNull>(v)) continue;
            const NrbfPrimitiveArray* a = g.Resolve<NrbfPrimitiveArray>(v);
            if (!a || a->type != NrbfPrimitiveType::Int32) return wrong("an Int32 array");
            for (size_t k = 0; k < a->size(); ++k) r.levelsOrder.push_back(a->At(k).AsInt32());
        } else {
            // No name at all reads as an empty one, and is written back as no name.
            r.playerName.clear();
            if (std::holds_alternative<NrbfNull>(v)) {
                r.nameIsNull = true;
                continue;
            }
            const NrbfString* s = g.Resolve<NrbfString>(v);
            if (!s) return wrong("a string");
            r.playerName = s->text;
        }
    }
    return r;
}

// ---- repair ----

std::string PlayerDataFile::Repair(PlayerData& r, int levelCount, int32_t resetFallback) {
    std::string notes;
    auto note = [&](const std::string& what) { notes += (notes.empty() ? "" : "; ") + what; };
    if (levelCount > 0) {
        for (size_t k = 0; k < r.levelsOrder.size(); ++k)
            if (r.levelsOrder[k] < 0 || r.levelsOrder[k] >= levelCount) {
                note("levelsOrder[" + std::to_string(k) + "] is " + std::to_string(r.levelsOrder[k]) +
                     ", outside the " + std::to_string(levelCount) + " levels of the catalogue: the order is rebuilt");
                r.levelsOrder.clear();
                for (int i = 0; i < levelCount; ++i) r.levelsOrder.push_back(i);
                break;
            }
        // The shuffle after the last level draws positions from [resetLevelIndex, order length).
        if (r.resetLevelIndex < 0 || r.resetLevelIndex >= levelCount) {
            const int32_t fallback = resetFallback >= 0 && resetFallback < levelCount ? resetFallback : 0;
            note("resetLevelIndex " + std::to_string(r.resetLevelIndex) + " is outside the " +
                 std::to_string(levelCount) + " levels of the catalogue: " + std::to_string(fallback) + " is used");
            r.resetLevelIndex = fallback;
        }
    }
    // The order as GetCurrentLevel will grow it before the first level is played.
    const size_t length = std::max(r.levelsOrder.size(), static_cast<size_t>(std::max(levelCount, 0)));
    if (r.realLevelIndex < 0) {
        note("realLevelIndex " + std::to_string(r.realLevelIndex) + " is negative: play goes on at position 0");
        r.realLevelIndex = 0;
    } else if (static_cast<size_t>(r.realLevelIndex) >= length) {
        // Exactly the order's length is the win of its last position, written by the shuffle
        // before the win's own save moves on to resetLevelIndex.
        const int32_t resume = r.resetLevelIndex >= 0 && static_cast<size_t>(r.resetLevelIndex) < length ? r.resetLevelIndex : 0;
        if (static_cast<size_t>(r.realLevelIndex) > length)
            note("realLevelIndex " + std::to_string(r.realLevelIndex) + " lies past the level order (" +
                 std::to_string(length) + " entries): play goes on at position " + std::to_string(resume));
        r.realLevelIndex = resume;
    }
    return notes;
}

std::vector<uint8_t> PlayerDataFile::Serialize(const PlayerData& record) {
    NrbfWriteResult w = WriteNrbf(ToNrbf(record));
    // The graph is built above from plain values; the only way to fail is bad UTF-8 in the name,
    // which is then written as an empty name rather than losing the save.
    if (!w) {
        PlayerData copy = record;
        copy.playerName.clear();
        w = WriteNrbf(ToNrbf(copy));
    }
    return std::move(w.bytes);
}

std::optional<PlayerData> PlayerDataFile::Decode(std::span<const uint8_t> bytes, std::string& error) {
    NrbfReadResult read = ReadNrbf(bytes);
    if (!read) {
        error = "not a readable save record (" + read.error + ")";
        return std::nullopt;
    }
    return FromNrbf(read.graph, error);
}

std::optional<PlayerData> PlayerDataFile::Deserialize(std::span<const uint8_t> bytes, int levelCount,
                                                      std::string& error) {
    std::optional<PlayerData> r = Decode(bytes, error);
    if (r) Repair(*r, levelCount, 0);
    return r;
}

// ---- Save, Load ----

PlayerDataFile::PlayerDataFile(std::string path, Warn warn)
    : path_(std::move(path)), warn_(std::move(warn)) {}

void PlayerDataFile::SendWarning(const std::string& line) const {
    if (warn_) warn_(line);
}

bool PlayerDataFile::Save(const PlayerData& record) { return Write(record, true); }

bool PlayerDataFile::Write(const PlayerData& record, bool keepBackup) {
    // Another game holds the data folder (said once at the start): its progress is newer than
    // anything this one may write over it.
    if (!DataFolder::savingAllowed()) return true;
    std::vector<uint8_t> bytes = Serialize(record);
    FileStatus st = WriteFileAtomically(path_, bytes, {.keepBackup = keepBackup, .createFolder = true});
    if (!st) {
        if (!saveFailing_) SendWarning("cannot save progress (" + st.error + "); playing on unsaved");
        saveFailing_ = true;
        return false;
    }
    saveFailing_ = false;
    if (!st.warning.empty() && !backupFailing_)
        SendWarning("progress saved without a backup of the save before (" + st.warning + ")");
    backupFailing_ = !st.warning.empty();
    return true;
}

PlayerDataFile::FileState PlayerDataFile::ReadFile(const std::string& file) const {
    FileState out;
    FileRead read = ReadWholeFile(file, kMaxFileBytes);
    if (!read) {
        out.missing = read.missing;
        // The read error starts with the file's name; the caller puts it in front itself.
        bool named = read.error.rfind(file + ": ", 0) == 0;
        out.problem = read.missing ? "missing" : read.error.substr(named ? file.size() + 2 : 0);
        return out;
    }
    out.bytesRead = true;
    out.record = Decode(read.bytes, out.problem);
    out.bytes = std::move(read.bytes);
    return out;
}

PlayerDataLoad PlayerDataFile::Load(const PlayerData& defaultRecord, int levelCount) {
    PlayerDataLoad out;
    out.record = defaultRecord;
    RemoveStaleTemporaries(path_);
    const int32_t resetFallback = defaultRecord.resetLevelIndex;

    FileState main = ReadFile(path_);
    if (main.record) {
        out.record = std::move(*main.record);
        out.source = PlayerDataLoad::Source::File;
        if (std::string notes = Repair(out.record, levelCount, resetFallback); !notes.empty()) {
            out.warning = path_ + ": " + notes;
            SendWarning(out.warning);
        }
        return out;
    }

    FileState backup = ReadFile(backupPath());
    if (main.missing && backup.missing) {
        out.record.CreateNewData(levelCount);
        Save(out.record);
        return out;
    }

    std::string line = path_ + ": " + main.problem;
    if (!main.missing) {
        // Keep the damaged file for whoever wants to look at it. A copy leaves it under the save's
        // name until the record played on replaces it, so a kill in between finds both files as
        // they were; only content that could not be read is moved aside instead.
        FileStatus kept = main.bytesRead ? WriteFileAtomically(corruptPath(), main.bytes) : RenameFile(path_, corruptPath());
        line += kept ? "; kept as " + corruptPath() : "; could not keep it (" + kept.error + ")";
    }
    if (backup.record) {
        out.record = std::move(*backup.record);
        out.source = PlayerDataLoad::Source::Backup;
        line += "; using the backup " + backupPath();
        if (std::string notes = Repair(out.record, levelCount, resetFallback); !notes.empty()) line += " (" + notes + ")";
    } else {
        out.record.CreateNewData(levelCount);
        line += "; backup " + backupPath() + ": " + backup.problem + "; starting a new record";
    }
    out.warning = line;
    SendWarning(line);
    // The record played on goes under the save's name at once, so the next start finds it there.
    // No backup step: the backup may be the only good copy, and what it would be replaced with is
    // the damaged file.
    Write(out.record, false);
    return out;
}
