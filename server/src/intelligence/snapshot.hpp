#pragma once
// Application snapshots: a digest-sealed record of how the law applies to a case's facts.
// Each application or counterapplication rests on a fact of the source index and on keys into
// the reviewed authorities; the citation validation and the source receipt are computed when
// it is sealed.

#include <boost/json.hpp>
#include <functional>
#include <string>

#include "intelligence/material.hpp"
#include "intelligence/store.hpp"

namespace merid::server::intelligence {

// Object keys sorted at every level, no white space: the form the digest is taken over.
std::string canonical_json(const boost::json::value& v);

// The live documents as a snapshot pins them: id, type and file name.
std::string record_manifest(const std::vector<DocumentRef>& documents);

struct SealedContent {
    std::string json_text;  // canonical
    std::string digest;     // SHA-256 hex of json_text
};

// Builds the snapshot of the material and its analysis. `quote_holds` tells whether a fact's
// quote still equals its document's text (the citation validation).
SealedContent build_snapshot(const Material& m, const boost::json::object& analysis,
                             const std::string& manifest,
                             const std::function<bool(const Fact&)>& quote_holds);

// A stored snapshot as the interface reads it.
boost::json::object snapshot_record(const SnapshotRow& row);

// Stamps the case's current snapshot stale when its documents changed after it was sealed.
void refresh_staleness(store::Connection& c, std::int64_t case_id);

}  // namespace merid::server::intelligence
