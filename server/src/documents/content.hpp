#pragma once
// A stored document's bytes as an HTTP response: whole, one requested range, or streamed when
// too large to hold in memory.

#include "documents/files.hpp"
#include "documents/store.hpp"
#include "http/message.hpp"

namespace merid::server::documents {

// What a reader is shown of the document: the searchable rendition of a scan (a PDF) when one
// was made, else the file itself.
struct ServedFile {
    std::string sha256;
    std::string content_type;
    std::string filename;
};
ServedFile served_file(const DocumentRef& d);

// The served file's bytes. Fails with 404 when the stored file is missing; answers an
// unsatisfiable range with 416.
http::Response content_response(const FileStore& files, const DocumentRef& d,
                                const http::Request& req);

}  // namespace merid::server::documents
