#pragma once
// The file check of a case submission: the declared manifest validated, each entry flagged for
// what will keep it from being processed as a document, and the processing estimate that is
// arithmetic over the manifest (never a quote).

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "util/result.hpp"

namespace merid::server::submissions {

inline constexpr std::size_t kMaxManifestEntries = 5000;
// A file above this is flagged `oversized` and refused on upload: 200 MB, counted as the
// interface shows sizes (1024² bytes a megabyte).
inline constexpr std::int64_t kMaxSubmissionFileBytes = 200LL * 1024 * 1024;

struct ManifestEntry {
    std::string name;
    std::int64_t size = 0;
    std::optional<std::string> content_type;
    std::vector<std::string> flags;  // empty | oversized | unsupported_type |
                                     // media_no_extraction | duplicate_name
};

// What an entry's file is, from its name (its extension) and else its declared type.
enum class FileKind { Document, Image, Media, Unsupported };
FileKind kind_of(const std::string& name, const std::optional<std::string>& content_type);

// Reads the create request's `manifest`: 1–5,000 entries, each with a `name` of 1–255
// characters and no path separator, a non-negative integer `size` and an optional
// `content_type`. Fails Invalid naming the first entry that breaks a rule.
Result<std::vector<ManifestEntry>> read_manifest(const boost::json::value* manifest);

// Sets every entry's flags; a name seen earlier in the manifest is a `duplicate_name`.
void flag_entries(std::vector<ManifestEntry>& entries);

struct CostEstimate {
    double cost_usd_low = 0, cost_usd_high = 0;
    std::int64_t minutes_low = 0, minutes_high = 0;
    std::int64_t pages_low = 0, pages_high = 0;
    std::int64_t documents = 0;  // entries that will be processed as documents
    double rate_per_page_usd = 0;
    std::string disclaimer;
    std::vector<std::string> assumptions;
};

// The estimate for the flagged entries at `rate_per_page_usd` per OCR page.
CostEstimate estimate_cost(const std::vector<ManifestEntry>& entries, double rate_per_page_usd);

void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const CostEstimate& e);

}  // namespace merid::server::submissions
