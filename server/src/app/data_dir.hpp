#pragma once
// The data directory's guards: one service at a time, and files for the owner only.

#include <filesystem>

namespace merid::server::app {

// Every file and folder the process creates from now on is its owner's only.
void keep_new_files_private();

// Takes away group and other access from everything under `dir` (links are left alone).
void tighten_permissions(const std::filesystem::path& dir);

// An exclusive hold on a data directory for as long as it lives. A second service on the same
// directory cannot take it and refuses to start, saying why; the hold ends with the process, so
// a killed service leaves nothing to clean up.
class DataDirLock {
public:
    explicit DataDirLock(const std::filesystem::path& dir);
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace merid::server::app
