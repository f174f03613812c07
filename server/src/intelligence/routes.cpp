/*
 * Serves the case endpoints for extraction, briefing, stored analysis, snapshots and pulse. Each
 * handler leases a connection and resolves the case through auth::visible_case_id before it reads
 * case data, and a new handler has to keep that order. The extract and brief handlers do not do
 * the work themselves: they queue a run and return its workflow_id, and the status handler reports
 * how runs stand. Registration at the end ties each path to the roles that may call it.
 */
#include "intelligence/routes.hpp"

#include <algorithm>

#include "auth/access.hpp"
#include "http/json.hpp"
#include "http/params.hpp"
#include "intelligence/pulse.hpp"
#include "intelligence/snapshot.hpp"
#include "intelligence/store.hpp"
#include "pipeline/jobs_store.hpp"

namespace merid::server::intelligence {

namespace json = boost::json;
using http::Request;
using http::Response;
using http::Role;

namespace {

// Maps stored states to the words clients see, with a changed spelling for "complete" and
// "cancelled". Everything else, "queued" and unknown states included, reads as running, so a new
// final state needs its own line here or clients will keep waiting.
std::string run_status(const std::string& state) {
    if (state == "complete") return "completed";
    if (state == "failed") return "failed";
    if (state == "cancelled") return "canceled";
    return "running";
}

// A run that has not ended. No run at all counts as not open, so callers can pass a lookup's
// result directly.
bool open(const std::optional<CaseRun>& run) {
    return run && (run->state == "queued" || run->state == "running");
}

void put_counts(json::object& o, const CaseCounts& n) {
    o["extracted_docs"] = n.extracted_docs;
    o["extractable_docs"] = n.extractable_docs;
    o["docs_with_text"] = n.docs_with_text;
    o["total_docs"] = n.total_docs;
    o["pending_docs"] = n.pending_docs;
    o["retryable_pending_docs"] = n.retryable_pending_docs;
    o["failed_pending_docs"] = n.failed_pending_docs;
}

Response status(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto case_id = auth::visible_case_id(*conn, req);
    const auto workflow_id = http::query_text(req, "workflow_id");
    json::object o;
    put_counts(o, case_counts(*conn, case_id));
    // Stays an empty object when no run matches, so workflow_status is present either way.
    json::object workflow;
    if (const auto run = find_case_run(*conn, case_id, kCaseExtractKind, workflow_id)) {
        workflow["status"] = run_status(run->state);
        workflow["workflow_id"] = run->workflow_id;
        if (run->error) workflow["error"] = *run->error;
    }
    o["workflow_status"] = std::move(workflow);
    const auto brief = find_case_run(*conn, case_id, kCaseBriefKind, std::nullopt);
    // An earlier briefing is hidden while a new one is queued or running, so a client does not
    // take the old text for the new. Once the run ends, even by failing, a stored briefing shows
    // again.
    o["has_briefing"] = has_briefing(*conn, case_id) && !open(brief);
    if (brief) {
        json::object b;
        b["status"] = run_status(brief->state);
        b["error"] = brief->error ? json::value(*brief->error) : json::value(nullptr);
        o["briefing_job"] = std::move(b);
    }
    return http::json_response(200, json::serialize(o));
}

Response extract(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto case_id = auth::visible_case_id(*conn, req);
    json::object o;
    const auto running = find_case_run(*conn, case_id, kCaseExtractKind, std::nullopt);
    const auto n = case_counts(*conn, case_id);
    o["pending_docs"] = n.pending_docs;
    o["retryable_pending_docs"] = n.retryable_pending_docs;
    // The order decides the answer. An open run wins over the counts, then nothing pending, then
    // pending documents of which none can be retried. With 3 pending and 0 retryable the answer is
    // "blocked"; with 3 and 1 a run is queued.
    if (open(running)) {
        o["status"] = "already_running";
        o["workflow_id"] = running->workflow_id;
    } else if (n.pending_docs == 0) {
        o["status"] = "no_work";
        o["workflow_id"] = "";
    } else if (n.retryable_pending_docs == 0) {
        o["status"] = "blocked";
        o["workflow_id"] = "";
    } else {
        const auto q =
            queue_case_run(*conn, kCaseExtractKind, case_id,
                           static_cast<int>(pipeline::JobPriority::Upload), req.principal->user_id);
        // Another request may have queued a run since the check above, so the answer follows what
        // the queue reports and not the earlier lookup.
        o["status"] = q.created ? "started" : "already_running";
        o["workflow_id"] = q.run.workflow_id;
    }
    return http::json_response(200, json::serialize(o));
}

Response brief(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto case_id = auth::visible_case_id(*conn, req);
    // Makes no check of its own for an open run or pending documents; whether this request started
    // anything is read from created.
    const auto q =
        queue_case_run(*conn, kCaseBriefKind, case_id,
                       static_cast<int>(pipeline::JobPriority::Upload), req.principal->user_id);
    json::object o;
    o["status"] = q.created ? "started" : "already_running";
    o["workflow_id"] = q.run.workflow_id;
    return http::json_response(200, json::serialize(o));
}

Response analysis(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto case_id = auth::visible_case_id(*conn, req);
    const auto stored = read_analysis(*conn, case_id);
    // The stored text is already JSON and goes out as it is. A case without an analysis answers
    // 200 with a JSON null, not 404.
    return http::json_response(200, stored ? *stored : "null");
}

Response snapshots(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto case_id = auth::visible_case_id(*conn, req);
    // Brings the stale marks up to date before the rows are listed.
    refresh_staleness(*conn, case_id);
    json::array out;
    for (const auto& row : snapshots_of(*conn, case_id)) out.emplace_back(snapshot_record(row));
    return http::json_response(200, json::serialize(out));
}

Response review(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto case_id = auth::visible_case_id(*conn, req);
    const auto snapshot_id = http::path_id(req, "snapshot_id", "Snapshot not found");
    const auto body = http::parse_object_body(req.body);
    const auto decision = http::require_string(body, "decision");
    static const std::vector<std::string> decisions = {"approved", "needs_revision", "rejected",
                                                       "unreviewed"};
    // The match is exact and case-sensitive, so "Approved" is refused with 422.
    if (std::find(decisions.begin(), decisions.end(), decision) == decisions.end()) {
        http::fail(422, "decision must be one of approved, needs_revision, rejected, unreviewed");
    }
    auto note = http::optional_string(body, "note");
    if (note && note->size() > 4000) http::fail(422, "note must be at most 4000 characters");
    // Comes before the rows are read, so that the approval check below judges the snapshot by its
    // present state and not by old marks.
    refresh_staleness(*conn, case_id);
    const auto rows = snapshots_of(*conn, case_id);
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [&](const SnapshotRow& r) { return r.id == snapshot_id; });
    // http::fail must not return here, since the next statement reads through the iterator.
    // Looking among this case's own rows also keeps a snapshot id of another case from being
    // accepted.
    if (it == rows.end()) http::fail(404, "Snapshot not found");
    // Only approval needs a current snapshot; the other three decisions can still be recorded on a
    // stale or superseded one.
    if (decision == "approved" && (it->stale_at || it->superseded_by_id)) {
        http::fail(409, "The snapshot is stale or superseded; approve the current one");
    }
    review_snapshot(*conn, case_id, snapshot_id, decision, note, req.principal->user_id);
    // Reads the rows again so that the reply shows the snapshot as stored after the decision; the
    // copy found above predates it.
    for (const auto& row : snapshots_of(*conn, case_id)) {
        if (row.id == snapshot_id) return http::json_reply(200, snapshot_record(row));
    }
    http::fail(404, "Snapshot not found");
}

Response pulse(app::Services& s, Request& req) {
    // Defaults to 10 with bounds of 1 and 50, and is read before a connection is leased.
    const auto limit = static_cast<int>(http::query_int(req, "limit", 10, 1, 50));
    auto conn = s.db->lease();
    const auto case_id = auth::visible_case_id(*conn, req);
    return http::json_response(200, json::serialize(case_pulse(*conn, case_id, limit)));
}

}  // namespace

// The handlers hold the services by reference, so the services must outlive the router.
void register_intelligence_routes(http::Router& r, app::Services& s) {
    const auto readers =
        http::Access::only({Role::Admin, Role::Attorney, Role::Viewer}, http::Scope::Case);
    // Viewers are left out. The status route uses this set although it is a GET, so a viewer can
    // read the analysis, snapshots and pulse but not the progress of runs.
    const auto writers = http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Case);
    r.add(http::Method::Get, "/api/pipeline/case/{case_id}/status", writers,
          [&s](Request& req) { return status(s, req); });
    r.add(http::Method::Post, "/api/pipeline/case/{case_id}/extract", writers,
          [&s](Request& req) { return extract(s, req); });
    r.add(http::Method::Post, "/api/pipeline/case/{case_id}/brief", writers,
          [&s](Request& req) { return brief(s, req); });
    r.add(http::Method::Get, "/api/cases/{case_id}/labor-law-analysis", readers,
          [&s](Request& req) { return analysis(s, req); });
    r.add(http::Method::Get, "/api/cases/{case_id}/labor-law-analysis/snapshots", readers,
          [&s](Request& req) { return snapshots(s, req); });
    r.add(http::Method::Post,
          "/api/cases/{case_id}/labor-law-analysis/snapshots/{snapshot_id}/review", writers,
          [&s](Request& req) { return review(s, req); });
    r.add(http::Method::Get, "/api/cases/{case_id}/pulse", readers,
          [&s](Request& req) { return pulse(s, req); });
}

}  // namespace merid::server::intelligence
