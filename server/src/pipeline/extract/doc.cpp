/*
 * Converts an old Word file by writing it to a temporary file and running external programs on it.
 * antiword goes first; catdoc is tried only when antiword ran to its end, failed, and did not
 * complain of a password. Whichever output is accepted is cut into pages at its form feeds.
 */
#include "pipeline/extract/doc.hpp"

#include "pipeline/extract/spawn.hpp"

namespace merid::server::pipeline::extract {

namespace {

constexpr const char* kAntiword = "/usr/bin/antiword";
constexpr const char* kCatdoc = "/usr/bin/catdoc";

bool mentions(const std::string& s, std::string_view word) {
    return s.find(word) != std::string::npos;
}

// Blank pages at the end are dropped but those in the middle stay, so the page numbers hold:
// "a\fb\f" gives pages 1 and 2. At least one page is returned, even for empty output.
Extraction pages_of(const std::string& text) {
    Extraction out;
    std::size_t start = 0;
    int n = 0;
    for (;;) {
        const auto ff = text.find('\f', start);
        PageText pt;
        pt.page = ++n;
        pt.text = text.substr(start, ff == std::string::npos ? std::string::npos : ff - start);
        out.pages.push_back(std::move(pt));
        if (ff == std::string::npos) break;
        start = ff + 1;
    }
    while (out.pages.size() > 1 &&
           out.pages.back().text.find_first_not_of(" \n\r\t") == std::string::npos) {
        out.pages.pop_back();
    }
    return out;
}

}  // namespace

Extraction read_doc(std::string_view bytes) {
    // Both programs read the file by its path, so this object has to live until the last of them
    // has finished.
    TempFile file(bytes, ".doc");
    const auto word = run_program({kAntiword, "-m", "UTF-8.txt", "-w", "0", file.path()});
    if (!word.started) {
        // Not Unreadable: a missing program says nothing about the file, and a later try may
        // succeed.
        throw std::runtime_error("the .doc reader (antiword) is not installed");
    }
    if (word.timed_out || word.too_much) {
        throw Unreadable(
            "The Word file could not be converted in time. Open it in Word, save it as .docx or "
            "PDF and upload that file.");
    }
    if (word.exit_code == 0) return pages_of(word.out);
    // The first letters are left out so that "Encrypted" and "encrypted" both match. This has to
    // come before catdoc, or the user would not be told about the password.
    if (mentions(word.err, "ncrypt") || mentions(word.err, "assword")) {
        throw Unreadable(
            "The Word file is password-protected. Remove the password in Word, save it and upload "
            "that file.");
    }
    const auto old = run_program({kCatdoc, "-d", "utf-8", "-w", file.path()});
    // Blank output counts as a failure even with exit code 0, so the user gets a message and not
    // an empty document.
    if (old.started && !old.timed_out && !old.too_much && old.exit_code == 0 &&
        old.out.find_first_not_of(" \n\r\t\f") != std::string::npos) {
        return pages_of(old.out);
    }
    throw Unreadable(
        "The Word file is damaged or in a format that cannot be converted. Open it in Word, save "
        "it as .docx or PDF and upload that file.");
}

}  // namespace merid::server::pipeline::extract
