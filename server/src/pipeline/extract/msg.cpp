/*
 * Opens an Outlook message as a compound file held in memory and turns it into one page of text
 * plus a list of attachments. Properties are streams with fixed names, so string_prop and
 * binary_prop build a name and read it through stream, while fixed_prop searches one shared table
 * of small values. read_msg joins the header lines with the body from body_of, then collects the
 * files with attachments_of. Only failing to open the container throws; an absent property is a
 * nullopt that leads to a fallback or an omitted line.
 */
#include "pipeline/extract/msg.hpp"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "pipeline/extract/mail_text.hpp"

namespace merid::server::pipeline::extract {

namespace {

// libgsf objects are reference-counted GObjects, so a GPtr owns one reference and gives it back on
// each way out, exceptions included.
template <class T>
struct GUnref {
    void operator()(T* p) const {
        if (p) g_object_unref(p);
    }
};
template <class T>
using GPtr = std::unique_ptr<T, GUnref<T>>;

// A message's attachments past this many are not filed.
constexpr int kMaxAttachments = 200;

std::string bad_message() {
    return "The Outlook message is damaged and cannot be read. Save it again from Outlook (File › "
           "Save As › Outlook Message Format) and upload the new file.";
}

// Keeps apart a stream that is absent or unreadable (nullopt) and one that exists but has no bytes
// (an empty string). A null input is accepted, so stream can pass on a failed lookup unchecked.
std::optional<std::string> read_all(GsfInput* in) {
    if (!in) return std::nullopt;
    const auto size = gsf_input_size(in);
    if (size < 0) return std::nullopt;
    std::string out(static_cast<std::size_t>(size), '\0');
    if (size > 0 && !gsf_input_read(in, static_cast<std::size_t>(size),
                                    reinterpret_cast<guint8*>(out.data()))) {
        return std::nullopt;
    }
    return out;
}

std::optional<std::string> stream(GsfInfile* dir, const std::string& name) {
    GPtr<GsfInput> in(gsf_infile_child_by_name(dir, name.c_str()));
    return read_all(in.get());
}

// Stops at the first NUL and ignores an odd last byte. A surrogate pair is joined before encoding:
// D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
std::string utf16le_to_utf8(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        std::uint32_t cp = static_cast<unsigned char>(s[i]) |
                           static_cast<std::uint32_t>(static_cast<unsigned char>(s[i + 1])) << 8;
        if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < s.size()) {
            const std::uint32_t lo =
                static_cast<unsigned char>(s[i + 2]) |
                static_cast<std::uint32_t>(static_cast<unsigned char>(s[i + 3])) << 8;
            if (lo >= 0xDC00 && lo < 0xE000) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                i += 2;
            }
        }
        if (cp == 0) break;
        append_utf8(out, cp);
    }
    return out;
}

// A string property: Unicode (001F) or 8-bit (001E).
std::optional<std::string> string_prop(GsfInfile* dir, std::string_view id) {
    const std::string base = "__substg1.0_" + std::string(id);
    // The Unicode stream wins whenever it exists, even if empty; the 8-bit one is read only in its
    // absence.
    if (auto u = stream(dir, base + "001F")) return utf16le_to_utf8(*u);
    if (auto a = stream(dir, base + "001E")) {
        std::string out;
        for (unsigned char ch : *a) {
            if (ch == 0) break;
            // Each byte is taken as the code point of the same value, so 0xE9 becomes the two
            // UTF-8 bytes of "é".
            append_utf8(out, ch);
        }
        return out;
    }
    return std::nullopt;
}

std::optional<std::string> binary_prop(GsfInfile* dir, std::string_view id) {
    return stream(dir, "__substg1.0_" + std::string(id) + "0102");
}

// A fixed-size property from the storage's property stream; `header` is its header's length
// (32 for the message itself, 8 for an attachment or recipient).
std::optional<std::uint64_t> fixed_prop(GsfInfile* dir, std::uint16_t id, std::size_t header) {
    const auto props = stream(dir, "__properties_version1.0");
    if (!props) return std::nullopt;
    // Entries are 16 bytes long, with the id in bytes 2 and 3 and the value in bytes 8 to 15, both
    // little-endian. The first match wins and an incomplete last entry is ignored. A wrong
    // `header` would shift every entry and make the ids meaningless.
    for (std::size_t at = header; at + 16 <= props->size(); at += 16) {
        const auto* p = reinterpret_cast<const unsigned char*>(props->data() + at);
        const std::uint16_t pid = static_cast<std::uint16_t>(p[2] | p[3] << 8);
        if (pid != id) continue;
        std::uint64_t v = 0;
        // Builds the value from its highest byte down, so the result does not depend on the byte
        // order of the machine.
        for (int k = 7; k >= 0; --k) v = v << 8 | p[8 + k];
        return v;
    }
    return std::nullopt;
}

// A FILETIME as "YYYY-MM-DD HH:MM UTC".
std::string sent_text(std::uint64_t filetime) {
    constexpr std::uint64_t kEpochDiff = 116444736000000000ULL;  // 1601 to 1970 in 100 ns
    // An earlier time would wrap around in the unsigned subtraction below. The empty result makes
    // read_msg leave out the "Sent" line.
    if (filetime < kEpochDiff) return {};
    // A second has 10,000,000 units of 100 ns: 864,000,000,000 units past the epoch are 86,400
    // seconds, printed as "1970-01-02 00:00 UTC".
    const std::time_t t = static_cast<std::time_t>((filetime - kEpochDiff) / 10000000ULL);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M UTC", &tm);
    return buf;
}

// Takes the first form that has content: plain text, HTML, then compressed RTF. An empty plain
// body does not count, so the HTML still gets its turn. The HTML may be stored as binary or as a
// string, and the string is tried only when there is no binary stream.
std::string body_of(GsfInfile* msg) {
    if (auto plain = string_prop(msg, "1000"); plain && !plain->empty()) return *plain;
    std::optional<std::string> html = binary_prop(msg, "1013");
    if (!html) html = string_prop(msg, "1013");
    if (html && !html->empty()) return html_text(*html);
    if (auto rtf = binary_prop(msg, "1009")) {
        if (auto raw = decompress_rtf(*rtf)) return rtf_text(*raw);
    }
    return {};
}

std::vector<Attachment> attachments_of(GsfInfile* msg) {
    std::vector<Attachment> out;
    const int n = gsf_infile_num_children(msg);
    // The limit counts attachments kept, not children looked at, since a message also has many
    // property streams among its children.
    for (int i = 0; i < n && static_cast<int>(out.size()) < kMaxAttachments; ++i) {
        const char* name = gsf_infile_name_by_index(msg, i);
        if (!name || std::string_view(name).rfind("__attach_version1.0_", 0) != 0) continue;
        GPtr<GsfInput> child(gsf_infile_child_by_index(msg, i));
        if (!child || !GSF_IS_INFILE(child.get())) continue;
        // `dir` borrows from `child` and is valid only as long as `child` lives, that is, within
        // this turn of the loop.
        auto* dir = GSF_INFILE(child.get());
        auto data = binary_prop(dir, "3701");
        if (!data || data->empty()) continue;  // embedded messages and links carry no bytes here
        // Three properties are tried for the name, an empty one counting as absent; with none
        // usable the file is called "attachment". Names are not made unique, so callers may get
        // the same one twice.
        auto filename = string_prop(dir, "3707");
        if (!filename || filename->empty()) filename = string_prop(dir, "3704");
        if (!filename || filename->empty()) filename = string_prop(dir, "3001");
        Attachment a;
        a.filename = filename && !filename->empty() ? *filename : "attachment";
        a.bytes = std::move(*data);
        out.push_back(std::move(a));
    }
    return out;
}

}  // namespace

Extraction read_msg(std::string_view bytes) {
    // FALSE tells libgsf not to free the buffer. It reads from the caller's bytes directly, so
    // they must stay in place until this function returns.
    GPtr<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.data()),
                                              static_cast<gsf_off_t>(bytes.size()), FALSE));
    if (!input) throw Unreadable(bad_message());
    GError* err = nullptr;
    GPtr<GsfInfile> msg(gsf_infile_msole_new(input.get(), &err));
    if (err) g_error_free(err);
    if (!msg) throw Unreadable(bad_message());

    std::string head;
    // Leaves out the label when there is no value, so the header block holds no empty lines.
    auto line = [&](const char* label, const std::optional<std::string>& value) {
        if (value && !value->empty()) head += std::string(label) + ": " + *value + "\n";
    };
    auto from = string_prop(msg.get(), "0C1A");
    const auto address = string_prop(msg.get(), "5D01");
    if (address && !address->empty()) {
        // Gives "name <address>" when both are known and differ, otherwise the address alone, so
        // an address stored as the name is not shown twice.
        from =
            from && !from->empty() && *from != *address ? *from + " <" + *address + ">" : *address;
    }
    line("From", from);
    line("To", string_prop(msg.get(), "0E04"));
    line("Cc", string_prop(msg.get(), "0E03"));
    auto sent = fixed_prop(msg.get(), 0x0039, 32);
    if (!sent) sent = fixed_prop(msg.get(), 0x0E06, 32);
    if (sent) line("Sent", sent_text(*sent));
    line("Subject", string_prop(msg.get(), "0037"));

    Extraction out;
    PageText page;
    page.page = 1;
    const auto body = body_of(msg.get());
    // The blank line between headers and body appears only when there are headers.
    page.text = head.empty() ? body : head + "\n" + body;
    out.pages.push_back(std::move(page));
    out.attachments = attachments_of(msg.get());
    return out;
}

}  // namespace merid::server::pipeline::extract
