/*
 * Builds a ZIP archive of the exhibits' stored files together with a CSV and a PDF index.
 * build_zip first drops missing files and checks the total size, then letters, names, hashes and
 * adds the remaining ones, and only then makes the indexes, which read the names and hashes filled
 * in on the way. libzip merely notes the entries as they are added and reads their data in
 * zip_close, so files and index buffers must last until then. Conditions a user can act on are
 * returned as an ExportFailure, while technical errors are thrown.
 */
#include "exhibits/zip_export.hpp"

#include <sodium.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "pdf/typesetter.hpp"
#include "pdf/winansi.hpp"

namespace merid::server::exhibits {

namespace {

// Runs only when the build is abandoned: zip_discard frees the handle without writing the pending
// entries.
struct ZipClose {
    void operator()(zip_t* z) const { zip_discard(z); }
};

std::string lower(std::string s) {
    // tolower needs an unsigned value, since a negative char from a UTF-8 name would be undefined
    // behaviour.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return s;
}

std::string hex(const unsigned char* p, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        // The high four bits come first: byte 175 gives 10 and 15, so "af".
        out.push_back(digits[p[i] >> 4]);
        out.push_back(digits[p[i] & 15]);
    }
    return out;
}

// Hashes the stored bytes piece by piece, so a large file is not held in memory. An exception
// while reading becomes an empty result, which build_zip turns into an error for the whole
// archive.
std::optional<std::string> file_sha256(const documents::FileStore& files, const std::string& sha) {
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    bool read = false;
    try {
        files.stream(sha, [&](std::string_view piece) {
            read = true;
            crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(piece.data()),
                                      piece.size());
            return true;
        });
    } catch (const std::exception&) {
        return std::nullopt;
    }
    (void)read;
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    return hex(digest, sizeof digest);
}

// Quotes inside the value are doubled, so a"b becomes "a""b".
std::string csv_field(const std::string& v) {
    std::string out = "\"";
    for (const char ch : v) {
        if (ch == '"') out.push_back('"');
        out.push_back(ch);
    }
    // A leading formula character is not run by a spreadsheet.
    if (!v.empty() && std::string_view("=+-@").find(v.front()) != std::string_view::npos) {
        // Position 1 is just after the opening quote, so =1+1 is written as "'=1+1".
        out.insert(1, "'");
    }
    return out + "\"";
}

std::string index_csv(const ExportPlan& plan) {
    std::string out = "exhibit,file,original_name,document_date,sha256,bytes\r\n";
    for (const auto& e : plan.exhibits) {
        out += csv_field(e.letter) + "," + csv_field(e.archive_name) + "," + csv_field(e.name) +
               "," + csv_field(e.source.document_date.value_or("")) + "," + csv_field(e.sha256) +
               "\r\n";
    }
    return out;
}

std::string index_pdf(const ExportPlan& plan) {
    pdf::DocumentFrame frame;
    frame.title = pdf::fit_winansi("Exhibit index - " + plan.caption);
    frame.header_left = pdf::fit_winansi(plan.caption);
    frame.header_right = "TAR-" + std::to_string(plan.case_id);
    frame.footer_left = "Exhibit index";
    pdf::BlockList b;
    b.title("EXHIBIT INDEX").spacer();
    for (const auto& e : plan.exhibits) {
        b.heading("Exhibit " + e.letter);
        b.field("File", pdf::fit_winansi(e.archive_name));
        b.field("Date", e.source.document_date.value_or("Undated"));
        // Splits the 64 hex digits into two lines of 32. substr(32) throws on a shorter string, so
        // the hash must be filled in before this runs.
        b.field("SHA-256", e.sha256.substr(0, 32) + "\n" + e.sha256.substr(32));
    }
    return pdf::typeset(frame, b.blocks()).bytes;
}

void add_buffer(zip_t* z, const std::string& name, const std::string& data) {
    // The final 0 tells libzip not to free the data; it does not copy it either, so the string
    // must outlive zip_close.
    zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
    if (src == nullptr) throw std::runtime_error("zip: cannot make a buffer source");
    if (zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
        // The archive takes over the source only when the add succeeds; after a failure it is
        // still ours to free.
        zip_source_free(src);
        throw std::runtime_error(std::string("zip: ") + zip_strerror(z));
    }
}

}  // namespace

std::optional<ExportFailure> build_zip(ExportPlan& plan, const documents::FileStore& files,
                                       const std::filesystem::path& out_path,
                                       const Progress& progress) {
    std::int64_t total = 0;
    std::vector<Exhibit> kept;
    for (auto& e : plan.exhibits) {
        const auto size = files.size_of(e.source.sha256);
        if (!size) {
            plan.skipped.push_back({e.source.id, e.name, "The stored file is missing."});
            continue;
        }
        total += *size;
        // Copies the exhibit, so plan.exhibits is unchanged if one of the early returns below is
        // taken; skipped entries are already recorded by then.
        kept.push_back(e);
    }
    // A total exactly at the limit passes. The message spells out the limit, so keep it in step
    // with the constant.
    if (total > kMaxExportBytes) {
        return ExportFailure{"The exhibits come to more than 1 GiB; export fewer at a time."};
    }
    if (kept.empty()) return ExportFailure{"None of the documents could be exported."};
    plan.exhibits = std::move(kept);
    for (std::size_t i = 0; i < plan.exhibits.size(); ++i) {
        // Letters are given after missing files are dropped, which leaves no gaps: if the second
        // of three is missing, the third takes the second letter.
        plan.exhibits[i].letter = exhibit_letter(i);
    }

    int error = 0;
    std::unique_ptr<zip_t, ZipClose> z(
        zip_open(out_path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!z) throw std::runtime_error("zip: cannot create the archive");
    // Reserves the index names in lower case, the form in which names are compared.
    std::set<std::string> taken = {"exhibit index.csv", "exhibit index.pdf"};
    const auto count = plan.exhibits.size();
    for (std::size_t i = 0; i < count; ++i) {
        auto& e = plan.exhibits[i];
        progress("Exhibit " + std::to_string(i + 1) + " of " + std::to_string(count));
        const std::string base = safe_file_name("Exhibit " + e.letter + " - " + e.name);
        std::string name = base;
        // Each try starts again from the base name: "Exhibit A - scan.pdf" becomes "Exhibit A -
        // scan (2).pdf", then "Exhibit A - scan (3).pdf". Without an extension the number goes at
        // the end.
        for (int k = 2; taken.count(lower(name)); ++k) {
            const auto dot = base.rfind('.');
            name = dot == std::string::npos || dot == 0
                       ? base + " (" + std::to_string(k) + ")"
                       : base.substr(0, dot) + " (" + std::to_string(k) + ")" + base.substr(dot);
        }
        taken.insert(lower(name));
        e.archive_name = name;
        const auto sha = file_sha256(files, e.source.sha256);
        if (!sha) throw std::runtime_error("an exhibit's stored file could not be read");
        e.sha256 = *sha;
        const auto path = files.path_of(e.source.sha256);
        zip_source_t* src = zip_source_file(z.get(), path.c_str(), 0, 0);
        if (src == nullptr) throw std::runtime_error(std::string("zip: ") + zip_strerror(z.get()));
        // Without the overwrite flag libzip refuses a name already in the archive, so the set
        // above must keep names unique.
        const auto index = zip_file_add(z.get(), name.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(src);
            throw std::runtime_error(std::string("zip: ") + zip_strerror(z.get()));
        }
    }
    // The buffers stay alive until the archive is written.
    const std::string csv = index_csv(plan);
    const std::string pdf_index = index_pdf(plan);
    add_buffer(z.get(), "Exhibit index.csv", csv);
    add_buffer(z.get(), "Exhibit index.pdf", pdf_index);
    progress("Writing the archive");
    // The files are read and the archive written here, hence the progress message just before. On
    // failure the handle stays valid, so its error text can be read and ZipClose still discards
    // it.
    if (zip_close(z.get()) != 0) {
        throw std::runtime_error(std::string("zip: ") + zip_strerror(z.get()));
    }
    // A successful zip_close has already freed the handle, so the pointer must let go of it or it
    // would be freed twice.
    z.release();
    return std::nullopt;
}

}  // namespace merid::server::exhibits
