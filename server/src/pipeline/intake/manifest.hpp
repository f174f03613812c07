#pragma once
// The intake manifest: what a folder holds and what taking it in would take, from the listing's
// metadata alone (nothing is downloaded, nothing is spent).

#include <boost/json.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/config.hpp"
#include "pipeline/intake/source.hpp"
#include "pipeline/intake/store.hpp"

namespace merid::server::pipeline::intake {

struct ManifestInputs {
    std::vector<SourceFile> files;
    std::map<std::string, std::int64_t> names_on_file;  // the target case's, name → document
    std::optional<Throughput> throughput;
    double margin_multiplier = 3.0;
    int workers = 1;
    // The chat-model provider that would write from the documents, when one is set up.
    std::optional<std::string> provider;
};

// The manifest in its answer shape: file_count, total_bytes, supported_count, unsupported,
// oversized, scope, by_type, duplicate_candidates, estimate.
boost::json::object build_manifest(const ManifestInputs& in, const app::IntakeRates& rates);

}  // namespace merid::server::pipeline::intake
