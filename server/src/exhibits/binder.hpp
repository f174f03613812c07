#pragma once
// The PDF binder: a cover, the exhibit index, then each exhibit behind its slip sheet, with a
// bookmark per exhibit and every exhibit page Bates-stamped.

#include <filesystem>
#include <optional>
#include <string>

#include "documents/files.hpp"
#include "exhibits/exhibit.hpp"
#include "store/database.hpp"

namespace merid::server::exhibits {

// The Bates number of the n-th exhibit page (from 1) of the case: "TAR<case id>-000001".
std::string bates_number(std::int64_t case_id, int n);

// Writes the binder of the plan to `out_path`. Exhibits that cannot be bound (an encrypted or
// unreadable PDF, a file type without pages, a document without extracted text) move to
// `plan.skipped` with the reason; the others get their pages and Bates range. Fails when no
// exhibit is left or the binder would pass kMaxExportBytes.
std::optional<ExportFailure> build_binder(ExportPlan& plan, store::Connection& c,
                                          const documents::FileStore& files,
                                          const std::filesystem::path& out_path,
                                          const Progress& progress);

}  // namespace merid::server::exhibits
