/*
 * Starts from the CPUs the affinity mask allows and lowers that count to the process's
 * control-group quota. OwnGroup finds which hierarchy and group the process is in, CgroupCoreQuota
 * walks from that group up to the mount root, and QuotaIn reads one folder on the way. In the
 * quota code 0 means no limit, and a file that cannot be read counts the same, so a failed lookup
 * leaves the affinity count as it is.
 */
#include "engine/platform/UsableCores.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// cgroup v2 writes "QUOTA PERIOD" or "max PERIOD" in cpu.max; v1 splits them over two files, with
// -1 for no quota.
int QuotaIn(const std::string& folder) {
    std::ifstream max(folder + "/cpu.max");
    std::string quota;
    double period = 0;
    if (max >> quota >> period) {
        if (quota == "max" || period <= 0) return 0;
        // Rounded up, so part of a core counts as a whole one: "150000 100000" gives 2 and "50000
        // 100000" gives 1.
        return static_cast<int>(std::ceil(std::stod(quota) / period));
    }
    std::ifstream q(folder + "/cpu.cfs_quota_us"), p(folder + "/cpu.cfs_period_us");
    double quotaUs = -1, periodUs = 0;
    if (q >> quotaUs && p >> periodUs && quotaUs > 0 && periodUs > 0)
        return static_cast<int>(std::ceil(quotaUs / periodUs));
    return 0;
}

// The process's group as /proc/self/cgroup gives it: the unified line "0::/path", else the v1
// line of the cpu controller ("N:cpu,cpuacct:/path"), whose files live under ROOT/cpu,cpuacct or
// ROOT/cpu.
struct Group {
    std::string root, path;
};

Group OwnGroup(const std::string& cgroupRoot) {
    std::ifstream in("/proc/self/cgroup");
    std::string line;
    Group v1;
    while (std::getline(in, line)) {
        const auto a = line.find(':'), b = line.find(':', a + 1);
        if (a == std::string::npos || b == std::string::npos) continue;
        const std::string controllers = line.substr(a + 1, b - a - 1), path = line.substr(b + 1);
        // The unified line wins at once, even over a v1 line already seen.
        if (controllers.empty()) return {cgroupRoot, path};
        std::stringstream list(controllers);
        for (std::string c; std::getline(list, c, ',');)
            if (c == "cpu") v1 = {cgroupRoot + "/" + controllers, path};
    }
    return v1;
}

}  // namespace

int CgroupCoreQuota(const std::string& cgroupRoot, const std::string& cgroupPath) {
    int best = 0;
    std::string path = cgroupPath;
    while (true) {
        const int q = QuotaIn(cgroupRoot + path);
        if (q > 0) best = best == 0 ? q : std::min(best, q);
        if (path.empty() || path == "/") break;
        const auto slash = path.find_last_of('/');
        // "/a/b" is followed by "/a", then "/", which is read too before the loop ends.
        path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
    }
    return best;
}

int UsableCores(const std::string& cgroupRoot) {
    int cores = 0;
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
    // The affinity call can fail, for one when the kernel's mask is larger than cpu_set_t.
    if (cores <= 0) cores = static_cast<int>(std::thread::hardware_concurrency());
    const Group group = OwnGroup(cgroupRoot);
    if (!group.root.empty()) {
        const int quota = CgroupCoreQuota(group.root, group.path);
        if (quota > 0) cores = std::min(cores, quota);
    }
    return std::max(1, cores);
}
