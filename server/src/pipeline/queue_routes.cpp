/*
 * Answers the HTTP requests about the processing queue: the list, its counters and the release of
 * a case's staged documents. Each handler leases a connection, narrows the work to what the caller
 * may see, lets the store and queue functions do it and replies in JSON. The list and the counters
 * start from the same source rows, so they agree on what is in the queue. Registration limits the
 * routes to admins and attorneys.
 */
#include "pipeline/queue_routes.hpp"

#include "auth/access.hpp"
#include "http/errors.hpp"
#include "http/json.hpp"
#include "http/params.hpp"
#include "pipeline/queue.hpp"
#include "pipeline/queue_store.hpp"

namespace merid::server::pipeline {

using http::Request;
using http::Response;
using http::Role;

namespace {

constexpr std::int64_t kWeekSeconds = 7 * 24 * 3600;

Response queue(app::Services& s, Request& req) {
    const auto limit = http::query_int(req, "limit", 100, 1, 1000);
    const auto stage = http::query_text(req, "status");
    auto conn = s.db->lease();
    auto items = queue_items(queue_sources(*conn, auth::case_scope(*req.principal)), stage);
    // The cut comes after the stage filter: with `limit` 10 and 40 matching items, the caller gets
    // 10 matches, not the matches among 10 rows. The comparison matters because `resize` would
    // otherwise pad a short list with blank items.
    if (static_cast<std::int64_t>(items.size()) > limit) items.resize(limit);
    return http::json_reply(200, items);
}

Response stats(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto scope = auth::case_scope(*req.principal);
    // No stage filter and no limit here, so the counters cover the whole visible queue even when
    // the list is cut.
    auto n = count_queue(queue_items(queue_sources(*conn, scope), std::nullopt));
    // These two are counted by their own queries, since a completed document or one waiting for
    // review need not be among the queue's sources.
    n.needs_review = count_needs_review(*conn, scope);
    n.completed_7d = count_completed_since(*conn, scope, store::iso_from_now(-kWeekSeconds));
    n.worker_available = s.config.job_workers > 0;
    return http::json_reply(200, n);
}

Response process_staged(app::Services& s, Request& req) {
    const auto text = http::query_text(req, "case_id");
    if (!text) http::fail(422, "`case_id` is required.");
    const auto case_id = http::parse_positive_id(*text);
    if (!case_id) http::fail(422, "`case_id` must be the id of a case.");
    auto conn = s.db->lease();
    // An unseen case gets a 404 rather than a 403, so the reply doesn't reveal that it exists.
    if (!auth::can_see_case(*conn, *req.principal, *case_id)) http::fail(404, "Case not found");
    // One transaction moves every staged document or none, so nothing is left half-moved.
    const auto processed = move_staged_on(*conn, *case_id);
    // `failed` is a constant 0: the move commits as a whole, and an error leaves through an
    // exception instead of this reply.
    return http::json_reply(200, boost::json::object{{"processed", processed}, {"failed", 0}});
}

}  // namespace

void register_queue_routes(http::Router& r, app::Services& s) {
    r.add(http::Method::Get, "/api/pipeline/queue",
          http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Visible),
          [&s](Request& req) { return queue(s, req); });
    r.add(http::Method::Get, "/api/pipeline/queue/stats",
          http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Visible),
          [&s](Request& req) { return stats(s, req); });
    r.add(http::Method::Post, "/api/pipeline/queue/process-staged",
          http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Case),
          [&s](Request& req) { return process_staged(s, req); });
}

}  // namespace merid::server::pipeline
