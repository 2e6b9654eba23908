// The save file: see PlayerDataFile.h.
//
//   mapping     PlayerData <-> the NRBF class record
//   checks      values the game would crash on
//   Save, Load  the file, its backup and the damaged-file fallback
#include "game/progress/PlayerDataFile.h"

#include "engine/platform/AtomicFile.h"
#include "engine/platform/NrbfReader.h"
#include "engine/platform/NrbfWriter.h"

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
    NrbfGraph g;
    g.rootId = kRootId;
    g.objects.emplace(kRootId, std::move(c));
    g.objects.emplace(kOrderId, NrbfPrimitiveArray::OfInt32(r.levelsOrder));
    g.objects.emplace(kNameId, NrbfString{r.playerName});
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
            // A missing order (null) reads as an empty one; the range checks then refuse it.
            r.levelsOrder.clear();
            if (std::holds_alternative<NrbfNull>(v)) continue;
            const NrbfPrimitiveArray* a = g.Resolve<NrbfPrimitiveArray>(v);
            if (!a || a->type != NrbfPrimitiveType::Int32) return wrong("an Int32 array");
            for (size_t k = 0; k < a->size(); ++k) r.levelsOrder.push_back(a->At(k).AsInt32());
        } else {
            // Nothing in the game reads the name, so a null name is kept as an empty one.
            r.playerName.clear();
            if (std::holds_alternative<NrbfNull>(v)) continue;
            const NrbfString* s = g.Resolve<NrbfString>(v);
            if (!s) return wrong("a string");
            r.playerName = s->text;
        }
    }
    return r;
}

// ---- checks ----

std::string PlayerDataFile::CheckRanges(const PlayerData& r, int levelCount) {
    size_t orderSize = r.levelsOrder.size();
    if (r.realLevelIndex < 0 || static_cast<size_t>(r.realLevelIndex) >= orderSize)
        return "realLevelIndex " + std::to_string(r.realLevelIndex) + " is outside the level order (" +
               std::to_string(orderSize) + " entries)";
    if (levelCount <= 0) return {};
    for (size_t k = 0; k < orderSize; ++k)
        if (r.levelsOrder[k] < 0 || r.levelsOrder[k] >= levelCount)
            return "levelsOrder[" + std::to_string(k) + "] is " + std::to_string(r.levelsOrder[k]) +
                   ", outside the " + std::to_string(levelCount) + " levels of the catalogue";
    // The shuffle after the last level draws positions from [resetLevelIndex, order length).
    if (r.resetLevelIndex < 0 || r.resetLevelIndex >= levelCount)
        return "resetLevelIndex " + std::to_string(r.resetLevelIndex) + " is outside the " +
               std::to_string(levelCount) + " levels of the catalogue";
    return {};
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

std::optional<PlayerData> PlayerDataFile::Deserialize(std::span<const uint8_t> bytes,
                                                      int levelCount, std::string& error) {
    NrbfReadResult read = ReadNrbf(bytes);
    if (!read) {
        error = "not a readable save record (" + read.error + ")";
        return std::nullopt;
    }
    std::optional<PlayerData> r = FromNrbf(read.graph, error);
    if (!r) return std::nullopt;
    error = CheckRanges(*r, levelCount);
    if (!error.empty()) return std::nullopt;
    return r;
}

// ---- Save, Load ----

PlayerDataFile::PlayerDataFile(std::string path, Warn warn)
    : path_(std::move(path)), warn_(std::move(warn)) {}

void PlayerDataFile::SendWarning(const std::string& line) const {
    if (warn_) warn_(line);
}

bool PlayerDataFile::Save(const PlayerData& record) {
    std::vector<uint8_t> bytes = Serialize(record);
    FileStatus st = WriteFileAtomically(path_, bytes, {.keepBackup = true, .createFolder = true});
    if (!st) {
        if (!saveFailing_) SendWarning("cannot save progress (" + st.error + "); playing on unsaved");
        saveFailing_ = true;
        return false;
    }
    saveFailing_ = false;
    return true;
}

std::optional<PlayerData> PlayerDataFile::ReadFile(const std::string& file, int levelCount,
                                                   std::string& error,
                                                   std::vector<uint8_t>* bytes) const {
    FileRead read = ReadWholeFile(file, kMaxFileBytes);
    if (!read) {
        // The read error starts with the file's name; the caller puts it in front itself.
        bool named = read.error.rfind(file + ": ", 0) == 0;
        error = read.missing ? "missing" : read.error.substr(named ? file.size() + 2 : 0);
        return std::nullopt;
    }
    std::optional<PlayerData> r = Deserialize(read.bytes, levelCount, error);
    if (bytes) *bytes = std::move(read.bytes);
    return r;
}

PlayerDataLoad PlayerDataFile::Load(const PlayerData& defaultRecord, int levelCount) {
    PlayerDataLoad out;
    out.record = defaultRecord;
    if (!FileExists(path_)) {
        out.record.CreateNewData(levelCount);
        Save(out.record);
        return out;
    }
    std::string problem;
    std::vector<uint8_t> bytes;
    if (std::optional<PlayerData> r = ReadFile(path_, levelCount, problem, &bytes)) {
        out.record = std::move(*r);
        out.source = PlayerDataLoad::Source::File;
        return out;
    }
    std::string line = path_ + ": " + problem;

    // Keep the damaged file for whoever wants to look at it, out of the way of the next save.
    FileStatus moved = RenameFile(path_, corruptPath());
    if (!moved && !bytes.empty()) moved = WriteFileAtomically(corruptPath(), bytes);
    line += moved ? "; kept as " + corruptPath() : "; could not keep it (" + moved.error + ")";

    std::string backupProblem;
    if (std::optional<PlayerData> b = ReadFile(backupPath(), levelCount, backupProblem)) {
        out.record = std::move(*b);
        out.source = PlayerDataLoad::Source::Backup;
        line += "; using the backup " + backupPath();
    } else {
        out.record.CreateNewData(levelCount);
        line += "; backup " + backupPath() + ": " + backupProblem + "; starting a new record";
    }
    out.warning = line;
    SendWarning(line);
    // Write the record under the main name at once, so the next start finds it there.
    Save(out.record);
    return out;
}
