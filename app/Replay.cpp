// Replay files: reading (with the place of every fault), writing as the run goes, the content's
// digest and the snapshot of the data folder a session starts from.
//
//   encoding     base64 for the files carried in the header
//   reading      header, frames, end; "FILE: at byte N: what" for anything else
//   writing      FILE.recording, flushed every frame; renamed at the end
//   digest       FNV-1a over the content folder's names and bytes
#include "app/Replay.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/platform/AtomicFile.h"
#include "engine/scene_io/JsonLimits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {
// An hour at 60 frames a second with busy fingers is about 20 MB; this allows a dozen hours, and
// keeps what reading one costs (the frames held in memory, about 3x the file) within reach of
// any machine.
constexpr std::uintmax_t kMaxReplayBytes = 256ull << 20;
const char* kFormat = "timberyard-replay";
// The files of the data folder a session starts from; the logs and analytics do not change play.
const char* kDataFiles[] = {"player.xr", "player.xr.bak", "prefs.json"};

// ---------------------------------------------------------------------------------------------
// encoding
// ---------------------------------------------------------------------------------------------

const char* kB64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four characters of six bits each. One or two bytes left over are padded with
// '=' to a full group: "Man" gives TWFu, "M" alone gives TQ==.
std::string ToBase64(const std::string& bytes) {
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += kB64[(v >> s) & 63];
    }
    if (i < bytes.size()) {
        uint32_t v = uint8_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= uint8_t(bytes[i + 1]) << 8;
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kB64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Accepts nothing but full groups of four, without spaces or line breaks. Empty text gives an
// empty string, which is not the nullopt of a fault. TQ== gathers to 0x4D0000 with two pads, so
// only the top byte, M, is kept.
std::optional<std::string> FromBase64(const std::string& text) {
    if (text.size() % 4) return std::nullopt;
    std::string out;
    for (size_t i = 0; i < text.size(); i += 4) {
        uint32_t v = 0;
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            char c = text[i + k];
            const char* at = std::strchr(kB64, c);
            // Padding counts only in the last two places of the last group. A '=' elsewhere falls
            // through to the test below and is refused, as is a character after a '='.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                ++pad;
                v <<= 6;
                continue;
            }
            // strchr also finds the terminating zero of kB64, so a zero byte in the text needs its
            // own test.
            if (!at || c == '\0' || pad) return std::nullopt;
            v = (v << 6) | uint32_t(at - kB64);
        }
        out += char((v >> 16) & 255);
        if (pad < 2) out += char((v >> 8) & 255);
        if (pad < 1) out += char(v & 255);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// reading
// ---------------------------------------------------------------------------------------------

struct Fault {
    // Byte offset, from 0, of the start of the line at fault, not of the exact character.
    size_t at;
    std::string what;
};

// Any number but 0 and 1 becomes Up, so the caller checks the range first, as ReadFrame does.
// NumberOf is the inverse and has to change with it, since these numbers are stored in replay
// files.
PointerPhase PhaseOf(int n) { return n == 0 ? PointerPhase::Down : n == 1 ? PointerPhase::Move : PointerPhase::Up; }
int NumberOf(PointerPhase p) { return p == PointerPhase::Down ? 0 : p == PointerPhase::Move ? 1 : 2; }

bool IsInt(const Json& j) { return j.is_number_integer() || j.is_number_unsigned(); }

// Fills `h` field by field and throws a Fault at the first thing wrong, which leaves `h` half
// filled; ParseLines then drops the whole replay. Reading through value() turns a missing member
// into a default, mostly a null that fails the type test after it. The format comes first, so that
// a foreign file is named as such instead of being blamed for some field.
void ReadHeader(const Json& j, size_t at, ReplayHeader& h) {
    if (!j.is_object() || j.value("format", Json()) != Json(kFormat)) throw Fault{at, "not a Timberyard replay (no \"format\": \"timberyard-replay\")"};
    // operator[] on a const object needs the member to exist. For a missing one value() gives
    // null, IsInt refuses it, and the lookup after it is not reached.
    if (!IsInt(j.value("version", Json())) || j["version"].get<int64_t>() != ReplayHeader::kVersion)
        throw Fault{at, "made by replay version " + j.value("version", Json()).dump() + "; this game reads version " +
                            std::to_string(ReplayHeader::kVersion)};
    // Kept as text, a 64-bit seed loses no digits in tools that read JSON numbers as doubles.
    // Twenty digits is the longest an unsigned 64-bit number gets, but 99999999999999999999 has
    // twenty too and is still too large; the ERANGE test below catches that.
    const Json seed = j.value("seed", Json());
    if (!seed.is_string() || seed.get<std::string>().empty() ||
        seed.get<std::string>().find_first_not_of("0123456789") != std::string::npos || seed.get<std::string>().size() > 20)
        throw Fault{at, "\"seed\" must be a whole number written as text"};
    // strtoull does not clear errno on success, so an old ERANGE would be taken for a fault here.
    errno = 0;
    h.seed = std::strtoull(seed.get<std::string>().c_str(), nullptr, 10);
    if (errno == ERANGE) throw Fault{at, "\"seed\" is too large"};
    const Json scene = j.value("scene", Json(""));
    if (!scene.is_string()) throw Fault{at, "\"scene\" must be text"};
    h.scene = scene;
    // The element count is tested before the elements are indexed. The range is tested in 64 bits,
    // before the narrowing to int below, so a huge number cannot wrap into a valid one.
    const Json screen = j.value("screen", Json());
    if (!screen.is_array() || screen.size() != 2 || !IsInt(screen[0]) || !IsInt(screen[1]) || screen[0].get<int64_t>() < 1 ||
        screen[1].get<int64_t>() < 1 || screen[0].get<int64_t>() > 100000 || screen[1].get<int64_t>() > 100000)
        throw Fault{at, "\"screen\" must be [width, height] in pixels"};
    h.screenWidth = screen[0].get<int>();
    h.screenHeight = screen[1].get<int>();
    const Json dev = j.value("dev", Json(false));
    if (!dev.is_boolean()) throw Fault{at, "\"dev\" must be true or false"};
    h.dev = dev.get<bool>();
    if (j.contains("levelNumber")) {
        if (!IsInt(j["levelNumber"]) || j["levelNumber"].get<int64_t>() < 1 || j["levelNumber"].get<int64_t>() > 2147483647)
            throw Fault{at, "\"levelNumber\" must be a level number"};
        h.levelNumber = j["levelNumber"].get<int>();
    }
    const Json digest = j.value("content", Json());
    if (!digest.is_string()) throw Fault{at, "\"content\" (the content's digest) is missing"};
    h.contentDigest = digest;
    const Json files = j.value("files", Json::object());
    if (!files.is_object()) throw Fault{at, "\"files\" must be an object of base64 texts"};
    // The names are limited to kDataFiles, the list SnapshotDataFiles also collects from, so
    // adding a file there extends both sides at once.
    for (auto& [name, bytes] : files.items()) {
        if (std::find(std::begin(kDataFiles), std::end(kDataFiles), name) == std::end(kDataFiles))
            throw Fault{at, "\"files\" holds '" + name + "', which is not a save or preferences file"};
        std::optional<std::string> b = bytes.is_string() ? FromBase64(bytes.get<std::string>()) : std::nullopt;
        if (!b) throw Fault{at, "\"files\"/" + name + " is not base64 text"};
        h.files[name] = std::move(*b);
    }
}

// Only "dt" is required; "k", "p" and "s" may be left out, as WriteFrame does for a frame without
// keys, pointer events or a screen change.
ReplayFrame ReadFrame(const Json& j, size_t at) {
    ReplayFrame f;
    const Json dt = j.value("dt", Json());
    if (!dt.is_number() || !(dt.get<double>() >= 0) || dt.get<double>() > 3600) throw Fault{at, "a frame needs \"dt\", its seconds (0 to 3600)"};
    f.dt = dt;
    if (j.contains("k")) {
        if (!j["k"].is_array()) throw Fault{at, "\"k\" must be a list of [key, down]"};
        for (const Json& k : j["k"]) {
            if (!k.is_array() || k.size() != 2 || !k[0].is_string() || !k[1].is_boolean() || k[0].get<std::string>().size() > 64)
                throw Fault{at, "a key must be [name, down]"};
            f.keys.push_back({k[0].get<std::string>(), k[1].get<bool>()});
        }
    }
    if (j.contains("p")) {
        if (!j["p"].is_array()) throw Fault{at, "\"p\" must be a list of [phase, x, y, id]"};
        for (const Json& p : j["p"]) {
            // Count and types are settled before any get<>, which for a wrong type would throw a
            // JSON exception instead of a Fault with its place.
            if (!p.is_array() || p.size() != 4 || !IsInt(p[0]) || !p[1].is_number() || !p[2].is_number() || !IsInt(p[3]) ||
                p[0].get<int64_t>() < 0 || p[0].get<int64_t>() > 2 || p[3].get<int64_t>() < 0 || p[3].get<int64_t>() > 7 ||
                std::fabs(p[1].get<double>()) > 1e6 || std::fabs(p[2].get<double>()) > 1e6)
                throw Fault{at, "a pointer event must be [phase 0-2, x, y, id 0-7]"};
            f.pointer.push_back({PhaseOf(p[0].get<int>()), {p[1].get<float>(), p[2].get<float>()}, p[3].get<int>()});
        }
    }
    if (j.contains("s")) {
        const Json& s = j["s"];
        if (!s.is_array() || s.size() != 3 || !IsInt(s[0]) || !IsInt(s[1]) || !s[2].is_boolean() || s[0].get<int64_t>() < 1 ||
            s[1].get<int64_t>() < 1 || s[0].get<int64_t>() > 100000 || s[1].get<int64_t>() > 100000)
            throw Fault{at, "\"s\" must be [width, height, fullscreen]"};
        f.screen = std::make_pair(std::make_pair(s[0].get<int>(), s[1].get<int>()), s[2].get<bool>());
    }
    return f;
}

// Reads the lines of IN: header, frames, end. Lines are taken one at a time, so a long replay
// costs its frames, never its whole text besides.
std::optional<Replay> ParseLines(std::istream& in, const std::string& path, std::string* error) {
    // The first line must be the header, and later ones are frames until the end line. A replay
    // without an end line is still returned, with endReason left as Replay starts it, so a
    // recording interrupted after a whole line can be read.
    Replay r;
    try {
        size_t at = 0;
        bool haveHeader = false, ended = false;
        std::string line;
        while (std::getline(in, line)) {
            // getline reaches the end of the stream within a line only when the newline is
            // missing. Put writes the newline together with its line, so a write that broke off
            // midway ends up here.
            if (in.eof()) throw Fault{at, "the last line is cut short (no end of line)"};
            if (ended) throw Fault{at, "nothing may follow the end line"};
            Json j;
            try {
                j = Json::parse(line);
            } catch (const Json::exception&) {
                throw Fault{at, "not a JSON line"};
            }
            if (!haveHeader) {
                ReadHeader(j, at, r.header);
                haveHeader = true;
            } else if (j.is_object() && j.contains("end")) {
                // The count shows up lost or added frame lines: after two frames only "frames": 2
                // passes.
                if (!j["end"].is_string() || !IsInt(j.value("frames", Json())) ||
                    j["frames"].get<int64_t>() != static_cast<int64_t>(r.frames.size()))
                    throw Fault{at, "the end line must be {\"end\": reason, \"frames\": " + std::to_string(r.frames.size()) + "}"};
                r.endReason = j["end"].get<std::string>();
                if (r.endReason.empty()) throw Fault{at, "the end line names no reason"};
                ended = true;
            } else {
                if (!j.is_object()) throw Fault{at, "a frame line must be an object"};
                r.frames.push_back(ReadFrame(j, at));
            }
            // The extra one is the newline that getline drops: after a 300-byte header at 0, the
            // first frame is at 301.
            at += line.size() + 1;
        }
        if (in.bad()) throw Fault{at, "cannot be read"};
        if (!haveHeader) throw Fault{0, "the file is empty"};
    } catch (const Fault& f) {
        if (error) *error = path + ": at byte " + std::to_string(f.at) + ": " + f.what;
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        if (error) *error = path + ": too many frames for this machine's memory";
        return std::nullopt;
    }
    return r;
}
}  // namespace

std::optional<Replay> ReadReplay(const std::string& path, std::string* error) {
    std::string why;
    // Refuses what is not a plain file (a FIFO would block the read for ever) before reading it.
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    // Each test below runs only if those before it passed, so the size is asked of regular files
    // alone and the first reason found is the one reported.
    std::uintmax_t size = 0;
    if (ec || !fs::exists(st)) why = path + ": cannot be read (" + (ec ? ec.message() : std::string("no such file")) + ")";
    else if (!fs::is_regular_file(st)) why = path + ": is not a regular file";
    else if (size = fs::file_size(path, ec); ec) why = path + ": cannot be read";
    else if (size > kMaxReplayBytes)
        why = path + ": is " + std::to_string(size >> 20) + " MB, larger than a replay can be (" +
              std::to_string(kMaxReplayBytes >> 20) + " MB)";
    std::ifstream in;
    if (why.empty()) {
        in.open(path, std::ios::binary);
        if (!in) why = path + ": cannot be read";
    }
    if (!why.empty()) {
        if (error) *error = why;
        return std::nullopt;
    }
    return ParseLines(in, path, error);
}

// `path` only begins the error message; no file is opened, and the size limit of ReadReplay does
// not apply.
std::optional<Replay> ParseReplay(const std::string& text, const std::string& path, std::string* error) {
    std::istringstream in(text);
    return ParseLines(in, path, error);
}

// An absent file is left out of the map, while an empty one is kept as empty text, so the two can
// be told apart.
std::map<std::string, std::string> SnapshotDataFiles(const std::string& dataDir) {
    std::map<std::string, std::string> files;
    for (const char* name : kDataFiles) {
        const fs::path p = fs::path(dataDir) / name;
        std::error_code ec;
        if (!fs::is_regular_file(p, ec)) continue;
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        files[name] = s.str();
    }
    return files;
}

// The result depends on the names and bytes found, not on where the folder stands. Any change to
// the steps here, to the kinds of file or to the size limit can change the digest, which then no
// longer matches the one stored in existing replays.
std::string ContentDigest(const std::string& contentDir) {
    // Only what the game may load: files of the kinds it reads, each under the limit it reads
    // them with. A link to /proc/self/pagemap or a FIFO is not read for ever, a 2 GB stray file
    // not for seconds; either still counts by its name and why it was not read.
    static const char* kLoaded[] = {".json", ".wav", ".png", ".jpg", ".jpeg", ".ttf", ".otf"};
    std::vector<fs::path> paths;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(contentDir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string ext = it->path().extension().string();
        if (std::find_if(std::begin(kLoaded), std::end(kLoaded), [&](const char* e) { return ext == e; }) == std::end(kLoaded)) continue;
        // A separate code, because an error put in `ec` would end the walk. is_directory gives
        // false on failure, so such a path stays in the list and is judged when it is opened.
        std::error_code kind;
        if (!it->is_directory(kind)) paths.push_back(it->path());
    }
    // Directory iteration has no set order and the hash depends on order, so the paths need one.
    std::sort(paths.begin(), paths.end());
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t n) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; ++i) {
            h ^= bytes[i];
            h *= 1099511628211ull;
        }
    };
    std::vector<char> buf(1 << 16);
    for (const fs::path& p : paths) {
        // Named as found: resolving a link would name its target (/proc/PID/...), not the file.
        const std::string rel = p.lexically_relative(contentDir).generic_string();
        // The zero byte after the name is mixed in as well, which keeps name and contents apart:
        // `ab` holding `c` differs from `a` holding `bc`.
        mix(rel.c_str(), rel.size() + 1);
        // The bytes the file says it holds, no more: a file of the kernel's (size 0) or one
        // still growing gives the same digest on every read.
        const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        struct stat st {};
        // fstat is asked of the open descriptor, so the answer is about the very file that is then
        // read. `st` is looked at only once fstat has succeeded, and the first reason that applies
        // enters the digest.
        const char* refused = fd < 0 || ::fstat(fd, &st) != 0 ? "unreadable"
                              : !S_ISREG(st.st_mode)              ? "not a regular file"
                              : static_cast<uint64_t>(st.st_size) > kMaxContentFileBytes ? "too large"
                                                                                          : nullptr;
        if (refused) {
            mix(refused, std::strlen(refused) + 1);
        } else {
            size_t left = static_cast<size_t>(st.st_size);
            while (left > 0) {
                const ssize_t n = ::read(fd, buf.data(), std::min(left, buf.size()));
                // A signal can interrupt the read before it gives anything; trying again keeps the
                // digest independent of signals. Other errors, or a file that ends before its
                // stated size, stop the loop with what was read so far.
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                mix(buf.data(), static_cast<size_t>(n));
                left -= static_cast<size_t>(n);
            }
        }
        if (fd >= 0) ::close(fd);
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

// ---------------------------------------------------------------------------------------------
// writing
// ---------------------------------------------------------------------------------------------

ReplayWriter::~ReplayWriter() {
    // Without a call to Finish the lines written so far stay under the .recording name, and the
    // file at path_ is not touched.
    if (file_) std::fclose(file_);
}

// Starts the temporary file and writes the header line. `path` itself is not touched until Finish
// renames over it, so an earlier replay there outlasts a recording that fails. With no file open,
// WriteFrame and Finish do nothing.
bool ReplayWriter::Open(const std::string& path, const ReplayHeader& h, std::string* error) {
    path_ = path;
    error_ = 0;
    // Only a regular file is ever replaced: a rename over a device node would swap it for a file.
    if (std::string why = CheckOutputPath(path); !why.empty()) {
        if (error) *error = why;
        return false;
    }
    const std::string temp = path + ".recording";
    // O_NONBLOCK and O_NOFOLLOW: a FIFO or a link left under the temporary name is refused, not
    // waited on or written through.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    struct stat st {};
    // open is not given O_TRUNC: the file is emptied only once it has proved regular.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0) {
        // ENXIO: a FIFO with nobody reading it.
        const int err = fd < 0 ? (errno == ENXIO ? 0 : errno) : (S_ISREG(st.st_mode) ? errno : 0);
        // errno was copied into `err` first, since close may change it; 0 there stands for the
        // wrong kind of file.
        if (fd >= 0) ::close(fd);
        if (error) *error = temp + ": " + (err ? std::strerror(err) : "not a regular file");
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file_ = ::fdopen(fd, "w");
    if (!file_) {
        ::close(fd);
        if (error) *error = temp + ": " + std::strerror(errno);
        return false;
    }
    Json j{{"format", kFormat}, {"version", h.version}, {"seed", std::to_string(h.seed)}, {"scene", h.scene},
           {"screen", {h.screenWidth, h.screenHeight}}, {"dev", h.dev}, {"content", h.contentDigest}};
    if (h.levelNumber) j["levelNumber"] = *h.levelNumber;
    Json files = Json::object();
    for (const auto& [name, bytes] : h.files) files[name] = ToBase64(bytes);
    j["files"] = files;
    Put(j.dump() + "\n");
    // Put returns nothing and leaves its failure in error_, so a full disk shows up here before
    // any frame is written.
    if (error_) {
        if (error) *error = temp + ": " + std::strerror(error_);
        std::fclose(file_);
        file_ = nullptr;
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// The first failure sticks: later lines are dropped, so nothing follows a broken line, and Finish
// reports the original cause.
void ReplayWriter::Put(const std::string& line) {
    if (!file_ || error_) return;
    // One write per line: a kill leaves whole lines.
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) error_ = errno ? errno : EIO;
}

// A frame with nothing but time is just {"dt":0.5}. Failures are not returned here; they wait in
// error_ for Finish.
void ReplayWriter::WriteFrame(const ReplayFrame& f) {
    if (!file_) return;
    Json j{{"dt", f.dt}};
    if (!f.keys.empty()) {
        Json k = Json::array();
        for (const auto& [name, down] : f.keys) k.push_back({name, down});
        j["k"] = k;
    }
    if (!f.pointer.empty()) {
        Json p = Json::array();
        for (const PointerEvent& e : f.pointer) p.push_back({NumberOf(e.phase), e.position.x, e.position.y, e.pointerId});
        j["p"] = p;
    }
    if (f.screen) j["s"] = {f.screen->first.first, f.screen->first.second, f.screen->second};
    Put(j.dump() + "\n");
}

// Closes the recording and gives it its final name. Returns empty text on success, and also when
// no file is open, else the message. `frames` must equal the number of frames written, or
// ParseLines will refuse the file.
std::string ReplayWriter::Finish(const std::string& endReason, int64_t frames) {
    if (!file_) return {};
    Put(Json{{"end", endReason}, {"frames", frames}}.dump() + "\n");
    // The contents are synced before the rename, so that a power cut does not leave the final name
    // on a file whose bytes never reached the disk. EINVAL means the file does not support
    // syncing, which is not counted as a failure.
    if (!error_ && fsync(fileno(file_)) != 0 && errno != EINVAL) error_ = errno;
    if (std::fclose(file_) != 0 && !error_) error_ = errno ? errno : EIO;
    file_ = nullptr;
    const std::string temp = path_ + ".recording";
    if (error_) {
        ::unlink(temp.c_str());
        return path_ + ": the replay could not be written (" + std::strerror(error_) + "); nothing was kept";
    }
    // Checked a second time because what stands at the path may have changed since Open.
    if (std::string why = CheckOutputPath(path_); !why.empty()) {
        ::unlink(temp.c_str());
        return why;
    }
    std::error_code ec;
    fs::rename(temp, path_, ec);
    // Unlike in the failures above, the recording is kept, and the message names it so that it can
    // still be found.
    if (ec) return temp + ": cannot be renamed to " + path_ + ": " + ec.message();
    // The rename reaches the disk with its folder.
    const std::string dir = fs::path(path_).parent_path().empty() ? "." : fs::path(path_).parent_path().string();
    // A file name without a folder has an empty parent, hence ".". A failure of this sync is not
    // reported: the replay is already complete under its name.
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
    return {};
}
