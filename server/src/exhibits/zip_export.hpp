#pragma once
// The ZIP export: each exhibit's original bytes as "Exhibit A - <file name>", and an index of
// letters, names and SHA-256 hashes as CSV and PDF.

#include <filesystem>
#include <optional>

#include "documents/files.hpp"
#include "exhibits/exhibit.hpp"

namespace merid::server::exhibits {

// Writes the archive of the plan to `out_path`, filling each exhibit's archive name and
// SHA-256. Archive names are safe and unique (compared without case). Fails when the originals
// pass kMaxExportBytes; an exhibit whose stored file is missing moves to `plan.skipped`.
std::optional<ExportFailure> build_zip(ExportPlan& plan, const documents::FileStore& files,
                                       const std::filesystem::path& out_path,
                                       const Progress& progress);

}  // namespace merid::server::exhibits
