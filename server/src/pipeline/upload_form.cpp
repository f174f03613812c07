/*
 * Reads a multipart upload piece by piece into an UploadForm, so a streamed file goes to disk
 * without being held in memory whole. read_upload_form feeds the body to the parser, which calls
 * FormReader for the start, data and end of each part; the file part goes to an IncomingFile and
 * the known fields to the form's map. IncomingFile hashes and counts the bytes as it writes them,
 * and deletes its file on destruction unless it was released. Its finish must come after the last
 * write.
 */
#include "pipeline/upload_form.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <stdexcept>
#include <vector>

#include "http/body_source.hpp"
#include "http/multipart.hpp"

namespace merid::server::pipeline {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kReadPiece = 256 * 1024;
// Applies to every part except the file, including fields whose names are not known.
constexpr std::size_t kMaxFieldBytes = 1024;
constexpr int kMaxParts = 16;

const std::set<std::string> kKnownFields = {"case_id", "source", "mode", "allow_overwrite"};

// Holds references to the form, the directory, the callback and the limit, so it must not outlive
// the read_upload_form call that creates it.
class FormReader : public http::MultipartSink {
public:
    FormReader(UploadForm& form, const fs::path& incoming,
               const std::function<void(const std::string&)>& on_case_id, const FileLimit& limit)
        : form_(form), incoming_(incoming), on_case_id_(on_case_id), limit_(limit) {}

    void begin_part(const http::PartHead& head) override {
        // Every part counts, known or not: the 16th is still taken and the 17th is refused.
        if (++parts_ > kMaxParts) http::fail(422, "The form has too many fields.");
        name_ = head.name;
        value_.clear();
        in_file_ = head.name == "file";
        if (in_file_) {
            // The file pointer stays set after its part ends, so a second file part is refused
            // even if the first was empty.
            if (form_.file) http::fail(422, "Send one file per upload.");
            form_.file = std::make_unique<IncomingFile>(incoming_);
            form_.filename = safe_file_name(head.filename.value_or(""));
            form_.declared_type = head.content_type;
        } else if (kKnownFields.count(name_) && form_.fields.count(name_)) {
            http::fail(422, "The form field `" + name_ + "` was sent twice.");
        }
    }

    void part_data(std::string_view piece) override {
        if (in_file_) {
            // Checked before the write, so the file on disk never grows past the limit; a file of
            // exactly the limit passes.
            if (form_.file->size() + static_cast<std::int64_t>(piece.size()) > limit_.bytes) {
                http::fail(413, limit_.refusal);
            }
            form_.file->write(piece);
            return;
        }
        if (value_.size() + piece.size() > kMaxFieldBytes) {
            http::fail(422, "The form field `" + name_ + "` is too long.");
        }
        value_.append(piece);
    }

    void end_part() override {
        if (in_file_) {
            form_.sha256 = form_.file->finish();
        } else if (kKnownFields.count(name_)) {
            // Unknown fields are read and dropped. The duplicate check in begin_part relies on
            // this entry, which exists only once the part has ended.
            form_.fields[name_] = value_;
            // Called as soon as the field is complete, so when case_id comes before the file, the
            // callback can refuse the upload before the file is read.
            if (name_ == "case_id") on_case_id_(value_);
        }
        in_file_ = false;
    }

private:
    UploadForm& form_;
    const fs::path& incoming_;
    const std::function<void(const std::string&)>& on_case_id_;
    const FileLimit& limit_;
    int parts_ = 0;
    std::string name_, value_;
    bool in_file_ = false;
};

}  // namespace

IncomingFile::IncomingFile(const fs::path& dir) {
    fs::create_directories(dir);
    path_ = dir / ("upload-" + util::random_token(12));
    // O_EXCL makes a name that already exists an error instead of writing into that file, and mode
    // 0600 keeps other users out.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) throw std::runtime_error("cannot create an incoming file in " + dir.string());
}

IncomingFile::~IncomingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!released_) {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove(path_, ec);
    }
}

void IncomingFile::write(std::string_view piece) {
    if (fd_ < 0) throw std::logic_error("the incoming file is already closed");
    std::size_t off = 0;
    // write may take only part of the piece, so the loop goes on from the offset reached; a call
    // interrupted by a signal is repeated.
    while (off < piece.size()) {
        const ssize_t n = ::write(fd_, piece.data() + off, piece.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("cannot write the incoming file " + path_.string());
        }
        off += static_cast<std::size_t>(n);
    }
    // Hash and size are updated only once the whole piece is written.
    hash_.update(piece);
    size_ += static_cast<std::int64_t>(piece.size());
}

std::string IncomingFile::finish() {
    if (fd_ < 0) throw std::logic_error("the incoming file is already closed");
    const bool synced = ::fsync(fd_) == 0;
    // Closes even when the sync failed, and fd_ is cleared before the throw so the destructor does
    // not close the descriptor again.
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!synced || !closed) throw std::runtime_error("cannot save the incoming file");
    return hash_.hex_digest();
}

// Reduces a sent name to its last path component, so "C:\docs\a.pdf" becomes "a.pdf". Control
// characters are dropped, while bytes of 0x80 and above stay, which keeps UTF-8 names whole.
std::string safe_file_name(std::string_view sent) {
    if (const auto slash = sent.find_last_of("/\\"); slash != std::string_view::npos) {
        sent.remove_prefix(slash + 1);
    }
    std::string out;
    for (const char c : sent) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) continue;
        out += c;
    }
    while (!out.empty() && out.front() == ' ') out.erase(0, 1);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    // out[cut] is the first byte to be dropped. If a three-byte character sits at bytes 254 to
    // 256, cut moves from 255 back to 254 and the whole character goes.
    if (out.size() > 255) {
        std::size_t cut = 255;
        // Never end inside a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out.resize(cut);
    }
    // The two dot names mean directories, so they get the same substitute as an empty name.
    if (out.empty() || out == "." || out == "..") return "document";
    return out;
}

// A form without a file or a case_id is returned as it is, and on_case_id is then not called for
// the missing field; callers must check for both.
UploadForm read_upload_form(const http::Request& req, const fs::path& incoming_dir,
                            const std::function<void(const std::string&)>& on_case_id,
                            const FileLimit& limit) {
    const auto boundary = http::form_data_boundary(req.header("content-type"));
    if (!boundary) http::fail(422, "Send the document as a multipart/form-data upload.");
    UploadForm form;
    FormReader reader(form, incoming_dir, on_case_id, limit);
    http::MultipartParser parser(*boundary, reader);
    try {
        if (req.body_source) {
            std::vector<char> piece(kReadPiece);
            for (;;) {
                const auto n = req.body_source->read(piece.data(), piece.size());
                if (n == 0) break;
                parser.feed(std::string_view(piece.data(), n));
            }
        } else {
            parser.feed(req.body);
        }
        parser.finish();
    } catch (const http::MultipartError& e) {
        // Malformed multipart data is the sender's error, so it is answered with 422.
        http::fail(422, e.what());
    }
    return form;
}

}  // namespace merid::server::pipeline
