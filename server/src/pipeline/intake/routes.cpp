/*
 * Answers the HTTP requests that price a folder, start an intake run, report on it and decide
 * staged intakes. Small helpers pull single fields out of the JSON body and call http::fail on bad
 * input; the code after such a call relies on it not returning. Handlers then pass checked values
 * to the store, source and staging functions, unwrapping their results with http::take. Database
 * connections are leased per request, in short blocks where a folder is looked at in between. The
 * handlers keep no state of their own and share only the services object bound at registration.
 */
#include "pipeline/intake/routes.hpp"

#include "auth/access.hpp"
#include "http/errors.hpp"
#include "http/json.hpp"
#include "http/params.hpp"
#include "pipeline/intake/local_folder.hpp"
#include "pipeline/intake/manifest.hpp"
#include "pipeline/intake/source.hpp"
#include "pipeline/intake/staging.hpp"
#include "pipeline/intake/store.hpp"
#include "util/json_fields.hpp"

namespace merid::server::pipeline::intake {

namespace json = boost::json;
using http::Request;
using http::Response;
using http::Role;

namespace {

constexpr int kMaxNameLength = 200;

// An absent source means Google Drive. The result is one of the two known names, so later code can
// tell them apart with a single comparison.
std::string source_of(const json::object& body) {
    const auto source = http::optional_string(body, "source").value_or(std::string(kGoogleDrive));
    if (source != kGoogleDrive && source != kLocalFolder) {
        http::fail(422, "`source` must be google_drive or local_folder.");
    }
    return source;
}

std::string folder_of(const json::object& body) {
    auto ref = http::optional_string(body, "folder_ref").value_or("");
    const auto first = ref.find_first_not_of(" \t");
    // The test for npos comes first because substr would throw on it. For " A12 " the first kept
    // byte is 1 and the last is 3, giving length 3 and "A12"; a blank value becomes empty and is
    // refused below.
    ref = first == std::string::npos ? ""
                                     : ref.substr(first, ref.find_last_not_of(" \t") - first + 1);
    if (ref.empty()) http::fail(422, "`folder_ref` must name a folder.");
    if (ref.size() > 1024) http::fail(422, "`folder_ref` is too long.");
    return ref;
}

// The body's `case_id`: null or absent is none; a case the caller may not see is 404.
std::optional<std::int64_t> case_of(store::Connection& c, const http::Principal& who,
                                    const json::object& body) {
    const auto* v = body.if_contains("case_id");
    if (!v || v->is_null()) return std::nullopt;
    // Only a JSON integer passes: "7" as a string and 7.0 are both refused, as are zero and
    // negative numbers.
    if (!v->is_int64() || v->as_int64() <= 0)
        http::fail(422, "`case_id` must be a case id or null.");
    if (!auth::can_see_case(c, who, v->as_int64())) http::fail(404, "Case not found");
    return v->as_int64();
}

std::optional<double> margin_of(const json::object& body) {
    const auto* v = body.if_contains("margin_multiplier");
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_number()) http::fail(422, "`margin_multiplier` must be a number from 1 to 10.");
    const auto m = v->to_number<double>();
    // Stated as a negated range so that NaN, for which both comparisons are false, is refused as
    // well.
    if (!(m >= 1 && m <= 10)) http::fail(422, "`margin_multiplier` must be a number from 1 to 10.");
    return m;
}

std::unique_ptr<Source> source_or_fail(app::Services& s, const std::string& name) {
    return http::take(open_source(s.config, name));
}

// The provider that writes from documents when one has a key: the first configured.
std::optional<std::string> writing_provider(const app::Config& config) {
    for (const auto& [name, p] : config.providers) {
        if (p.env_key) return name;
    }
    return std::nullopt;
}

Response sources(app::Services& s, Request&) {
    json::array out;
    // This one value drives two fields: no reason means the source is enabled, and a reason is
    // shown to the caller beside the disabled entry.
    const auto drive_reason = drive_unavailable_reason(s.config);
    json::object drive{
        {"source", kGoogleDrive}, {"label", "Google Drive"}, {"enabled", !drive_reason}};
    util::put_nullable(drive, "reason", drive_reason);
    out.push_back(std::move(drive));
    const LocalFolderSource local(intake_root(s.config));
    json::array folders;
    for (const auto& f : local.top_folders()) folders.emplace_back(f);
    out.push_back(json::object{{"source", kLocalFolder},
                               {"label", "Server folder"},
                               {"enabled", true},
                               {"reason", nullptr},
                               {"folders", std::move(folders)}});
    return http::json_response(200, json::serialize(out));
}

Response manifest(app::Services& s, Request& req) {
    const auto body = http::parse_object_body(req.body);
    const auto source_name = source_of(body);
    const auto folder = folder_of(body);
    const auto margin = margin_of(body);
    std::optional<std::int64_t> case_id;
    {
        // The block ends the lease before the folder is listed, so a slow listing does not hold a
        // database connection. The case is still checked first, so a caller who may not see it
        // gets 404 before any listing is done.
        auto conn = s.db->lease();
        case_id = case_of(*conn, *req.principal, body);
    }
    auto source = source_or_fail(s, source_name);
    ManifestInputs in;
    in.files = http::take(source->list(folder));
    in.margin_multiplier = margin.value_or(s.config.intake.rates.default_margin_multiplier);
    // A setting of zero or less still counts as one worker.
    in.workers = std::max(1, s.config.job_workers);
    in.provider = writing_provider(s.config);
    {
        auto conn = s.db->lease();
        // Without a case the map stays empty, as there are no documents on file to compare names
        // with.
        if (case_id) in.names_on_file = live_names(*conn, *case_id);
        in.throughput = measured_throughput(*conn);
    }
    auto out = build_manifest(in, s.config.intake.rates);
    out["source"] = source_name;
    out["folder_ref"] = folder;
    return http::json_response(200, json::serialize(out));
}

// Everything that can be checked now is checked before start_run: field shapes, the caller's sight
// of the case, the choice between new and existing case, the name's length and the source. A
// request refused on any of these starts no run.
Response run(app::Services& s, Request& req) {
    const auto body = http::parse_object_body(req.body);
    const auto& who = *req.principal;
    NewRun r;
    r.source = source_of(body);
    r.folder_ref = folder_of(body);
    r.margin_multiplier = margin_of(body);
    r.started_by = who.user_id;
    r.firm_id = who.org_id;
    r.with_briefing = http::optional_bool(body, "with_briefing").value_or(false);
    r.model = http::optional_string(body, "model");
    if (auto name = http::optional_string(body, "claimant_name")) {
        const auto first = name->find_first_not_of(" \t");
        // A name of only spaces and tabs is treated as not given. Sent with a `case_id` it is
        // therefore ignored, and sent without one it leads to the 422 that asks for either field.
        if (first != std::string::npos) {
            r.claimant_name = name->substr(first, name->find_last_not_of(" \t") - first + 1);
        }
    }
    {
        auto conn = s.db->lease();
        r.case_id = case_of(*conn, who, body);
    }
    if (r.case_id && r.claimant_name) {
        http::fail(422, "Give either `claimant_name` for a new case or `case_id`, not both.");
    }
    if (!r.case_id && !r.claimant_name) {
        http::fail(422, "Give `claimant_name` for a new case or `case_id` of an existing one.");
    }
    // Measured in bytes after trimming, so a letter that takes two bytes in UTF-8 uses up two of
    // the 200.
    if (r.claimant_name && r.claimant_name->size() > kMaxNameLength) {
        http::fail(422, "`claimant_name` is too long.");
    }
    // The opened source is dropped at once; the call is made only so that a source that cannot be
    // opened is reported to the caller instead of failing later in the job.
    source_or_fail(s, r.source);
    if (r.source == kLocalFolder) {
        // A server folder is also resolved up front. A Drive folder is not looked up here, so a
        // wrong reference to one shows only as an error of the run, once its list step has tried
        // it.
        http::take(LocalFolderSource(intake_root(s.config)).resolve(r.folder_ref));
    }
    StartedRun started;
    {
        auto conn = s.db->lease();
        started = start_run(*conn, r);
    }
    json::object o{{"status", started.already_running ? "already_running" : "started"},
                   {"workflow_id", started.workflow_id},
                   {"case_id", started.case_id}};
    // The note is left out when a run was already going, because this request then started nothing
    // that its briefing flag could be recorded with.
    if (r.with_briefing && !started.already_running) {
        o["note"] = "A briefing was asked for: it is recorded with this run.";
    }
    return http::json_response(200, json::serialize(o));
}

Response run_status(app::Services& s, Request& req) {
    const auto it = req.params.find("workflow_id");
    const std::string id = it == req.params.end() ? "" : it->second;
    auto conn = s.db->lease();
    const auto run = find_run(*conn, id);
    // The run has to be loaded before access can be judged, since the check is made on its case.
    // The order of the two tests also keeps an absent run from being dereferenced.
    if (!run || !auth::can_see_case(*conn, *req.principal, run->case_id)) {
        http::fail(404, "Intake run not found");
    }
    json::object counts;
    for (const auto& [state, n] : run->counts) counts[state] = n;
    json::object o{{"workflow_id", run->workflow_id},
                   {"status", run->status},
                   {"source", run->source},
                   {"folder_ref", run->folder_ref},
                   {"case_id", run->case_id},
                   {"created_case", run->created_case},
                   {"with_briefing", run->with_briefing},
                   {"counts", std::move(counts)},
                   {"documents_processing", run->documents_processing},
                   {"created_at", run->created_at}};
    util::put_nullable(o, "claimant_name", run->claimant_name);
    util::put_nullable(o, "error", run->error);
    util::put_nullable(o, "finished_at", run->finished_at);
    return http::json_response(200, json::serialize(o));
}

std::int64_t intake_id(const Request& req) {
    return http::path_id(req, "intake_id", "Staged intake not found");
}

Response staging(app::Services& s, Request& req) {
    // With an upper bound of 1000 the later cast to int loses nothing.
    const auto limit = http::query_int(req, "limit", 200, 1, 1000);
    return http::json_response(
        200, json::serialize(list_holds(s, *req.principal, static_cast<int>(limit))));
}

Response approve(app::Services& s, Request& req) {
    return http::json_reply(200, http::take(approve_hold(s, *req.principal, intake_id(req))));
}

Response reject(app::Services& s, Request& req) {
    return http::json_reply(200, http::take(reject_hold(s, *req.principal, intake_id(req))));
}

Response reassign(app::Services& s, Request& req) {
    const auto body = http::parse_object_body(req.body);
    const auto* v = body.if_contains("case_id");
    // Unlike in the manifest and run bodies, the case is required here, so null is refused too.
    // The body is checked before the path id is read, so a bad body gives 422 even when the id is
    // also wrong.
    if (!v || !v->is_int64() || v->as_int64() <= 0) http::fail(422, "`case_id` must be a case id.");
    return http::json_reply(
        200, http::take(reassign_hold(s, *req.principal, intake_id(req), v->as_int64())));
}

}  // namespace

// The handlers hold the services by reference, so that object must outlive the router.
void register_intake_routes(http::Router& r, app::Services& s) {
    const std::initializer_list<Role> work = {Role::Admin, Role::Attorney};
    r.add(http::Method::Get, "/api/pipeline/intake/sources",
          http::Access::only(work, http::Scope::Caller),
          [&s](Request& req) { return sources(s, req); });
    r.add(http::Method::Post, "/api/pipeline/intake/manifest",
          http::Access::only(work, http::Scope::Case),
          [&s](Request& req) { return manifest(s, req); });
    r.add(http::Method::Post, "/api/pipeline/intake/run",
          http::Access::only(work, http::Scope::Case), [&s](Request& req) { return run(s, req); });
    // A run and a hold are reached through their case: one of a case the caller may not see
    // is not found, as for one that does not exist.
    r.add(http::Method::Get, "/api/pipeline/intake/run/{workflow_id}",
          http::Access::only(work, http::Scope::Visible),
          [&s](Request& req) { return run_status(s, req); });
    r.add(http::Method::Get, "/api/pipeline/staging",
          http::Access::only(work, http::Scope::Visible),
          [&s](Request& req) { return staging(s, req); });
    r.add(http::Method::Post, "/api/pipeline/staging/{intake_id}/approve",
          http::Access::only(work, http::Scope::Visible),
          [&s](Request& req) { return approve(s, req); });
    r.add(http::Method::Post, "/api/pipeline/staging/{intake_id}/reject",
          http::Access::only(work, http::Scope::Visible),
          [&s](Request& req) { return reject(s, req); });
    r.add(http::Method::Post, "/api/pipeline/staging/{intake_id}/reassign",
          http::Access::only(work, http::Scope::Visible),
          [&s](Request& req) { return reassign(s, req); });
}

}  // namespace merid::server::pipeline::intake
