#pragma once
// Runs a helper program without a shell: an absolute path and an argument list, no PATH lookup,
// standard input from /dev/null, bounded in time and in output.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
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

// Bytes in a private temporary file (mode 0600) for a helper to read; removed when this goes away.
class TempFile {
public:
    explicit TempFile(std::string_view bytes, std::string_view suffix = "");
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // The file's bytes now (after a helper wrote it).
    std::string read() const;

private:
    std::filesystem::path path_;
};

// `argv[0]` is the program's absolute path.
SpawnResult run_program(const std::vector<std::string>& argv, const SpawnLimits& limits = {});

}  // namespace merid::server::pipeline::extract
