#pragma once
// Runs a helper program without a shell: an absolute path and an argument list, no PATH lookup,
// standard input from /dev/null, bounded in time and in output.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace merid::server::pipeline::extract {

struct SpawnLimits {
    std::chrono::milliseconds time{60'000};
    std::size_t output = 32 * 1024 * 1024;  // bytes of standard output
};

struct SpawnResult {
    bool started = false;    // false when the program could not be run at all
    bool timed_out = false;  // killed after the time limit
    bool too_much = false;   // killed after writing past the output limit
    int exit_code = -1;      // when it exited on its own; -1 when killed by a signal
    std::string out;         // standard output (up to the limit)
    std::string err;         // the first few KiB of standard error
};

// `argv[0]` is the program's absolute path.
SpawnResult run_program(const std::vector<std::string>& argv, const SpawnLimits& limits = {});

}  // namespace merid::server::pipeline::extract
