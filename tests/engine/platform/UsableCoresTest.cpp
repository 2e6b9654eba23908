// The cores a batch may use: a control group's CPU quota, read from a small cgroup tree, caps what
// the affinity mask allows; the tightest quota on the way to the root wins.
#include "engine/platform/UsableCores.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Builds a scratch directory laid out like a cgroup mount, so the quota reader can be given a
// made-up tree without touching the machine's own groups. The root is made anew for each test and
// removed after it. The affinity test at the end needs no tree and asks the real machine.
class CgroupTree : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "cgroups-XXXXXX").string();
        // mkdtemp writes the real name over the X's, so it needs a writable buffer, and tmpl names
        // the folder only afterwards.
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        root = tmpl;
    }
    void TearDown() override { fs::remove_all(root); }
    void Write(const std::string& group, const std::string& file, const std::string& text) {
        // The group begins with a slash and is joined as plain text; the path operator would take
        // it as absolute and drop root.
        fs::create_directories(root + group);
        std::ofstream(root + group + "/" + file) << text;
    }
    std::string root;
};

TEST_F(CgroupTree, QuotasAreReadRoundedUpAndTheTightestOnTheWayUpWins) {
    struct Case {
        const char* what;
        std::string group, file, text;
        int cores;
    } cases[] = {
        {"v2 quota of two and a half cores", "/batch/job", "cpu.max", "250000 100000\n", 3},
        {"v2 without a quota", "/batch/job", "cpu.max", "max 100000\n", 0},
        {"v1 quota without its period file", "/batch/job", "cpu.cfs_quota_us", "400000\n", 0},
    };
    for (const Case& c : cases) {
        // Without this the cpu.max of an earlier case would still be there for the v1 case.
        fs::remove_all(root);
        Write(c.group, c.file, c.text);
        EXPECT_EQ(CgroupCoreQuota(root, c.group), c.cores) << c.what;
    }

    fs::remove_all(root);
    Write("/batch/job", "cpu.cfs_quota_us", "400000\n");
    Write("/batch/job", "cpu.cfs_period_us", "100000\n");
    EXPECT_EQ(CgroupCoreQuota(root, "/batch/job"), 4) << "v1 quota with its period";

    // 200000 / 100000 gives the parent 2 cores against the child's 4, so 2 is the answer.
    Write("/batch", "cpu.max", "200000 100000\n");
    EXPECT_EQ(CgroupCoreQuota(root, "/batch/job"), 2) << "the parent's smaller quota caps the child";
    EXPECT_EQ(CgroupCoreQuota(root, "/elsewhere"), 0) << "a group with no quota anywhere above it";
}

TEST(UsableCores, NeverExceedsTheAffinityMaskAndIsAtLeastOne) {
    cpu_set_t set;
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    const int cores = UsableCores();
    EXPECT_GE(cores, 1);
    EXPECT_LE(cores, CPU_COUNT(&set));
}

}  // namespace
