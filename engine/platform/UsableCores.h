// How many cores this process may really use: the CPUs its affinity mask allows, cut down to the
// CPU quota of its control group (a container or a batch scheduler's share), at least one.
// Counting the machine's cores instead overloads a shared node: a batch job given 4 of 64 cores
// that starts 64 runners gets a sixteenth of each.
#pragma once

#include <string>

// `cgroupRoot` is where the control-group file system is mounted; tests point it at a fixture.
int UsableCores(const std::string& cgroupRoot = "/sys/fs/cgroup");

// The quota part alone, for a process in `cgroupPath` (as /proc/self/cgroup names it): the
// smallest quota on the way from that group up to the root, rounded up to whole cores; 0 when no
// group on the way sets one.
int CgroupCoreQuota(const std::string& cgroupRoot, const std::string& cgroupPath);
