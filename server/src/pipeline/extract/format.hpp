#pragma once
// What a file is, told from its bytes alone: a name or a declared MIME type never decides it
// (a PDF named "letter.docx" is a PDF).

#include <filesystem>
#include <string>
#include <string_view>

namespace merid::server::pipeline::extract {

enum class Format {
    Unknown,  // nothing this service reads
    Empty,    // zero bytes
    Pdf,
    Png,
    Jpeg,
    Tiff,
    Docx,  // an Office Open XML word-processing package
    Doc,   // a Word 97–2003 binary document (OLE compound file with a WordDocument stream)
    Msg,   // an Outlook message (OLE compound file with __substg1.0_ property streams)
    Text,  // plain UTF-8 text
};

// Detects the format from the first bytes of a file (at least the first 64 KiB when the file
// is that long; the whole file for ZIP and OLE containers, whose directories may sit at the end).
Format detect_format(std::string_view bytes);
// Reads what it needs of the file at `path`; Unknown when it cannot be opened.
Format detect_format_of_file(const std::filesystem::path& path);

// The MIME type stored for a document of this format ("application/pdf", "image/png", …);
// empty for Unknown and Empty.
// Whether the service takes in and processes files of this format (the upload types).
bool is_accepted(Format f);

std::string mime_type_of(Format f);
// The short lower-case name used in messages and logs ("pdf", "docx", "msg", …).
std::string_view format_name(Format f);
// Inverse of mime_type_of for the types this service stores; Unknown for anything else.
Format format_of_mime_type(std::string_view mime);

}  // namespace merid::server::pipeline::extract
