/*
 * Turns a declared file list into checked entries and a cost range. read_manifest validates and
 * copies the JSON, flag_entries marks what cannot be processed, and estimate_cost adds up pages
 * over the unflagged rest, so they have to run in that order. kind_of supplies the classification
 * to the last two. Everything rests on the declared name, size and type; no file is opened.
 */
#include "submissions/manifest.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

namespace merid::server::submissions {

namespace json = boost::json;

namespace {

// The extension lists are lower case and without the dot, because kind_of compares them with a
// name's ending in that form.
constexpr std::array<std::string_view, 4> kDocumentExtensions = {"pdf", "doc", "docx", "msg"};
constexpr std::array<std::string_view, 5> kImageExtensions = {"png", "jpg", "jpeg", "tif", "tiff"};
constexpr std::array<std::string_view, 16> kMediaExtensions = {
    "mp3", "wav", "m4a", "aac", "ogg", "flac", "wma",  "opus",
    "mp4", "mov", "avi", "mkv", "wmv", "m4v",  "webm", "3gp"};

// Pages a processable file holds, from its size: dense text PDFs run to ~150 KiB a page, scans
// to ~50 KiB.
constexpr std::int64_t kBytesPerPageLow = 150 * 1024;
// Low and high describe the resulting page count, not the byte figure: fewer bytes a page give
// more pages.
constexpr std::int64_t kBytesPerPageHigh = 50 * 1024;
// Seconds of processing per page, fast and slow (OCR of a poor scan).
constexpr double kSecondsPerPageLow = 2.0;
constexpr double kSecondsPerPageHigh = 6.0;

// The unsigned char parameter is needed because std::tolower is undefined for negative values,
// which bytes of non-ASCII names become where char is signed.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, const std::string& v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

// Counts UTF-8 code points, not bytes, so a name of 255 two-byte letters (510 bytes) still fits
// the limit.
std::size_t characters(const std::string& s) {
    std::size_t n = 0;
    for (const char c : s) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    }
    return n;
}

// The index counts from 0 and the message from 1, so i = 0 reads "Manifest entry 1".
Error bad_entry(std::size_t i, const std::string& what) {
    return Error{Errc::Invalid, "Manifest entry " + std::to_string(i + 1) + ": " + what};
}

double cents(double usd) {
    return std::round(usd * 100.0) / 100.0;
}

// Rounds up for a non-negative a and a positive b: 153,601 bytes at 153,600 a page give 2, and 0
// bytes give 0.
std::int64_t ceil_div(std::int64_t a, std::int64_t b) {
    return (a + b - 1) / b;
}

}  // namespace

FileKind kind_of(const std::string& name, const std::optional<std::string>& content_type) {
    const auto dot = name.find_last_of('.');
    // Takes what follows the last dot, so "scan.v2.PDF" gives "pdf". A name ending in a dot gives
    // an empty extension and is treated as having none.
    const auto ext = dot == std::string::npos ? std::string() : lower(name.substr(dot + 1));
    if (!ext.empty()) {
        if (listed(kDocumentExtensions, ext)) return FileKind::Document;
        if (listed(kImageExtensions, ext)) return FileKind::Image;
        if (listed(kMediaExtensions, ext)) return FileKind::Media;
    }
    const auto type = lower(content_type.value_or(""));
    // An audio or video type counts even beside an unknown extension, unlike the document and
    // image types below.
    if (type.rfind("audio/", 0) == 0 || type.rfind("video/", 0) == 0) return FileKind::Media;
    // The declared type stands in only for a missing extension: "report" sent as application/pdf
    // is a Document, while "report.xyz" with the same type is Unsupported.
    if (ext.empty()) {
        if (type == "application/pdf" || type == "application/msword" ||
            type == "application/vnd.openxmlformats-officedocument.wordprocessingml.document" ||
            type == "application/vnd.ms-outlook") {
            return FileKind::Document;
        }
        if (type == "image/png" || type == "image/jpeg" || type == "image/tiff") {
            return FileKind::Image;
        }
    }
    return FileKind::Unsupported;
}

Result<std::vector<ManifestEntry>> read_manifest(const json::value* manifest) {
    // A null pointer means the request had no such member, and fails the same way as a value that
    // is not a list.
    if (!manifest || !manifest->is_array()) {
        return Error{Errc::Invalid, "`manifest` must be a list of files."};
    }
    const auto& list = manifest->as_array();
    if (list.empty()) return Error{Errc::Invalid, "`manifest` must list at least one file."};
    if (list.size() > kMaxManifestEntries) {
        return Error{Errc::Invalid, "`manifest` may list at most 5,000 files."};
    }
    std::vector<ManifestEntry> out;
    out.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_object()) return bad_entry(i, "must be an object.");
        const auto& o = list[i].as_object();
        const auto* name = o.if_contains("name");
        if (!name || !name->is_string()) return bad_entry(i, "`name` must be text.");
        ManifestEntry e;
        e.name = std::string(name->as_string());
        const auto length = characters(e.name);
        if (length < 1 || length > 255) {
            return bad_entry(i, "`name` must be 1 to 255 characters.");
        }
        if (e.name.find_first_of("/\\") != std::string::npos || e.name == "." || e.name == "..") {
            return bad_entry(i, "`name` must be a file name, without folders.");
        }
        // The cast keeps UTF-8 bytes of 0x80 and above out of the test; as negative chars they
        // would compare below 0x20.
        if (std::any_of(e.name.begin(), e.name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
            return bad_entry(i, "`name` must not hold control characters.");
        }
        const auto* size = o.if_contains("size");
        // Boost.JSON holds a whole number as int64 or uint64, so both forms are range-checked
        // before the cast below. A number written as 12.0 is a double and is refused.
        if (!size || !(size->is_int64() || size->is_uint64()) ||
            (size->is_int64() && size->as_int64() < 0) ||
            (size->is_uint64() && size->as_uint64() > static_cast<std::uint64_t>(INT64_MAX))) {
            return bad_entry(i, "`size` must be a non-negative whole number of bytes.");
        }
        e.size = size->is_int64() ? size->as_int64() : static_cast<std::int64_t>(size->as_uint64());
        if (const auto* type = o.if_contains("content_type"); type && !type->is_null()) {
            if (!type->is_string()) return bad_entry(i, "`content_type` must be text or null.");
            // An empty type is treated like an absent one.
            if (!type->as_string().empty()) e.content_type = std::string(type->as_string());
        }
        out.push_back(std::move(e));
    }
    return out;
}

void flag_entries(std::vector<ManifestEntry>& entries) {
    std::set<std::string> seen;
    for (auto& e : entries) {
        // Cleared first so that flagging the same entries again does not pile up flags.
        e.flags.clear();
        if (e.size == 0) e.flags.emplace_back("empty");
        // Exactly 209,715,200 bytes still passes.
        if (e.size > kMaxSubmissionFileBytes) e.flags.emplace_back("oversized");
        const auto kind = kind_of(e.name, e.content_type);
        if (kind == FileKind::Unsupported) e.flags.emplace_back("unsupported_type");
        if (kind == FileKind::Media) e.flags.emplace_back("media_no_extraction");
        // insert reports false for a name already seen, so the first "a.pdf" stays unmarked and
        // later ones are flagged. The comparison is exact: "A.pdf" is a different name.
        if (!seen.insert(e.name).second) e.flags.emplace_back("duplicate_name");
    }
}

CostEstimate estimate_cost(const std::vector<ManifestEntry>& entries, double rate_per_page_usd) {
    CostEstimate est;
    est.rate_per_page_usd = rate_per_page_usd;
    for (const auto& e : entries) {
        // One flag is enough to leave an entry out. After flag_entries this also means that just
        // documents and images get past here.
        if (!e.flags.empty()) continue;
        const auto kind = kind_of(e.name, e.content_type);
        ++est.documents;
        if (kind == FileKind::Image) {
            est.pages_low += 1;
            est.pages_high += 1;
        } else {
            // A 1 MiB PDF gives 7 pages low (1,048,576 / 153,600 = 6.8) and 21 high (1,048,576 /
            // 51,200 = 20.5).
            est.pages_low += std::max<std::int64_t>(1, ceil_div(e.size, kBytesPerPageLow));
            est.pages_high += std::max<std::int64_t>(1, ceil_div(e.size, kBytesPerPageHigh));
        }
    }
    est.cost_usd_low = cents(static_cast<double>(est.pages_low) * rate_per_page_usd);
    est.cost_usd_high = cents(static_cast<double>(est.pages_high) * rate_per_page_usd);
    // Rounds up to whole minutes, with 0 kept for no pages: 7 pages at 2 seconds give 1 minute, 21
    // pages at 6 seconds (126 seconds) give 3.
    const auto minutes = [](std::int64_t pages, double seconds) {
        return pages == 0 ? std::int64_t{0}
                          : std::max<std::int64_t>(
                                1, static_cast<std::int64_t>(std::ceil(pages * seconds / 60.0)));
    };
    est.minutes_low = minutes(est.pages_low, kSecondsPerPageLow);
    est.minutes_high = minutes(est.pages_high, kSecondsPerPageHigh);
    est.disclaimer = "arithmetic over the manifest, not a quote";
    est.assumptions = {
        "Pages are estimated from file sizes: about 150 KB a page for text documents (low) to "
        "50 KB a page for scans (high); an image is one page.",
        "Every estimated page is charged as an OCR page at the configured rate.",
        "Processing takes 2 to 6 seconds a page.",
        "Flagged files (empty, oversized, unsupported, media, duplicate names) are left out.",
    };
    return est;
}

void tag_invoke(json::value_from_tag, json::value& jv, const CostEstimate& e) {
    json::object o;
    o["cost_usd_low"] = e.cost_usd_low;
    o["cost_usd_high"] = e.cost_usd_high;
    // Ranges go out as two-element arrays, the low figure first.
    o["duration_minutes"] = json::array{e.minutes_low, e.minutes_high};
    o["disclaimer"] = e.disclaimer;
    o["estimated_pages"] = json::array{e.pages_low, e.pages_high};
    o["documents"] = e.documents;
    o["rate_per_ocr_page_usd"] = e.rate_per_page_usd;
    json::array a;
    for (const auto& s : e.assumptions) a.emplace_back(s);
    o["assumptions"] = std::move(a);
    jv = std::move(o);
}

}  // namespace merid::server::submissions
