/*
 * Serves three document routes: a JSON link to the content, the bytes themselves, and a manual
 * correction of the document type. Every handler leases a connection and goes through
 * visible_document, which checks access to the case before anything about the document is used.
 * The content handler then leaves the store and works from the file on disk, answering with a
 * part, a buffered body or a stream. The correction updates the row, queues a document.process job
 * if none is pending and records an event, all in one transaction.
 */
#include "pipeline/document_routes.hpp"

#include <boost/json.hpp>
#include <fstream>

#include "auth/access.hpp"
#include "http/byte_range.hpp"
#include "http/json.hpp"
#include "http/params.hpp"
#include "messages/store.hpp"
#include "pipeline/taxonomy.hpp"

namespace merid::server::pipeline {

namespace json = boost::json;
using http::Request;
using http::Response;
using http::Role;

namespace {

// Shared by both failures in visible_document; a different wording for one of them would tell a
// hidden document from a missing one.
constexpr std::string_view kNotFound = "Document not found";
// Whole bodies above this size are streamed rather than held in memory.
constexpr std::int64_t kBufferedLimit = 8 * 1024 * 1024;
// A streamed response holds one chunk of this size at a time, so a file one byte over the 8 MiB
// limit goes out in 33 writes, the last of a single byte.
constexpr std::size_t kStreamChunk = 256 * 1024;

struct DocumentRef {
    std::int64_t id = 0;
    std::int64_t case_id = 0;
    std::string filename;
    std::string content_type;
    std::string sha256;
};

// The document when the caller may see its case; otherwise 404, so another firm's documents
// are indistinguishable from missing ones.
DocumentRef visible_document(store::Connection& c, const Request& req) {
    const auto id = http::path_id(req, "document_id", kNotFound);
    DocumentRef d;
    {
        // The enclosing block ends this statement before can_see_case is given the same
        // connection.
        auto st = c.prepare(
            "SELECT id, case_id, filename, content_type, sha256 FROM documents WHERE id = ?");
        st.bind(1, id);
        if (!st.step()) http::fail(404, std::string(kNotFound));
        // Filled by position: the SELECT's column order must stay equal to the field order of
        // DocumentRef.
        d = {st.get_int(0), st.get_int(1), st.get_text(2), st.get_text(3), st.get_text(4)};
    }
    if (!auth::can_see_case(c, *req.principal, d.case_id)) http::fail(404, std::string(kNotFound));
    return d;
}

// The url must keep matching the content route registered at the end. It grants nothing by itself,
// since fetching it runs visible_document again.
Response link(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto d = visible_document(*conn, req);
    json::object o;
    o["url"] = "/api/pipeline/document/" + std::to_string(d.id) + "/content";
    o["content_type"] = d.content_type;
    o["filename"] = d.filename;
    return http::json_response(200, json::serialize(o));
}

// Returns exactly `count` bytes starting at `first`, all in memory, or throws. The caller must
// have fitted the span to the file's size; a count of 0 gives an empty string.
std::string read_span(const std::filesystem::path& file, std::int64_t first, std::int64_t count) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("stored file unreadable: " + file.string());
    in.seekg(first);
    std::string out(static_cast<std::size_t>(count), '\0');
    in.read(out.data(), count);
    // The buffer starts out as zero bytes, so without this check a file cut short after it was
    // measured would be sent padded with zeros.
    if (in.gcount() != count) throw std::runtime_error("stored file shorter than recorded");
    return out;
}

Response content(app::Services& s, Request& req) {
    DocumentRef d;
    {
        // The lease ends with this block, so no connection is held while the file is read. That is
        // why `d` is declared outside it.
        auto conn = s.db->lease();
        d = visible_document(*conn, req);
    }
    const auto file = s.documents->path_of(d.sha256);
    std::error_code ec;
    // The error_code overload reports a missing file through `ec` instead of throwing. On failure
    // the returned size is meaningless (it becomes -1 here), so `ec` has to be checked before
    // `size` is used.
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(file, ec));
    if (ec) http::fail(404, "The stored file of this document is missing.");

    Response res;
    res.set_header("Content-Type", d.content_type);
    res.set_header("Content-Disposition", http::content_disposition("inline", d.filename));
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Cache-Control", "private, no-store");
    res.set_header("Accept-Ranges", "bytes");
    // The double quotes are part of the ETag syntax. The file is looked up by this same hash, so
    // the tag names the stored bytes rather than the document row.
    res.set_header("ETag", "\"" + d.sha256 + "\"");

    const auto range = http::parse_range(req.header("range"), size);
    if (range.kind == http::RangeRequest::Kind::Unsatisfiable) {
        auto err = http::error_response(416, "The requested range is outside the document.");
        err.set_header("Content-Range", "bytes */" + std::to_string(size));
        return err;
    }
    if (range.kind == http::RangeRequest::Kind::Part) {
        res.status = 206;
        res.set_header("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                            std::to_string(range.last) + "/" +
                                            std::to_string(size));
        // Both ends of a range are inclusive, hence the + 1: first 0 and last 499 of a 1000-byte
        // file read 500 bytes under "bytes 0-499/1000".
        res.body = read_span(file, range.first, range.last - range.first + 1);
        return res;
    }
    if (size <= kBufferedLimit) {
        res.body = read_span(file, 0, size);
        return res;
    }
    // The path is captured by value because the callback outlives this function's locals. It opens
    // the file itself when the body is written.
    res.stream = [file](http::BodySink& sink) {
        std::ifstream in(file, std::ios::binary);
        std::string chunk(kStreamChunk, '\0');
        while (in) {
            in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            // The last read usually comes up short and puts the stream in a failed state, yet
            // gcount still holds the bytes it got. They are written first, and only then does the
            // loop condition end the loop.
            const auto got = in.gcount();
            if (got <= 0) break;
            if (!sink.write(chunk.substr(0, static_cast<std::size_t>(got)))) return;
        }
    };
    return res;
}

// Sets the type chosen by a person and has the document processed again. The body is checked
// before a connection is leased, so a bad one gets 422 whatever document the path names.
Response correct_type(app::Services& s, Request& req) {
    const auto body = http::parse_object_body(req.body);
    const auto type = http::require_string(body, "document_type");
    if (!is_document_type_key(type)) http::fail(422, "Unknown document type: " + type);
    if (auto src = body.find("source"); src != body.end() && !src->value().is_string()) {
        http::fail(422, "`source` must be text.");
    }

    auto conn = s.db->lease();
    const auto d = visible_document(*conn, req);

    store::Transaction tx(*conn);
    std::string previous;
    bool had_intelligence = false;
    {
        // Has to run before the UPDATE, which overwrites these columns. The first value that is
        // set wins: a type confirmed earlier, then the current type, then the classifier's, then
        // 'unknown'.
        auto st = conn->prepare(
            "SELECT coalesce(confirmed_document_type, document_type, ai_doc_class, 'unknown'), "
            "has_intelligence FROM documents WHERE id = ?");
        st.bind(1, d.id);
        st.step();
        previous = st.get_text(0);
        had_intelligence = st.get_int(1) != 0;
    }
    // The intelligence derived under the old type goes; the classifier's own record
    // (ai_doc_class, alternatives) stays for reference.
    conn->prepare(
            "UPDATE documents SET document_type = ?, confirmed_document_type = ?, "
            "classification_method = 'manual', classification_confidence = 1.0, "
            "has_intelligence = 0, extraction_summary = NULL WHERE id = ?")
        .bind_all(type, type, d.id)
        .run();

    // Re-extraction is the document's processing job run again; one already waiting covers it.
    bool waiting = false;
    {
        // Looked up in the transaction that may insert the job, so the check and the insert belong
        // to one unit of work.
        auto st = conn->prepare(
            "SELECT 1 FROM jobs WHERE document_id = ? AND kind = 'document.process' AND "
            "state IN ('queued', 'running') LIMIT 1");
        st.bind(1, d.id);
        waiting = st.step();
    }
    if (!waiting) {
        json::object payload;
        payload["reason"] = "type_corrected";
        payload["document_type"] = type;
        conn->prepare(
                "INSERT INTO jobs (kind, case_id, document_id, payload, created_at) "
                "VALUES ('document.process', ?, ?, ?, ?)")
            .bind_all(d.case_id, d.id, json::serialize(payload), store::now_iso())
            .run();
    }
    messages::record_event(*conn, d.case_id, "document_reclassified", std::to_string(d.id),
                           d.filename, req.principal->user_id);
    // The new type, the queued job and the event take effect together here; a worker cannot claim
    // the job before the type is stored.
    tx.commit();

    json::object deleted;
    // Reported as a number of deleted records, 1 or 0, not as a boolean.
    deleted["document_intelligence"] = had_intelligence ? 1 : 0;
    json::object o;
    o["document_id"] = d.id;
    o["document_type"] = type;
    o["previous_type"] = previous;
    // The type passed is_document_type_key above, which uses the same table, so a family is found.
    o["family"] = family_of_type(type).value_or("");
    o["intelligence_deleted"] = std::move(deleted);
    o["reextraction_scheduled"] = true;
    o["reextraction_runner"] = "job_queue";
    return http::json_response(200, json::serialize(o));
}

}  // namespace

// Viewers may read, while changing a type takes an admin or attorney. The handlers keep a
// reference to `s`, so the services must outlive the router.
void register_document_routes(http::Router& r, app::Services& s) {
    const auto readers =
        http::Access::only({Role::Admin, Role::Attorney, Role::Viewer}, http::Scope::Document);
    const auto writers = http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Document);
    r.add(http::Method::Get, "/api/pipeline/document/{document_id}/url", readers,
          [&s](Request& req) { return link(s, req); });
    r.add(http::Method::Get, "/api/pipeline/document/{document_id}/content", readers,
          [&s](Request& req) { return content(s, req); });
    r.add(http::Method::Patch, "/api/pipeline/document/{document_id}/type", writers,
          [&s](Request& req) { return correct_type(s, req); });
}

}  // namespace merid::server::pipeline
