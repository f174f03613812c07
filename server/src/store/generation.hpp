#pragma once
// Watches the store for writes: a generation that moves whenever any connection, of this process
// or another, has committed a write transaction since the last look. An answer computed from the
// store can be kept under the generation read before computing it and reused while it holds.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>

#include "store/database.hpp"

namespace merid::server::store {

class WriteWatch {
public:
    // Opens its connection to `file` at the first look.
    explicit WriteWatch(std::filesystem::path file) : file_(std::move(file)) {}

    // Thread-safe and cheap: reads SQLite's data version on a connection of the watch's own,
    // which never writes, so every commit by any other connection moves it.
    std::uint64_t generation();

private:
    std::filesystem::path file_;
    std::mutex mutex_;
    std::unique_ptr<Connection> conn_;
    std::int64_t last_version_ = -1;
    std::uint64_t generation_ = 0;
};

}  // namespace merid::server::store
