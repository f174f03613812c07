/*
 * Takes document uploads into a case and serves the processing record of a document. An upload is
 * read as a stream: its case is checked as soon as the id arrives, the other fields once the whole
 * form is in, and the case again just before file_upload gets the request and the form. A failed
 * check leaves through http::fail, so the lines after it rely on it having passed. The trace
 * handler likewise settles whether the caller may see the document before it reads the record.
 */
#include "pipeline/upload_routes.hpp"

#include <array>

#include "auth/access.hpp"
#include "documents/visible.hpp"
#include "http/errors.hpp"
#include "http/json.hpp"
#include "http/params.hpp"
#include "pipeline/trace.hpp"
#include "pipeline/upload.hpp"
#include "pipeline/upload_form.hpp"
#include "pipeline/upload_store.hpp"

namespace merid::server::pipeline {

using http::Request;
using http::Response;
using http::Role;

namespace {

// Matched exactly, so "nyscef" is refused. The 422 text in upload_request repeats these names and
// has to change with them.
constexpr std::array<std::string_view, 4> kSources = {"Manual_Upload", "NYSCEF", "L_Drive",
                                                      "Google_Drive"};

// An absent field and an empty one both give "", which upload_request treats as not given.
std::string field(const UploadForm& form, const std::string& name) {
    const auto it = form.fields.find(name);
    return it == form.fields.end() ? std::string() : it->second;
}

UploadRequest upload_request(const UploadForm& form, std::int64_t case_id, std::int64_t user_id) {
    UploadRequest r;
    r.case_id = case_id;
    r.uploaded_by = user_id;
    if (const auto source = field(form, "source"); !source.empty()) {
        if (std::find(kSources.begin(), kSources.end(), source) == kSources.end()) {
            http::fail(422,
                       "`source` must be one of Manual_Upload, NYSCEF, L_Drive, Google_Drive.");
        }
        r.source = source;
    }
    if (const auto mode = field(form, "mode"); mode == "stage") {
        r.mode = UploadMode::Stage;
    } else if (mode == "process") {
        r.mode = UploadMode::Process;
    } else if (!mode.empty()) {
        http::fail(422, "`mode` must be process or stage.");
    }
    if (const auto overwrite = field(form, "allow_overwrite"); overwrite == "true") {
        r.allow_overwrite = true;
    } else if (!overwrite.empty() && overwrite != "false") {
        http::fail(422, "`allow_overwrite` must be true or false.");
    }
    return r;
}

// The upload's case: a case id the caller may see, else 404 as for a case that does not exist.
std::int64_t visible_form_case(app::Services& s, const http::Principal& who,
                               const std::string& text) {
    const auto id = http::parse_positive_id(text);
    if (!id) http::fail(422, "`case_id` must be the id of a case.");
    // This connection goes out of scope on return, so it is not held while the rest of the form
    // comes in.
    auto conn = s.db->lease();
    if (!auth::can_see_case(*conn, who, *id)) http::fail(404, "Case not found");
    return *id;
}

Response upload(app::Services& s, Request& req) {
    const auto& who = *req.principal;
    std::optional<std::int64_t> case_id;
    // The callback sets `case_id` from inside the read. When the form sends `case_id` after the
    // file, the check comes only after the file's bytes.
    auto form = read_upload_form(req, s.documents->incoming_dir(), [&](const std::string& text) {
        case_id = visible_form_case(s, who, text);
    });
    // Still empty when the form had no `case_id` field, because the callback then never ran.
    if (!case_id) http::fail(422, "`case_id` is required.");
    const auto request = upload_request(form, *case_id, who.user_id);
    auto conn = s.db->lease();
    // The case may have been withdrawn from the caller while the file arrived.
    if (!auth::can_see_case(*conn, who, *case_id)) http::fail(404, "Case not found");
    return http::json_reply(200, http::take(file_upload(*conn, *s.documents, request, form)));
}

Response trace(app::Services& s, Request& req) {
    const auto id = http::path_id(req, "document_id", "Document not found");
    auto conn = s.db->lease();
    http::take(documents::visible_document(*conn, *req.principal, id));
    const auto row = trace_row(*conn, id);
    if (!row) http::fail(404, "Document not found");
    return http::json_reply(200, trace_of(*row));
}

}  // namespace

void register_upload_routes(http::Router& r, app::Services& s) {
    // The body limit is 104,857,600 + 1,048,576 = 105,906,176 bytes. Both handlers hold `s` by
    // reference, so the services must outlive the routes.
    r.add_streamed(http::Method::Post, "/api/pipeline/upload",
                   http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Case),
                   kMaxUploadBodyBytes, [&s](Request& req) { return upload(s, req); });
    r.add(http::Method::Get, "/api/pipeline/trace/{document_id}",
          http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Document),
          [&s](Request& req) { return trace(s, req); });
}

}  // namespace merid::server::pipeline
