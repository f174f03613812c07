/*
 * Answers a request for a document's bytes, choosing between the original and its PDF rendition
 * and then between a byte range, a buffered body and a stream. The choice of file comes first,
 * since size, headers and range all have to describe the same bytes.
 */
#include "documents/content.hpp"

#include "http/byte_range.hpp"

namespace merid::server::documents {

namespace {

// Whole bodies above this size are streamed rather than held in memory.
constexpr std::int64_t kBufferedLimit = 8 * 1024 * 1024;

}  // namespace

// A rendition brings its own hash, type and name: "brief.v2.docx" is served as "brief.v2.pdf". A
// leading dot is not taken for an extension, so ".notes" becomes ".notes.pdf".
ServedFile served_file(const DocumentRef& d) {
    if (!d.rendition_sha256) return {d.sha256, d.content_type, d.filename};
    auto name = d.filename;
    const auto dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return {*d.rendition_sha256, "application/pdf", name + ".pdf"};
}

http::Response content_response(const FileStore& files, const DocumentRef& doc,
                                const http::Request& req) {
    const auto d = served_file(doc);
    const auto stored = files.size_of(d.sha256);
    // The dereference below relies on `fail` not returning.
    if (!stored) http::fail(404, "The stored file of this document is missing.");
    const auto size = *stored;

    http::Response res;
    res.set_header("Content-Type", d.content_type);
    res.set_header("Content-Disposition", http::content_disposition("inline", d.filename));
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Cache-Control", "private, no-store");
    res.set_header("Accept-Ranges", "bytes");
    // The tag is the hash of the bytes served, so it changes when a rendition takes the original's
    // place.
    res.set_header("ETag", "\"" + d.sha256 + "\"");

    const auto range = http::parse_range(req.header("range"), size);
    if (range.kind == http::RangeRequest::Kind::Unsatisfiable) {
        // A fresh response, so the document headers set above are not sent with the error.
        auto err = http::error_response(416, "The requested range is outside the document.");
        err.set_header("Content-Range", "bytes */" + std::to_string(size));
        return err;
    }
    if (range.kind == http::RangeRequest::Kind::Part) {
        res.status = 206;
        res.set_header("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                            std::to_string(range.last) + "/" +
                                            std::to_string(size));
        // Both ends are inclusive, hence the + 1: bytes 0 to 499 are 500 bytes. A part is read
        // into memory whatever its size.
        res.body = files.read_span(d.sha256, range.first, range.last - range.first + 1);
        return res;
    }
    if (size <= kBufferedLimit) {
        res.body = files.read_span(d.sha256, 0, size);
        return res;
    }
    // Keeps its own copy of the hash because `d` ends with this function, but only a reference to
    // `files`, which must outlive the stream.
    res.stream = [&files, sha = d.sha256](http::BodySink& sink) {
        files.stream(sha,
                     [&sink](std::string_view piece) { return sink.write(std::string(piece)); });
    };
    return res;
}

}  // namespace merid::server::documents
