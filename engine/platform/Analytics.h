// The publisher's analytics: a level-started and a level-finished report. Each report goes to the
// trace as an `analytics` event and is appended as one JSON line to analytics.jsonl in the data
// folder, which the publisher's uploader reads. Earlier lines are never rewritten.
//
// A data folder that cannot be written costs the reports (the trace still has them) and gives one
// warning line per folder, not one per report.
#pragma once

#include <string>

class Analytics {
public:
    static constexpr const char* kFileName = "analytics.jsonl";

    static void LevelStarted(std::string level);
    static void LevelFinished(bool completed, float score, std::string level);
};
