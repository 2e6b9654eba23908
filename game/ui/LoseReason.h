// LoseReason: what the lose screen says went wrong, from what the level counted.
//
//   "4 logs short of the Lodge"      the item still needed logs when the truck ran dry
//   "the pit took 18 logs"           the worst of what took logs on the track, if anything did
//
// The first line is how far the player fell short, the second what cost the most; either may be
// missing, and a loss with nothing to say says the logs ran out.
#pragma once

#include <string>

struct LossTally {
    int needed = 0;             // logs (or steps) the item needed
    int placed = 0;             // logs it got
    std::string item;           // its name as the player reads it ("Lodge", "Big Pyramid")
    bool hidden = false;        // a treasure to uncover rather than an item to build
    int gathered = -1;          // logs the stack held at the hand-over (0: none reached the yard)
    int fire = 0, pits = 0, offTrack = 0;
};

std::string LoseReasonText(const LossTally& tally);

// "BigPyramid07" -> "Big Pyramid": an item's object name as the player reads it.
std::string ItemDisplayName(const std::string& objectName);
