#pragma once
// What an export is made of: the basket's documents in order, each with its letter, and the ones
// left out with the reason.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/fwd.hpp>

#include "exhibits/store.hpp"

namespace merid::server::exhibits {

// The exhibit letter of a basket position (0-based): bijective base 26 of position + 1, so 0 is
// A, 25 Z, 26 AA, 52 BA, 702 AAA.
std::string exhibit_letter(std::size_t position);

// A file name that is safe inside an archive and on every desktop: no path separators, no
// reserved or control characters, no leading dots, at most 120 bytes of UTF-8; "document" when
// nothing is left.
std::string safe_file_name(const std::string& name);

// The largest export the service builds.
inline constexpr std::int64_t kMaxExportBytes = std::int64_t{1} << 30;

struct Exhibit {
    std::string letter;
    ExhibitSource source;
    std::string name;  // the document's file name as people know it
    // Filled while building.
    int pages = 0;
    std::string bates_first, bates_last;
    std::string archive_name;
    std::string sha256;
};

struct Skipped {
    std::int64_t document_id = 0;
    std::optional<std::string> filename;  // never the name of another case's document
    std::string reason;
};

struct ExportPlan {
    std::int64_t case_id = 0;
    std::string caption;
    std::vector<Exhibit> exhibits;
    std::vector<Skipped> skipped;
};

// Steps of a running export ("Exhibit 12 of 40"); also keeps the job's lease.
using Progress = std::function<void(const std::string&)>;

// Why an export cannot be built at all (too large, nothing left to export).
struct ExportFailure {
    std::string reason;
};

boost::json::object exhibit_json(const Exhibit& e);
boost::json::object skipped_json(const Skipped& s);

}  // namespace merid::server::exhibits
