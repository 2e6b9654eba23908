/*
 * Turns a text script into timed key and pointer events and plays them into the engine's Input.
 * Load reads the file and hands its text to Parse, which checks each line and leaves either a
 * sorted event list or an error with no events. Feed then walks that list with a cursor that only
 * moves forward, so it is meant to be called once a frame with a time that does not go back.
 */
#include "app/ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/Quote.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Input.h"

ScriptedInput ScriptedInput::Load(const std::string& path) {
    // A regular file of bounded size: a FIFO, /dev/zero or a folder is refused, not read forever.
    FileRead read = ReadWholeFile(path, kMaxFileBytes);
    if (!read) {
        ScriptedInput s;
        s.error = EscapeControl(read.error);
        return s;
    }
    return Parse(std::string(read.bytes.begin(), read.bytes.end()), path);
}

ScriptedInput ScriptedInput::Parse(const std::string& text, const std::string& name) {
    ScriptedInput s;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines count too, so the number in an error is the one an editor shows.
        ++number;
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream in(line);
        ScriptedEvent e;
        std::string kind;
        // Events read so far are dropped, so a script with one bad line plays nothing rather than
        // its first part.
        auto fail = [&](const std::string& what) {
            s.error = EscapeControl(name + ":" + std::to_string(number) + ": " + what);
            s.events.clear();
        };
        if (s.events.size() >= kMaxEvents) {
            fail("more than " + std::to_string(kMaxEvents) + " events");
            return s;
        }
        if (!(in >> e.time) || !std::isfinite(e.time) || e.time < 0) {
            fail("expected a time in game seconds (0 or more) first");
            return s;
        }
        if (!(in >> kind)) {
            fail("expected an event kind (down, move, up, key) after the time");
            return s;
        }
        if (kind == "key") {
            e.kind = ScriptedEvent::Kind::Key;
            if (!(in >> e.key)) {
                fail("expected a key name after 'key'");
                return s;
            }
            // tolower is undefined for negative values, hence the unsigned char parameter.
            std::transform(e.key.begin(), e.key.end(), e.key.begin(), [](unsigned char c) { return std::tolower(c); });
        } else if (kind == "down" || kind == "move" || kind == "up") {
            e.kind = kind == "down" ? ScriptedEvent::Kind::Down
                     : kind == "move" ? ScriptedEvent::Kind::Move
                                      : ScriptedEvent::Kind::Up;
            if (!(in >> e.x >> e.y) || !std::isfinite(e.x) || !std::isfinite(e.y)) {
                fail("expected X Y pixel coordinates after '" + kind + "'");
                return s;
            }
        } else {
            fail("unknown event kind '" + kind + "' (down, move, up or key)");
            return s;
        }
        std::string extra;
        // A remark after an event is refused as well: "3.0 key w # jump" fails at '#'.
        if (in >> extra) {
            fail("unexpected '" + extra + "' at the end of the line");
            return s;
        }
        s.events.push_back(e);
    }
    // Lines may stand in any order in the file. The stable sort keeps file order for equal times,
    // so a down and an up at the same second are not swapped.
    std::stable_sort(s.events.begin(), s.events.end(),
                     [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.time < b.time; });
    return s;
}

void ScriptedInput::Feed(double gameTime) {
    // Keys pressed by the previous call are released before new ones go down, so a key due in two
    // frames running gets its up between the two downs.
    for (auto& k : keysToRelease_) Input::QueueKeyUp(k);
    keysToRelease_.clear();
    // The small tolerance lets an event at 1.0 fire when summed frame times come out a hair below
    // it. After a long frame, everything overdue is queued at once, in order.
    while (next_ < events.size() && events[next_].time <= gameTime + 1e-9) {
        const ScriptedEvent& e = events[next_++];
        switch (e.kind) {
            case ScriptedEvent::Kind::Key:
                Input::QueueKeyDown(e.key);
                keysToRelease_.push_back(e.key);
                break;
            case ScriptedEvent::Kind::Down: Input::QueuePointer({PointerPhase::Down, {e.x, e.y}}); break;
            case ScriptedEvent::Kind::Move: Input::QueuePointer({PointerPhase::Move, {e.x, e.y}}); break;
            case ScriptedEvent::Kind::Up: Input::QueuePointer({PointerPhase::Up, {e.x, e.y}}); break;
        }
    }
}
