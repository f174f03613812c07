/*
 * Classifies a listed file from its metadata, without reading its content. One table of accepted
 * extensions and MIME types drives the answers, and effective_mime settles which type counts: an
 * export is a PDF, otherwise the name's extension decides, and the declared type comes last. The
 * functions keep no state between calls.
 */
#include "pipeline/intake/types.hpp"

#include <array>
#include <cctype>
#include <utility>

namespace merid::server::pipeline::intake {

namespace {

// The array size must equal the number of rows: a spare row would be a pair of empty strings, and
// accepted_mime would then accept a file with no declared type.
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kAccepted = {{
    {".pdf", "application/pdf"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".tif", "image/tiff"},
    {".tiff", "image/tiff"},
    {".doc", "application/msword"},
    {".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {".msg", "application/vnd.ms-outlook"},
}};

// A scanned PDF weighs far more per page than one with a text layer.
constexpr std::int64_t kOcrLikelyPdfBytes = 1024 * 1024;

// Keeps the dot and takes only the last part: "Scan.PDF" gives ".pdf" and "a.tar.gz" gives ".gz".
std::string extension_of(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string ext(name.substr(dot));
    for (auto& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return ext;
}

bool accepted_mime(std::string_view mime) {
    for (const auto& [ext, m] : kAccepted) {
        if (m == mime) return true;
    }
    return false;
}

std::string effective_mime(const SourceFile& f) {
    if (f.exported) return "application/pdf";
    // The extension outranks the declared type, so "a.pdf" declared as application/octet-stream
    // still counts as a PDF.
    if (auto m = mime_type_of_name(f.name); !m.empty()) return m;
    return f.mime_type;
}

}  // namespace

std::string mime_type_of_name(std::string_view name) {
    const auto ext = extension_of(name);
    for (const auto& [e, m] : kAccepted) {
        if (e == ext) return std::string(m);
    }
    return {};
}

bool is_supported(const SourceFile& f) {
    return f.exported || !mime_type_of_name(f.name).empty() || accepted_mime(f.mime_type);
}

std::string category_of(const SourceFile& f) {
    // Must come before the MIME tests, because effective_mime reports an export as a PDF.
    if (f.exported) return "google docs";
    const auto mime = effective_mime(f);
    if (mime == "application/pdf") return "pdf";
    // A prefix test, so "x.gif" declared as image/gif is counted here although is_supported
    // refuses it.
    if (mime.rfind("image/", 0) == 0) return "images";
    if (mime == "application/msword" || mime.find("wordprocessingml") != std::string::npos)
        return "word documents";
    if (mime == "application/vnd.ms-outlook") return "email";
    const auto ext = extension_of(f.name);
    if (ext == ".xlsx" || ext == ".xls" || ext == ".csv" ||
        mime.find("spreadsheet") != std::string::npos || mime == "application/vnd.ms-excel")
        return "spreadsheets";
    return "other";
}

bool ocr_likely(const SourceFile& f) {
    if (!is_supported(f) || f.exported) return false;
    const auto mime = effective_mime(f);
    if (mime.rfind("image/", 0) == 0) return true;
    if (mime != "application/pdf") return false;
    // A PDF named a scan or a fax, or heavy for its kind.
    std::string name = f.name;
    for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // An unknown size never counts as heavy, and neither does a PDF of exactly 1,048,576 bytes.
    return name.find("scan") != std::string::npos || name.find("fax") != std::string::npos ||
           (f.size && *f.size > kOcrLikelyPdfBytes);
}

}  // namespace merid::server::pipeline::intake
