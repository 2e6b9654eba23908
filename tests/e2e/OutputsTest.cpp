// The files a run writes because the user asked for them (--record, --trace, balance --out):
// whole, or reported with one line and a non-zero exit; and never written over something that
// is not a regular file. A full disk is played by a file-size limit (SIGXFSZ ignored, so a write
// past it fails as it would on a full disk).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "tests/e2e/RunSupport.h"

namespace {
namespace fs = std::filesystem;

std::string Q(const fs::path& p) {
    std::string quoted = p.string();
    quoted.insert(quoted.begin(), '\'');
    quoted.push_back('\'');
    return quoted;
}

// A disk with room for about KB kilobytes per file, for the program only.
std::string DiskOf(int kb) { return "bash -c 'trap \"\" XFSZ; ulimit -f " + std::to_string(kb) + "; exec \"$@\"' _ env "; }

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

TEST(Outputs, AFullDiskIsReportedForEveryOutputAndExitsNonZero) {
    auto dir = FreshDir("outputs-full");
    // The replay was there before: a cut recording does not take its place.
    std::ofstream(dir / "r.tyreplay") << "the previous replay\n";
    RunResult play = RunGame("--headless --scene Level01 --autoplay sweep --until end --seed 1 --data-dir " + Q(dir / "data") +
                                 " --record " + Q(dir / "r.tyreplay") + " --trace " + Q(dir / "t.jsonl"),
                             {}, DiskOf(20));
    EXPECT_EQ(play.exitCode, 1) << play.output;
    EXPECT_NE(play.output.find("--trace: " + (dir / "t.jsonl").string() + ": the trace could not be written whole"),
              std::string::npos) << play.output;
    EXPECT_NE(play.output.find("--record: " + (dir / "r.tyreplay").string() + ": the replay could not be written"),
              std::string::npos) << play.output;
    EXPECT_EQ(Slurp(dir / "r.tyreplay"), "the previous replay\n");
    EXPECT_FALSE(fs::exists(dir / "r.tyreplay.recording"));

    // Room enough: the same run writes both and exits 0.
    RunResult roomy = RunGame("--headless --scene Level01 --autoplay sweep --until end --seed 1 --data-dir " + Q(dir / "data2") +
                                  " --record " + Q(dir / "r.tyreplay") + " --trace " + Q(dir / "t.jsonl"),
                              {}, DiskOf(100000));
    EXPECT_EQ(roomy.exitCode, 0) << roomy.output;
    EXPECT_NE(Slurp(dir / "r.tyreplay"), "the previous replay\n");

    // A batch's run lines: the cut is said, with how many lines made it.
    RunResult batch = RunGame("balance --scene Level01 --runs 12 --policy none --max-seconds 2 --jobs 4 --out " +
                                  Q(dir / "runs.jsonl"),
                              {}, DiskOf(4));
    EXPECT_EQ(batch.exitCode, 1) << batch.output;
    EXPECT_NE(batch.output.find("--out: " + (dir / "runs.jsonl").string() + " could not be written"), std::string::npos)
        << batch.output;
    EXPECT_NE(batch.output.find("of 12 lines are in it"), std::string::npos) << batch.output;
}

// A device node, a FIFO or a folder named as the replay is refused before the run and left
// exactly as it was (as root, a rename over /dev/null would replace the system's).
TEST(Outputs, ARecordingReplacesOnlyARegularFile) {
    auto dir = FreshDir("outputs-nodes");
    std::vector<fs::path> targets = {dir / "fifo", dir / "folder"};
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directories(dir / "folder");
    if (::geteuid() == 0 && ::mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) targets.push_back(dir / "null");
    // A FIFO under the recording's temporary name is not waited on either.
    ASSERT_EQ(::mkfifo((dir / "x.tyreplay.recording").c_str(), 0600), 0);
    targets.push_back(dir / "x.tyreplay");
    for (const fs::path& target : targets) {
        struct stat before {};
        ::lstat(target.c_str(), &before);
        RunResult r = RunGame("--headless --scene Level01 --max-seconds 1 --data-dir " + Q(dir / "data") + " --record " + Q(target),
                              {}, "timeout 30 env ");
        EXPECT_EQ(r.exitCode, 2) << target << "\n" << r.output;
        EXPECT_NE(r.output.find("not a regular file"), std::string::npos) << r.output;
        struct stat after {};
        if (target.filename() != "x.tyreplay") {
            ASSERT_EQ(::lstat(target.c_str(), &after), 0);
            EXPECT_EQ(before.st_mode, after.st_mode) << target;
            EXPECT_EQ(before.st_ino, after.st_ino) << target;
        } else {
            EXPECT_FALSE(fs::exists(target));
        }
    }
}
