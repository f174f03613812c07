#include "pipeline/extract/doc.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "pipeline/extract/spawn.hpp"
#include "util/crypto.hpp"

namespace merid::server::pipeline::extract {

namespace fs = std::filesystem;

namespace {

constexpr const char* kAntiword = "/usr/bin/antiword";
constexpr const char* kCatdoc = "/usr/bin/catdoc";

// The document's bytes in a private temporary file, removed when this goes away.
class TempFile {
public:
    explicit TempFile(std::string_view bytes)
        : path_(fs::temp_directory_path() / ("merid-doc-" + util::random_token(8) + ".doc")) {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) throw std::runtime_error("cannot stage the Word file for conversion");
        std::size_t done = 0;
        while (done < bytes.size()) {
            const auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ::close(fd);
                throw std::runtime_error("cannot stage the Word file for conversion");
            }
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }
    ~TempFile() {
        std::error_code ec;
        fs::remove(path_, ec);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

bool mentions(const std::string& s, std::string_view word) {
    return s.find(word) != std::string::npos;
}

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
    TempFile file(bytes);
    const auto word = run_program({kAntiword, "-m", "UTF-8.txt", "-w", "0", file.path()});
    if (!word.started) {
        throw std::runtime_error("the .doc reader (antiword) is not installed");
    }
    if (word.timed_out || word.too_much) {
        throw Unreadable(
            "The Word file could not be converted in time. Open it in Word, save it as .docx or "
            "PDF and upload that file.");
    }
    if (word.exit_code == 0) return pages_of(word.out);
    if (mentions(word.err, "ncrypt") || mentions(word.err, "assword")) {
        throw Unreadable(
            "The Word file is password-protected. Remove the password in Word, save it and upload "
            "that file.");
    }
    const auto old = run_program({kCatdoc, "-d", "utf-8", "-w", file.path()});
    if (old.started && !old.timed_out && !old.too_much && old.exit_code == 0 &&
        old.out.find_first_not_of(" \n\r\t\f") != std::string::npos) {
        return pages_of(old.out);
    }
    throw Unreadable(
        "The Word file is damaged or in a format that cannot be converted. Open it in Word, save "
        "it as .docx or PDF and upload that file.");
}

}  // namespace merid::server::pipeline::extract
