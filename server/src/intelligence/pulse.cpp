/*
 * Gathers a case's snapshot state, projection freshness, recent changes and newest documents into
 * one JSON object. Staleness is refreshed before anything is read, so the snapshot part reflects
 * it. Absent values are written as null instead of being left out, which keeps the object's shape
 * the same for every case.
 */
#include "intelligence/pulse.hpp"

#include <algorithm>

#include "intelligence/snapshot.hpp"
#include "intelligence/store.hpp"

namespace merid::server::intelligence {

namespace json = boost::json;

namespace {

json::value opt(const std::optional<std::string>& s) {
    return s ? json::value(*s) : json::value(nullptr);
}

json::value opt(const std::optional<std::int64_t>& n) {
    return n ? json::value(*n) : json::value(nullptr);
}

}  // namespace

json::object case_pulse(store::Connection& c, std::int64_t case_id, int limit) {
    // Has to run before snapshots_of, or the stale fields below would show the marks of an earlier
    // refresh.
    refresh_staleness(c, case_id);
    json::object snap;
    snap["available"] = true;
    const auto rows = snapshots_of(c, case_id);
    // The current snapshot is the first row that no other supersedes; when every row is
    // superseded, the case counts as having none.
    const auto current = std::find_if(rows.begin(), rows.end(),
                                      [](const SnapshotRow& r) { return !r.superseded_by_id; });
    snap["has_snapshot"] = current != rows.end();
    if (current != rows.end()) {
        snap["id"] = current->id;
        snap["version"] = current->version;
        snap["created_at"] = current->created_at;
        snap["stale_at"] = opt(current->stale_at);
        snap["stale_reason"] = opt(current->stale_reason);
        snap["is_stale"] = current->stale_at.has_value();
    } else {
        snap["id"] = nullptr;
        snap["version"] = nullptr;
        snap["created_at"] = nullptr;
        snap["stale_at"] = nullptr;
        snap["stale_reason"] = nullptr;
        snap["is_stale"] = false;
    }
    json::array freshness;
    for (const auto& p : projections(c, case_id)) {
        json::object o;
        o["projection"] = p.name;
        o["rows"] = p.rows;
        o["last_built_at"] = opt(p.last_built_at);
        o["latest_assertion_at"] = opt(p.latest_assertion_at);
        // Stale needs rows and an assertion, and then either no build or an assertion later than
        // the build. Built at 10:00 with an assertion at 10:05 is stale; with both at 10:00 it is
        // not.
        o["stale"] = p.rows > 0 && p.latest_assertion_at &&
                     (!p.last_built_at || *p.latest_assertion_at > *p.last_built_at);
        freshness.emplace_back(std::move(o));
    }
    json::array changes;
    for (const auto& ch : recent_changes(c, case_id, limit)) {
        json::object o;
        o["kind"] = ch.kind;
        o["at"] = ch.at;
        o["document_id"] = opt(ch.document_id);
        o["snapshot_id"] = opt(ch.snapshot_id);
        o["label"] = ch.label;
        changes.emplace_back(std::move(o));
    }
    auto docs = live_documents(c, case_id);
    std::stable_sort(docs.begin(), docs.end(), [](const DocumentRef& a, const DocumentRef& b) {
        // Newest first, with the higher id first when times are equal, so the order does not
        // depend on how the store returned them.
        return a.created_at != b.created_at ? a.created_at > b.created_at : a.id > b.id;
    });
    json::array recent;
    for (const auto& d : docs) {
        // Checked before adding, so a limit of 0 gives an empty list.
        if (static_cast<int>(recent.size()) >= limit) break;
        json::object o;
        o["id"] = d.id;
        o["filename"] = d.filename;
        o["document_type"] = d.document_type;
        o["created_at"] = d.created_at;
        recent.emplace_back(std::move(o));
    }
    json::object out;
    out["case_id"] = case_id;
    out["snapshot"] = std::move(snap);
    out["projection_freshness"] = std::move(freshness);
    out["recent_changes"] = std::move(changes);
    out["recent_documents"] = std::move(recent);
    return out;
}

}  // namespace merid::server::intelligence
