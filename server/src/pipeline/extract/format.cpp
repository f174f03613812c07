/*
 * Tells a file's format from its bytes, never from its name. Most formats show in their first
 * bytes, but zip and OLE files are containers shared by many formats, so these are searched for
 * the names of the parts inside. detect_format() works on bytes in memory; detect_format_of_file()
 * reads from disk and takes in no more than the format calls for. The functions at the end
 * translate a format to its MIME type and short name, and a MIME type back to a format.
 */
#include "pipeline/extract/format.hpp"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>

#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace merid::server::pipeline::extract {

namespace {

constexpr std::string_view kOleMagic{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8};
constexpr std::string_view kZipMagic{"PK\x03\x04", 4};
constexpr std::string_view kDocxPart{"word/document.xml"};
// Stream names in an OLE directory are UTF-16LE.
constexpr std::string_view kMsgStream{
    "_\0_\0s\0u\0b\0s\0t\0g\0"
    "1\0.\0"
    "0\0_\0",
    24};
// The length is spelled out because the name holds NUL bytes, and a view made from the bare
// literal would end at the first: 12 letters of two bytes make 24. The literal above is also
// broken before each digit, since a digit right after \0 would be read as part of the same octal
// escape.
constexpr std::string_view kWordStream{"W\0o\0r\0d\0D\0o\0c\0u\0m\0e\0n\0t\0", 24};
constexpr std::size_t kHead = 64 * 1024;

// substr stops at the end of s, so a string shorter than the prefix just compares unequal.
bool starts_with(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}

// A well-formed UTF-8 head without NUL or other control bytes (tab, CR, LF and FF allowed).
bool looks_like_text(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') return false;
            if (c == 0x7F) return false;
            ++i;
            continue;
        }
        // The number of bytes that follow, told by the high bits of the first: 0xC3 gives 1 and
        // 0xE2 gives 2. A continuation byte without a start gives -1.
        int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        // 0xC0 and 0xC1 could only begin an overlong form of an ASCII character, which UTF-8
        // forbids.
        if (extra < 0 || (c == 0xC0 || c == 0xC1)) return false;
        if (i + extra >= s.size()) return true;  // a character cut by the end of the head
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

enum class Container { None, Zip, Ole };

Container container_of(std::string_view head) {
    if (starts_with(head, kZipMagic)) return Container::Zip;
    if (starts_with(head, kOleMagic)) return Container::Ole;
    return Container::None;
}

// The format of a head that is not a container.
Format plain_format(std::string_view head) {
    if (head.empty()) return Format::Empty;
    // The mark may stand a little way in, as some PDFs carry other bytes before their header.
    if (head.substr(0, 1024).find("%PDF-") != std::string_view::npos) return Format::Pdf;
    if (starts_with(head, std::string_view{"\x89PNG\r\n\x1A\n", 8})) return Format::Png;
    if (starts_with(head, std::string_view{"\xFF\xD8\xFF", 3})) return Format::Jpeg;
    if (starts_with(head, std::string_view{"II*\0", 4}) ||
        starts_with(head, std::string_view{"MM\0*", 4}))
        return Format::Tiff;
    // Has to come last: the head of a PDF can consist of printable characters alone and would pass
    // as text.
    if (looks_like_text(head)) return Format::Text;
    return Format::Unknown;
}

// Scans a container's bytes for the names that tell its kind; `found` sees each piece with the
// previous piece's tail prepended, so a name split between pieces is still seen.
class ContainerScan {
public:
    explicit ContainerScan(Container kind) : kind_(kind) {}

    void feed(std::string_view piece) {
        carry_.append(piece);
        if (kind_ == Container::Zip) {
            // Zip compresses the content of its entries but not their names, so a plain search of
            // the raw bytes finds the part.
            docx_ = docx_ || carry_.find(kDocxPart) != std::string::npos;
        } else {
            msg_ = msg_ || carry_.find(kMsgStream) != std::string::npos;
            word_ = word_ || carry_.find(kWordStream) != std::string::npos;
        }
        // The tail kept is longer than any name sought, the longest being 24 bytes, so a name cut
        // between two pieces is whole again in the next call. It also keeps memory at about one
        // piece.
        if (carry_.size() > 64) carry_.erase(0, carry_.size() - 64);
    }
    // For OLE only the e-mail mark settles it. Finding the Word stream does not, because an e-mail
    // mark further on would still overrule it in result().
    bool decided() const { return kind_ == Container::Zip ? docx_ : msg_; }
    Format result() const {
        if (kind_ == Container::Zip) return docx_ ? Format::Docx : Format::Unknown;
        // The raw bytes of an e-mail also contain the stream names of a .doc attached to it, so
        // the e-mail mark is asked first.
        if (msg_) return Format::Msg;
        return word_ ? Format::Doc : Format::Unknown;
    }

private:
    Container kind_;
    std::string carry_;
    bool docx_ = false, msg_ = false, word_ = false;
};

struct GUnref {
    void operator()(void* p) const {
        if (p) g_object_unref(p);
    }
};

// The kind of an OLE compound file told by the streams at the top of its directory (what a .doc
// holds inside, such as an embedded e-mail, does not count); nothing when the directory cannot be
// read.
std::optional<Format> ole_directory_format(std::string_view bytes) {
    // FALSE leaves the memory with the caller: the input reads from bytes directly and does not
    // free them.
    std::unique_ptr<GsfInput, GUnref> input(
        gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.data()),
                             static_cast<gsf_off_t>(bytes.size()), FALSE));
    if (!input) return std::nullopt;
    GError* err = nullptr;
    std::unique_ptr<GsfInfile, GUnref> ole(gsf_infile_msole_new(input.get(), &err));
    // An error that GLib hands back belongs to the caller and has to be freed.
    if (err) g_error_free(err);
    if (!ole) return std::nullopt;
    bool word = false, msg = false;
    const int n = gsf_infile_num_children(ole.get());
    for (int i = 0; i < n; ++i) {
        const char* raw = gsf_infile_name_by_index(ole.get(), i);
        if (!raw) continue;
        const std::string_view name(raw);
        word = word || name == "WordDocument";
        msg = msg || starts_with(name, "__substg1.0_") || name == "__properties_version1.0";
    }
    // Only top-level names are compared here, so unlike in the raw scan a Word stream means the
    // file itself is a Word document.
    if (word) return Format::Doc;
    if (msg) return Format::Msg;
    // The directory was readable but names neither kind, as with an old spreadsheet. That is a
    // final answer, whereas nullopt sends the caller on to the raw scan.
    return Format::Unknown;
}

}  // namespace

Format detect_format(std::string_view bytes) {
    const auto kind = container_of(bytes);
    if (kind == Container::None) return plain_format(bytes.substr(0, kHead));
    if (kind == Container::Ole) {
        // The scan below is the fallback for an OLE file whose directory cannot be read; a zip
        // goes there directly.
        if (const auto f = ole_directory_format(bytes)) return *f;
    }
    ContainerScan scan(kind);
    scan.feed(bytes);
    return scan.result();
}

Format detect_format_of_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened looks the same to the caller as one of an unknown format.
    if (!in) return Format::Unknown;
    std::vector<char> buf(kHead);
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    // Only the bytes really read count; a file shorter than the buffer leaves the rest of it as
    // zeros, which must not be judged.
    const std::string_view head(buf.data(), static_cast<std::size_t>(in.gcount()));
    const auto kind = container_of(head);
    if (kind == Container::None) return plain_format(head);
    if (kind == Container::Ole) {
        // The directory is read whole, wherever its sectors lie.
        std::string whole(head);
        // Reads on from the end of the head. The iterators use the stream's buffer directly, so a
        // file that fitted wholly into the head just adds nothing.
        whole.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return detect_format(whole);
    }
    ContainerScan scan(kind);
    scan.feed(head);
    // A zip may be large, so it is read in pieces of 1 MiB and reading stops as soon as the Word
    // part's name is seen.
    std::vector<char> piece(1 << 20);
    while (!scan.decided() && in) {
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        // The last piece is usually short and puts the stream in a failed state, yet its bytes
        // still have to be scanned; only an empty read ends the loop here.
        if (in.gcount() <= 0) break;
        scan.feed({piece.data(), static_cast<std::size_t>(in.gcount())});
    }
    return scan.result();
}

// Lists the same formats as is_accepted_format() in extract.cpp, so a new format has to be added
// in both. Without a default the compiler can warn about a value left out.
bool is_accepted(Format f) {
    switch (f) {
        case Format::Pdf:
        case Format::Png:
        case Format::Jpeg:
        case Format::Tiff:
        case Format::Doc:
        case Format::Docx:
        case Format::Msg:
            return true;
        case Format::Text:
        case Format::Empty:
        case Format::Unknown:
            return false;
    }
    return false;
}

// Unknown and Empty have no type and give an empty string, which callers should expect.
std::string mime_type_of(Format f) {
    switch (f) {
        case Format::Pdf:
            return "application/pdf";
        case Format::Png:
            return "image/png";
        case Format::Jpeg:
            return "image/jpeg";
        case Format::Tiff:
            return "image/tiff";
        case Format::Docx:
            return "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
        case Format::Doc:
            return "application/msword";
        case Format::Msg:
            return "application/vnd.ms-outlook";
        case Format::Text:
            return "text/plain";
        case Format::Unknown:
        case Format::Empty:
            return {};
    }
    return {};
}

// The views point at string literals, so they stay valid for the whole run.
std::string_view format_name(Format f) {
    switch (f) {
        case Format::Pdf:
            return "pdf";
        case Format::Png:
            return "png";
        case Format::Jpeg:
            return "jpeg";
        case Format::Tiff:
            return "tiff";
        case Format::Docx:
            return "docx";
        case Format::Doc:
            return "doc";
        case Format::Msg:
            return "msg";
        case Format::Text:
            return "text";
        case Format::Empty:
            return "empty";
        case Format::Unknown:
            return "unknown";
    }
    return "unknown";
}

Format format_of_mime_type(std::string_view mime) {
    // The search goes through mime_type_of(), so the two directions cannot disagree. Unknown and
    // Empty are left out because an empty MIME type would match them. The comparison is exact:
    // "text/plain; charset=utf-8" gives Unknown.
    constexpr std::array kAll{Format::Pdf,  Format::Png, Format::Jpeg, Format::Tiff,
                              Format::Docx, Format::Doc, Format::Msg,  Format::Text};
    for (auto f : kAll)
        if (mime_type_of(f) == mime) return f;
    return Format::Unknown;
}

}  // namespace merid::server::pipeline::extract
