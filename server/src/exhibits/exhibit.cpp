/*
 * Turns the parts of an export into text: letters for positions, file names fit for an archive,
 * and JSON for the result, where a value that is not there becomes null or is left out.
 */
#include "exhibits/exhibit.hpp"

#include <boost/json.hpp>

namespace merid::server::exhibits {

namespace json = boost::json;

std::string exhibit_letter(std::size_t position) {
    std::string out;
    std::size_t n = position + 1;
    while (n > 0) {
        // The decrement makes the digits run from A to Z with no zero: position 26 gives n = 27,
        // then 26, so 'A'; n is then 1, then 0, so 'A' again, "AA".
        --n;
        out.insert(out.begin(), static_cast<char>('A' + n % 26));
        n /= 26;
    }
    return out;
}

std::string safe_file_name(const std::string& name) {
    std::string out;
    for (const char ch : name) {
        // As a signed char, UTF-8 bytes above 0x7F would be negative and dropped as control
        // characters.
        const auto u = static_cast<unsigned char>(ch);
        if (u < 0x20 || u == 0x7F) continue;
        if (std::string_view("/\\:*?\"<>|").find(ch) != std::string_view::npos) {
            out.push_back('_');
        } else {
            out.push_back(ch);
        }
    }
    while (!out.empty() && (out.front() == '.' || out.front() == ' ')) out.erase(out.begin());
    while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
    if (out.size() > 120) {
        // Cut at a character boundary, keeping the extension when it is short.
        const auto dot = out.rfind('.');
        std::string ext = dot != std::string::npos && out.size() - dot <= 10 ? out.substr(dot) : "";
        // A 130-byte name ending in ".pdf" keeps 116 bytes plus the extension.
        std::size_t keep = 120 - ext.size();
        while (keep > 0 && (static_cast<unsigned char>(out[keep]) & 0xC0) == 0x80) --keep;
        out = out.substr(0, keep) + ext;
    }
    return out.empty() ? "document" : out;
}

json::object exhibit_json(const Exhibit& e) {
    json::object o;
    o["letter"] = e.letter;
    o["document_id"] = e.source.id;
    o["filename"] = e.name;
    if (e.source.document_date) {
        o["document_date"] = *e.source.document_date;
    } else {
        o["document_date"] = nullptr;
    }
    // Pages stay 0 until a builder sets them, and without them there is no Bates range to report.
    if (e.pages > 0) {
        o["pages"] = e.pages;
        o["bates_start"] = e.bates_first;
        o["bates_end"] = e.bates_last;
    }
    if (!e.archive_name.empty()) o["file_name"] = e.archive_name;
    if (!e.sha256.empty()) o["sha256"] = e.sha256;
    return o;
}

json::object skipped_json(const Skipped& s) {
    json::object o;
    o["document_id"] = s.document_id;
    if (s.filename) {
        o["filename"] = *s.filename;
    } else {
        o["filename"] = nullptr;
    }
    o["reason"] = s.reason;
    return o;
}

}  // namespace merid::server::exhibits
