/*
 * Handles the HTTP side of an exhibit export: a checked request becomes a queued job, a status
 * request turns the job's row into JSON, and a link request streams the finished file. The job id
 * returned by the first handler is what the second looks up, and the second hands out the URLs
 * whose tokens the third accepts. The handlers keep no state of their own between requests; what
 * they share lives in the database. Both reading handlers call expire_due before find_export, so
 * an expiry recorded by that call already shows in the row they answer from.
 */
#include "exhibits/routes.hpp"

#include <boost/json.hpp>
#include <fstream>
#include <memory>
#include <set>

#include "auth/access.hpp"
#include "exhibits/store.hpp"
#include "http/byte_range.hpp"
#include "http/errors.hpp"
#include "http/json.hpp"
#include "http/params.hpp"
#include "messages/store.hpp"
#include "util/crypto.hpp"

namespace merid::server::exhibits {

namespace json = boost::json;
using http::Request;
using http::Response;
using http::Role;

namespace {

// The limit is also written out in the message read_ids sends, so change both together.
constexpr std::size_t kMaxExhibits = 500;
constexpr std::string_view kExportNotFound = "Export not found";

// Ids come back in the order the client sent them; the set only detects repeats, so [7, 3] stays
// [7, 3] and [7, 3, 7] fails with 422. The checks rely on http::fail not returning, since the next
// lines use the values just tested.
std::vector<std::int64_t> read_ids(const json::object& body) {
    const auto* ids = body.if_contains("document_ids");
    if (!ids || !ids->is_array()) http::fail(422, "document_ids must be a list of document ids.");
    const auto& a = ids->as_array();
    if (a.empty()) http::fail(422, "document_ids must name at least one document.");
    if (a.size() > kMaxExhibits) http::fail(422, "An export holds at most 500 documents.");
    std::vector<std::int64_t> out;
    std::set<std::int64_t> seen;
    for (const auto& v : a) {
        // Boost.JSON stores 5.0 as a double and a whole number beyond the signed 64-bit range as
        // unsigned or double, so is_int64 rejects those as well as strings.
        if (!v.is_int64() || v.as_int64() <= 0) {
            http::fail(422, "document_ids must hold positive whole numbers.");
        }
        if (!seen.insert(v.as_int64()).second) {
            http::fail(422, "document_ids must not name a document twice.");
        }
        out.push_back(v.as_int64());
    }
    return out;
}

Response start_export(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    // Settles which case the caller may see before the body is parsed, and gives the id the job is
    // filed under.
    const auto case_id = auth::visible_case_id(*conn, req);
    const auto body = http::parse_object_body(req.body);
    const auto ids = read_ids(body);
    const auto* format = body.if_contains("format");
    if (!format || !format->is_string() ||
        (format->as_string() != "binder" && format->as_string() != "zip")) {
        http::fail(422, "format must be \"binder\" or \"zip\".");
    }
    json::object payload;
    json::array list;
    for (const auto id : ids) list.push_back(id);
    payload["document_ids"] = std::move(list);
    const std::string fmt(format->as_string());
    const auto job_id =
        queue_export(*conn, case_id, fmt, req.principal->user_id, json::serialize(payload));
    json::object out;
    out["job_id"] = job_id;
    out["status"] = "queued";
    out["format"] = fmt;
    // 202 because the export has only been queued; the client follows it with the job id.
    return http::json_reply(202, out);
}

Response export_status(app::Services& s, const Clock& clock, Request& req) {
    auto conn = s.db->lease();
    const auto case_id = auth::visible_case_id(*conn, req);
    const auto job_id = http::path_id(req, "job_id", kExportNotFound);
    expire_due(*conn, s, clock());
    const auto row = find_export(*conn, job_id);
    // An export of another case gets the same 404 as an unknown id, so the answer does not reveal
    // that the job exists.
    if (!row || row->case_id != case_id) http::fail(404, std::string(kExportNotFound));
    json::object out;
    out["job_id"] = row->job_id;
    out["format"] = row->format;
    out["error"] = nullptr;
    if (row->progress && row->job_state == "running") {
        out["progress_message"] = *row->progress;
    } else {
        out["progress_message"] = nullptr;
    }
    if (row->job_state == "queued") {
        out["status"] = "queued";
    } else if (row->job_state == "running") {
        out["status"] = "working";
    } else if (row->job_state == "complete" && row->expired) {
        out["status"] = "expired";
    } else if (row->job_state == "complete") {
        out["status"] = "completed";
        if (row->result) {
            boost::system::error_code ec;
            auto result = json::parse(*row->result, ec);
            if (!ec && result.is_object()) {
                // Keys from the stored result replace those already set above, while the links and
                // expiry set below replace keys from the result. Text that does not parse to an
                // object adds nothing, and the status stays completed.
                for (const auto& [k, v] : result.as_object()) out[k] = v;
            }
        }
        if (row->link_nonce) {
            // The tokens are computed again from the job id and nonce, because the export row
            // keeps only their hashes.
            const auto tokens = link_tokens(s, row->job_id, *row->link_nonce);
            out["download_url"] = link_url(s, tokens.download);
            out["share_url"] = link_url(s, tokens.share);
        }
        // Takes in any state not matched above, such as failed or cancelled.
        if (row->expires_at) out["expires_at"] = *row->expires_at;
    } else {
        out["status"] = "failed";
        out["error"] = row->error.value_or("The export failed.");
    }
    return http::json_reply(200, out);
}

Response open_link(app::Services& s, const Clock& clock, Request& req) {
    const auto& token = req.param("token");
    auto conn = s.db->lease();
    // Lengths outside 40 to 64 are turned away before hashing and querying, with the same answer
    // as an unknown token.
    if (token.size() < 40 || token.size() > 64) http::fail(404, "Link not found");
    const auto hit = find_link(*conn, util::sha256_hex(token));
    if (!hit) http::fail(404, "Link not found");
    expire_due(*conn, s, clock());
    const auto row = find_export(*conn, hit->job_id);
    // An expired export still has its token hashes, so an old link gets this 410 and not the 404
    // above.
    if (!row || row->expired || !row->file_name) {
        http::fail(410, "This export's links expired. Run a new export to get fresh links.");
    }
    auto file = std::make_shared<std::ifstream>(exports_dir(s) / *row->file_name, std::ios::binary);
    if (!*file) http::fail(410, "This export's file is no longer available.");
    const bool binder = row->format == "binder";
    messages::record_event(
        *conn, row->case_id, "exhibit_export_opened", std::to_string(row->job_id),
        hit->share ? "Exhibit export share link opened" : "Exhibit export downloaded");
    Response res;
    res.status = 200;
    res.set_header("Content-Type", binder ? "application/pdf" : "application/zip");
    const std::string name =
        "TAR-" + std::to_string(row->case_id) + " exhibits" + (binder ? ".pdf" : ".zip");
    res.set_header("Content-Disposition",
                   http::content_disposition(binder && hit->share ? "inline" : "attachment", name));
    res.set_header("Cache-Control", "no-store");
    res.set_header("Referrer-Policy", "no-referrer");
    // The shared pointer keeps the file open after the handler returns, until the stream function
    // is gone. A 100000-byte file goes out as 65536 and then 34464 bytes: the short read sets the
    // stream's failure state, but gcount still reports the bytes to send. A false return from the
    // sink ends the copying early.
    res.stream = [file](http::BodySink& sink) {
        std::string buf(64 * 1024, '\0');
        while (*file) {
            file->read(buf.data(), static_cast<std::streamsize>(buf.size()));
            const auto got = file->gcount();
            if (got <= 0) break;
            if (!sink.write(buf.substr(0, static_cast<std::size_t>(got)))) return;
        }
    };
    return res;
}

}  // namespace

// The handlers hold the services by reference, so these must outlive the router; the clock is
// copied because the parameter ends with this call.
void register_exhibit_routes(http::Router& r, app::Services& s, Clock clock) {
    const auto writers = http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Case);
    r.add(http::Method::Post, "/api/cases/{case_id}/exhibits/export", writers,
          [&s](Request& req) { return start_export(s, req); });
    r.add(http::Method::Get, "/api/cases/{case_id}/exhibits/export/{job_id}", writers,
          [&s, clock](Request& req) { return export_status(s, clock, req); });
    // Opened by a system browser or whoever holds the link: the token is the permission.
    r.add(http::Method::Get, "/api/exhibits/links/{token}", http::Access::public_route(),
          [&s, clock](Request& req) { return open_link(s, clock, req); });
}

}  // namespace merid::server::exhibits
