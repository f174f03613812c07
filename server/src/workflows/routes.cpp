/*
 * Answers the workflow requests by checking the input and the caller's view of the case, then
 * leaving state changes to the store functions. No drafting happens here: start and retry queue a
 * job in the database and wake the workers, which move the run on. A malformed run id, an unknown
 * run and a run on a hidden case get the same 404, so a caller cannot tell them apart.
 */
#include "workflows/routes.hpp"

#include <boost/json.hpp>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "auth/access.hpp"
#include "http/byte_range.hpp"
#include "http/errors.hpp"
#include "http/json.hpp"
#include "http/params.hpp"
#include "workflows/catalogue.hpp"
#include "workflows/store.hpp"

namespace merid::server::workflows {

namespace json = boost::json;
using http::Request;
using http::Response;
using http::Role;

namespace {

constexpr const char* kRunNotFound = "Run not found";
constexpr const char* kCaseNotFound = "Case not found";
// Bounds how long a retry request may wait for its run to settle.
constexpr auto kRetryWait = std::chrono::seconds(15);

// The hook may be unset; the job row is committed before this is called, so it stays queued either
// way.
void wake(app::Services& s) {
    if (s.wake_workers) s.wake_workers();
}

// The run of the path's `{run_id}` when the caller may see its case; otherwise 404, as for a
// run that does not exist.
Run visible_run(store::Connection& c, const Request& req) {
    const auto& id = req.param("run_id");
    // Run ids are made by util::uuid_v4, so an id of another form cannot match and needs no query.
    if (!http::is_uuid_v4(id)) http::fail(404, kRunNotFound);
    auto run = find_run(c, id);
    if (!run || !auth::can_see_case(c, *req.principal, run->case_id)) {
        http::fail(404, kRunNotFound);
    }
    return std::move(*run);
}

Response list_templates() {
    return http::json_reply(200, json::value_from(catalogue()));
}

// Answers 202 when a run was queued and 200 when an active run of the same template on the case is
// returned instead.
Response start(app::Services& s, Request& req) {
    const auto body = http::parse_object_body(req.body);
    const auto* inputs = body.if_contains("inputs");
    // The kind is tested first because as_object() throws on any other kind of value.
    if (!inputs || !inputs->is_object()) http::fail(422, "inputs must be an object.");
    const auto* case_value = inputs->as_object().if_contains("case_id");
    // Accepts 12 but not 12.0 or "12", which parse as a double and a string; a number too large
    // for int64 is refused as well.
    if (!case_value || !case_value->is_int64() || case_value->as_int64() <= 0) {
        http::fail(422, "inputs.case_id must be a positive whole number.");
    }
    const auto case_id = case_value->as_int64();
    auto conn = s.db->lease();
    // Comes before the template lookup, so a case the caller cannot see answers the same for a
    // real or an unknown template.
    if (!auth::can_see_case(*conn, *req.principal, case_id)) http::fail(404, kCaseNotFound);
    const auto* tpl = find_template(req.param("template_id"));
    if (!tpl) http::fail(404, "Workflow template not found");
    auto name = user_name(*conn, req.principal->user_id);
    if (name.empty()) name = req.principal->email;
    // The caller is passed twice: as the run's creator and as the user whose model provider may
    // draft.
    const auto started =
        start_run(*conn, tpl->id, case_id, name, req.principal->user_id, req.principal->user_id);
    if (started.created) wake(s);
    auto out = json::value_from(started.run).as_object();
    // Tells the caller that this is an earlier run, which another user may have started.
    out["already_running"] = !started.created;
    return http::json_reply(started.created ? 202 : 200, out);
}

Response list_runs(app::Services& s, Request& req) {
    const auto text = http::query_text(req, "case_id");
    if (!text) http::fail(422, "case_id is required.");
    const auto case_id = http::parse_positive_id(*text);
    if (!case_id) http::fail(422, "case_id must be a positive whole number.");
    auto conn = s.db->lease();
    if (!auth::can_see_case(*conn, *req.principal, *case_id)) http::fail(404, kCaseNotFound);
    return http::json_reply(200, json::value_from(runs_of_case(*conn, *case_id)));
}

Response status(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto& id = req.param("run_id");
    if (!http::is_uuid_v4(id)) http::fail(404, kRunNotFound);
    // Same checks as visible_run, but on the narrower query, which does not load `work_json` or
    // `output`; status_json needs neither.
    const auto run = find_run_state(*conn, id);
    if (!run || !auth::can_see_case(*conn, *req.principal, run->case_id)) {
        http::fail(404, kRunNotFound);
    }
    return http::json_reply(200, status_json(*run));
}

Response retry(app::Services& s, Request& req) {
    std::string run_id;
    {
        auto conn = s.db->lease();
        // This lease ends with the block, so the request holds no connection while it waits.
        run_id = visible_run(*conn, req).run_id;
        http::take(requeue_failed(*conn, run_id));
    }
    wake(s);
    // Answers once the run settles, or with its state when it takes longer.
    const auto until = std::chrono::steady_clock::now() + kRetryWait;
    std::optional<Run> run;
    for (;;) {
        {
            // Each round leases afresh and gives the connection back before sleeping, leaving it
            // free for others.
            auto conn = s.db->lease();
            run = find_run(*conn, run_id);
        }
        // A run removed during the wait also ends the loop and becomes a 404 below; one that fails
        // again is returned with its error in a 200.
        if (!run || run->status == "complete" || run->status == "failed") break;
        // Tested after the read, so `run` holds a state even when the deadline has passed.
        if (std::chrono::steady_clock::now() >= until) break;
        // At this pace a full wait makes at most about 150 reads.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!run) http::fail(404, kRunNotFound);
    return http::json_reply(200, json::value_from(*run));
}

Response download(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto run = visible_run(*conn, req);
    if (run.status != "complete" || !run.docx_sha256) {
        http::fail(409, "Only a complete run has a document to download.");
    }
    auto bytes = s.documents->read(*run.docx_sha256);
    // The run exists but its stored bytes do not, hence 410 and not 404.
    if (!bytes) http::fail(410, "This run's document is no longer available.");
    Response res;
    res.status = 200;
    res.set_header("Content-Type",
                   "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    res.set_header("Content-Disposition",
                   http::content_disposition("attachment", run.file_name.value_or("Draft.docx")));
    // Keeps browsers and proxies from storing a copy of the case document.
    res.set_header("Cache-Control", "no-store");
    res.body = std::move(*bytes);
    return res;
}

Response remove(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto run = visible_run(*conn, req);
    // The row goes before the file: an interruption between the two leaves an unused file, not a
    // run that points at nothing. A hash comes back only when no other row uses it.
    const auto orphan = http::take(delete_run(*conn, run.run_id));
    if (orphan) {
        std::error_code ec;
        // The error_code overload does not throw on a filesystem error, so the removal still
        // answers 204 once the row is gone.
        std::filesystem::remove(s.documents->path_of(*orphan), ec);
    }
    return http::empty_response(204);
}

}  // namespace

// The handlers capture `s` by reference, so the services must outlive the router. Routes with
// `{run_id}` use the Run scope, while starting and listing use the Case scope.
void register_workflow_routes(http::Router& r, app::Services& s) {
    const auto readers =
        http::Access::only({Role::Admin, Role::Attorney, Role::Viewer}, http::Scope::Case);
    const auto writers = http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Case);
    const auto run_readers =
        http::Access::only({Role::Admin, Role::Attorney, Role::Viewer}, http::Scope::Run);
    const auto run_writers = http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Run);
    r.add(http::Method::Get, "/api/workflows/templates",
          http::Access::only({Role::Admin, Role::Attorney, Role::Viewer}, http::Scope::Visible),
          [](Request&) { return list_templates(); });
    r.add(http::Method::Post, "/api/workflows/templates/{template_id}/run", writers,
          [&s](Request& req) { return start(s, req); });
    r.add(http::Method::Get, "/api/workflows/runs", readers,
          [&s](Request& req) { return list_runs(s, req); });
    r.add(http::Method::Get, "/api/workflows/runs/{run_id}/status", run_writers,
          [&s](Request& req) { return status(s, req); });
    r.add(http::Method::Post, "/api/workflows/runs/{run_id}/retry", run_writers,
          [&s](Request& req) { return retry(s, req); });
    r.add(http::Method::Get, "/api/workflows/runs/{run_id}/download", run_readers,
          [&s](Request& req) { return download(s, req); });
    r.add(http::Method::Delete, "/api/workflows/runs/{run_id}", run_writers,
          [&s](Request& req) { return remove(s, req); });
}

}  // namespace merid::server::workflows
