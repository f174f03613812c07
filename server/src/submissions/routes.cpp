/*
 * Turns HTTP requests on case submissions into calls of the submission services and their results
 * into JSON replies. The client handlers first resolve the caller's firm, then list, create, fill
 * or submit its submissions; the operator handlers list those of all firms and approve or reject
 * one by id. Handlers keep no state of their own: they work from the request and the shared
 * services, and http::take unwraps results, so no handler branches on a failed one itself. A
 * submission passes through create, one or more file uploads, submit and then a single decision.
 */
#include "submissions/routes.hpp"

#include "http/errors.hpp"
#include "http/json.hpp"
#include "http/params.hpp"
#include "pipeline/upload_form.hpp"
#include "submissions/client.hpp"
#include "submissions/manifest.hpp"
#include "submissions/review.hpp"
#include "submissions/store.hpp"

namespace merid::server::submissions {

namespace json = boost::json;
using http::Request;
using http::Response;
using http::Role;

namespace {

// The largest submission upload body: the file and room for the form around it.
constexpr std::uint64_t kMaxSubmissionBodyBytes =
    static_cast<std::uint64_t>(kMaxSubmissionFileBytes) + 1024 * 1024;

json::object listed(std::vector<Submission> subs) {
    json::array a;
    for (const auto& s : subs) a.push_back(json::value_from(s));
    return json::object{{"submissions", std::move(a)}};
}

Response list_own(app::Services& s, Request& req) {
    // The firm comes from the signed-in principal, never from the request, so a caller cannot ask
    // for another firm's list.
    const auto firm = http::take(caller_firm(*req.principal));
    auto conn = s.db->lease();
    return http::json_reply(200, listed(list_submissions(*conn, firm)));
}

Response create(app::Services& s, Request& req) {
    // The firm itself is not needed here; the call stays for the error it can raise before the
    // body is parsed.
    http::take(caller_firm(*req.principal));
    const auto body = http::parse_object_body(req.body);
    return http::json_reply(201, http::take(create_draft(s, *req.principal, body)));
}

Response upload_file(app::Services& s, Request& req) {
    http::take(caller_firm(*req.principal));
    const auto id = http::path_id(req, "submission_id", kNotFound);
    {
        // Refused before the file's bytes are taken.
        auto conn = s.db->lease();
        const auto sub = http::take(firm_submission(*conn, *req.principal, id));
        if (sub.status != "draft") http::fail(409, "Only a draft submission takes files.");
    }
    // The lease ended with the block above, so a slow upload does not hold that connection. The
    // submission may leave draft in the meantime, which is why record_entry_bytes tests the status
    // again as it writes.
    auto form = pipeline::read_upload_form(
        req, s.documents->incoming_dir(), [](const std::string&) {},
        pipeline::FileLimit{kMaxSubmissionFileBytes, "File is too large. Maximum size is 200 MB."});
    return http::json_reply(200, http::take(store_entry(s, id, form)));
}

Response submit(app::Services& s, Request& req) {
    http::take(caller_firm(*req.principal));
    const auto id = http::path_id(req, "submission_id", kNotFound);
    return http::json_reply(200, http::take(submit_draft(s, *req.principal, id)));
}

Response list_all(app::Services& s, Request&) {
    auto conn = s.db->lease();
    return http::json_reply(200, listed(list_submissions(*conn, std::nullopt)));
}

Response approve_one(app::Services& s, Request& req) {
    const auto id = http::path_id(req, "submission_id", kNotFound);
    const auto body = http::parse_object_body(req.body);
    std::optional<std::int64_t> case_id;
    // An absent `case_id` and a null one both ask for a new case. Values such as 0, -3, "7" and
    // 7.0 are refused here; whether the firm sees case 7 is left to approve.
    if (const auto* v = body.if_contains("case_id"); v && !v->is_null()) {
        if (!v->is_int64() || v->as_int64() <= 0) {
            http::fail(422, "`case_id` must be the id of a case, or null for a new case.");
        }
        case_id = v->as_int64();
    }
    return http::json_reply(200, http::take(approve(s, id, case_id, req.principal->user_id)));
}

Response reject_one(app::Services& s, Request& req) {
    const auto id = http::path_id(req, "submission_id", kNotFound);
    const auto body = http::parse_object_body(req.body);
    const auto* v = body.if_contains("reason");
    // Only the type is tested here; trimming and the length limit belong to reject.
    if (!v || !v->is_string()) http::fail(422, "`reason` must be text.");
    return http::json_reply(200, http::take(reject(s, id, std::string(v->as_string()))));
}

}  // namespace

// The handlers capture `s` by reference, so the services must outlive the router.
void register_submission_routes(http::Router& r, app::Services& s) {
    const auto members = http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Submission);
    r.add(http::Method::Get, "/api/submissions", members,
          [&s](Request& req) { return list_own(s, req); });
    r.add(http::Method::Post, "/api/submissions", members,
          [&s](Request& req) { return create(s, req); });
    // Streamed, so that upload_file can refuse a submission that is not a draft before it reads
    // the form.
    r.add_streamed(http::Method::Post, "/api/submissions/{submission_id}/files", members,
                   kMaxSubmissionBodyBytes, [&s](Request& req) { return upload_file(s, req); });
    r.add(http::Method::Post, "/api/submissions/{submission_id}/submit", members,
          [&s](Request& req) { return submit(s, req); });

    const auto operators = http::Access::only({Role::Admin}, http::Scope::Operator);
    r.add(http::Method::Get, "/api/admin/submissions", operators,
          [&s](Request& req) { return list_all(s, req); });
    r.add(http::Method::Post, "/api/admin/submissions/{submission_id}/approve", operators,
          [&s](Request& req) { return approve_one(s, req); });
    r.add(http::Method::Post, "/api/admin/submissions/{submission_id}/reject", operators,
          [&s](Request& req) { return reject_one(s, req); });
}

}  // namespace merid::server::submissions
