/*
 * Turns a lost level's counts into one or two lines, the shortfall and then the worst cause, and
 * splits object names into words.
 */
#include "game/ui/LoseReason.h"

#include <cctype>

namespace {
std::string Logs(int n) { return std::to_string(n) + (n == 1 ? " log" : " logs"); }
}  // namespace

std::string LoseReasonText(const LossTally& t) {
    std::string first;
    if (t.gathered == 0) {
        first = "no logs reached the yard";
    } else if (t.needed > t.placed) {
        const std::string what = t.hidden ? "the treasure" : t.item.empty() ? "the item" : "the " + t.item;
        first = Logs(t.needed - t.placed) + " short of " + what;
    }
    // The worst cause; on a tie the fire, then the pit, is named (they are the ones in view).
    std::string second;
    // Pits need no test against fire: a fire count above pits, with pits at least offTrack, has
    // already passed the first test.
    if (t.fire > 0 && t.fire >= t.pits && t.fire >= t.offTrack) second = "the fire took " + Logs(t.fire);
    else if (t.pits > 0 && t.pits >= t.offTrack) second = (t.pits == 1 ? "a pit took " : "the pits took ") + Logs(t.pits);
    else if (t.offTrack > 0) second = Logs(t.offTrack) + " fell off the track";
    if (first.empty() && second.empty()) return "the logs ran out";
    if (first.empty()) return second;
    if (second.empty()) return first;
    return first + "\n" + second;
}

std::string ItemDisplayName(const std::string& objectName) {
    std::string out;
    for (size_t i = 0; i < objectName.size(); ++i) {
        // isdigit and isupper are undefined for negative char values, hence the cast.
        const unsigned char c = static_cast<unsigned char>(objectName[i]);
        // A name that starts with a digit comes back empty, which LoseReasonText words as "the
        // item".
        if (std::isdigit(c)) break;
        if (i > 0 && std::isupper(c)) out += ' ';
        out += static_cast<char>(c);
    }
    return out;
}
