/*
 * Checks a streaming form-data parser and the upload form built on it. Small builders join parts
 * around one shared boundary, the parser reads the body whole or in chosen pieces, and a recording
 * sink turns its callbacks back into a list that is compared with the expected parts. The same
 * parts must come out wherever the body is cut, and a malformed body must throw. The upload tests
 * then send whole requests through the form reader into a temporary directory, checking the
 * fields, the stored file, the refusals and that no file stays behind.
 */
#include "http/multipart.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/upload_form.hpp"
#include "support/server_process.hpp"
#include "util/crypto.hpp"

using namespace merid::server;

namespace {

// The file name is optional because a part without one is a plain field, while an empty name still
// marks a file. The defaulted comparison covers all four members, so lists of parts can be
// compared whole.
struct Part {
    std::string name;
    std::optional<std::string> filename;
    std::string content_type, data;
    bool operator==(const Part&) const = default;
};

// Lets a failed comparison print a readable part. The data shows as its size, since it may hold
// binary bytes or NULs.
std::ostream& operator<<(std::ostream& os, const Part& p) {
    return os << "{" << p.name << ", " << p.filename.value_or("(none)") << ", " << p.content_type
              << ", " << p.data.size() << " bytes}";
}

// Appends each piece to the newest part, so data split over many calls ends up the same as data
// given at once. begin_part must come first: parts.back() on an empty list is undefined.
class Collector : public http::MultipartSink {
public:
    std::vector<Part> parts;
    void begin_part(const http::PartHead& h) override {
        parts.push_back({h.name, h.filename, h.content_type, {}});
    }
    void part_data(std::string_view piece) override { parts.back().data.append(piece); }
    void end_part() override { ++ended; }
    // Compared with the number of parts in parse, so a part that is begun but not ended shows up
    // even when its data is right.
    int ended = 0;
};

// The value as a Content-Type header carries it. In a body two more dashes go in front, which the
// builders add.
const std::string kBoundary = "----formBoundary7MA4YWxk";

// Feeds the body in pieces cut at `cuts` (ascending offsets) and collects the parts.
std::vector<Part> parse(const std::string& body, const std::vector<std::size_t>& cuts = {}) {
    Collector c;
    http::MultipartParser p(kBoundary, c);
    std::size_t at = 0;
    // Cuts must ascend and stay within the body. A cut below the one before would wrap the
    // unsigned length and feed bytes twice. A cut at 0 or at the body's end just makes an empty
    // piece, which the parser has to accept.
    for (auto cut : cuts) {
        p.feed(std::string_view(body).substr(at, cut - at));
        at = cut;
    }
    p.feed(std::string_view(body).substr(at));
    // feed cannot know that no more bytes are coming, so a body that simply stops can be refused
    // only here.
    p.finish();
    EXPECT_EQ(c.ended, static_cast<int>(c.parts.size()));
    // A member of a local is not moved implicitly on return, so without std::move the parts would
    // be copied.
    return std::move(c.parts);
}

// Starts at 1 so that no piece is empty: "hello" gets the cuts 1 to 4 and goes in as five pieces
// of one byte.
std::vector<Part> parse_bytewise(const std::string& body) {
    std::vector<std::size_t> cuts;
    for (std::size_t i = 1; i < body.size(); ++i) cuts.push_back(i);
    return parse(body, cuts);
}

// The last line break belongs to the delimiter that follows, not to the value, so another part or
// closing() has to come next.
std::string field(const std::string& name, const std::string& value) {
    return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
           value + "\r\n";
}

// The file name goes in unescaped, so a quote in it would end the parameter early. An empty type
// still writes a Content-Type header, with nothing after the colon.
std::string file_part(const std::string& name, const std::string& filename, const std::string& type,
                      const std::string& bytes) {
    return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name +
           "\"; filename=\"" + filename + "\"\r\nContent-Type: " + type + "\r\n\r\n" + bytes +
           "\r\n";
}

std::string closing() {
    return "--" + kBoundary + "--\r\n";
}

TEST(Multipart, EveryCutOfTheBodyGivesTheSameParts) {
    // File bytes that look like the start of a boundary, a boundary without its line break and
    // bare line breaks: none of them may end the part.
    const std::string tricky = "%PDF-1.4\r\n--" + kBoundary.substr(0, 10) + "\r\n-\r\n\r\n\r--" +
                               kBoundary + "\n--" + kBoundary + std::string("\0\xff\r\n", 4) +
                               "end\r\n";
    // The text before the first delimiter and after the closing one belongs to no part and must
    // not reach the sink.
    const std::string body = "preamble\r\n" + field("case_id", "42") +
                             file_part("file", "scan.pdf", "application/pdf", tricky) +
                             field("mode", "process") + closing() + "epilogue";
    // The file bytes end in a line break of their own and file_part adds another. Just the added
    // one is dropped, so the data must equal the input to the last byte.
    const std::vector<Part> want = {{"case_id", std::nullopt, "", "42"},
                                    {"file", "scan.pdf", "application/pdf", tricky},
                                    {"mode", std::nullopt, "", "process"}};
    ASSERT_EQ(parse(body), want);
    for (std::size_t i = 0; i <= body.size(); ++i) {
        ASSERT_EQ(parse(body, {i}), want) << "cut at " << i;
    }
    // The middle piece is 7 bytes, far shorter than a delimiter, so a delimiter can be spread over
    // three pieces.
    for (std::size_t i = 0; i + 7 <= body.size(); i += 3) {
        ASSERT_EQ(parse(body, {i, i + 7}), want) << "cuts at " << i << " and " << i + 7;
    }
    EXPECT_EQ(parse_bytewise(body), want);
    // Pieces about as long as the delimiter: a delimiter straddles two of them in every way.
    const std::size_t delimiter = kBoundary.size() + 4;
    // The boundary has 24 characters; a line break and two dashes make 28, so the pieces run from
    // 25 to 30 bytes.
    for (std::size_t size = delimiter - 3; size <= delimiter + 2; ++size) {
        std::vector<std::size_t> cuts;
        for (std::size_t at = size; at < body.size(); at += size) cuts.push_back(at);
        ASSERT_EQ(parse(body, cuts), want) << "pieces of " << size;
    }
}

TEST(Multipart, HeaderOddities) {
    struct Case {
        const char* name;
        std::string head;  // the part's header block, without the blank line
        Part want;
    };
    const std::string disp = "Content-Disposition: ";
    // The expected type is in lower case without its parameters. In a quoted value a backslash
    // escapes a quote but stays in front of other characters, so \"b\" loses its backslashes while
    // C:\Users keeps them. The percent-encoded %E2%82%AC becomes three raw bytes.
    const std::vector<Case> cases = {
        {"names of any case, blanks around values",
         "content-disposition:   form-data ;  name=\"file\" ;filename=\"a.pdf\"  \r\n"
         "CONTENT-TYPE:  Application/PDF ; charset=binary",
         {"file", "a.pdf", "application/pdf", "x"}},
        {"unquoted parameters",
         disp + "form-data; name=file; filename=plain.pdf",
         {"file", "plain.pdf", "", "x"}},
        {"escaped quote and a Windows path kept as sent",
         disp + R"(form-data; name="file"; filename="C:\Users\a \"b\".pdf")",
         {"file", R"(C:\Users\a "b".pdf)", "", "x"}},
        {"a semicolon inside quotes",
         disp + "form-data; name=\"file\"; filename=\"a;b.pdf\"",
         {"file", "a;b.pdf", "", "x"}},
        {"extended file name wins",
         disp + "form-data; name=\"file\"; filename=\"EUR.pdf\"; filename*=UTF-8''%E2%82%AC.pdf",
         {"file", "\xE2\x82\xAC.pdf", "", "x"}},
        {"extended name in another charset is ignored",
         disp + "form-data; name=\"file\"; filename=\"a.pdf\"; filename*=ISO-8859-1''%A4.pdf",
         {"file", "a.pdf", "", "x"}},
        {"an empty file name is still a file part",
         disp + "form-data; name=\"file\"; filename=\"\"",
         {"file", "", "", "x"}},
        {"folded header line",
         disp + "form-data;\r\n name=\"case_id\"",
         {"case_id", std::nullopt, "", "x"}},
        {"unknown headers ignored",
         "X-Extra: 1\r\n" + disp + "form-data; name=\"mode\"",
         {"mode", std::nullopt, "", "x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = "--" + kBoundary + "\r\n" + c.head + "\r\n\r\nx\r\n" + closing();
        EXPECT_EQ(parse(body), std::vector<Part>{c.want});
        // One byte at a time splits names, escapes and line breaks inside the header block, which
        // must not change the result.
        EXPECT_EQ(parse_bytewise(body), std::vector<Part>{c.want});
    }
    // Blanks after a boundary are padding; a part may hold nothing.
    const std::string padded =
        "--" + kBoundary + "  \t\r\n" + disp + "form-data; name=\"a\"\r\n\r\n" + "\r\n" + closing();
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(parse(padded), (std::vector<Part>{{"a", std::nullopt, "", ""}}));
}

TEST(Multipart, MalformedFormsAreRefused) {
    const std::string disp = "Content-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n";
    // The first 20 characters of disp are the header name and its colon, so that body stops in the
    // middle of a header line. Short unknown headers are accepted in the test above, so the
    // 20000-byte one is refused for its length.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"no closing boundary", "--" + kBoundary + "\r\n" + disp},
        {"cut inside a part", "--" + kBoundary + "\r\n" + disp.substr(0, 20)},
        {"nothing but a preamble", "hello"},
        {"empty body", ""},
        {"no field name",
         "--" + kBoundary + "\r\nContent-Disposition: form-data\r\n\r\nx\r\n" + closing()},
        {"no disposition",
         "--" + kBoundary + "\r\nContent-Type: text/plain\r\n\r\nx\r\n" + closing()},
        {"not form-data", "--" + kBoundary +
                              "\r\nContent-Disposition: attachment; name=\"a\"\r\n\r\nx\r\n" +
                              closing()},
        {"header without a colon",
         "--" + kBoundary + "\r\nContent-Disposition form-data\r\n\r\nx\r\n" + closing()},
        {"unclosed quote", "--" + kBoundary +
                               "\r\nContent-Disposition: form-data; name=\"a\r\n\r\nx\r\n" +
                               closing()},
        {"text after a boundary", "--" + kBoundary + "junk\r\n" + disp + closing()},
        {"endless headers",
         "--" + kBoundary + "\r\nX-Long: " + std::string(20000, 'a') + "\r\n" + disp + closing()},
    };
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW(parse(body), http::MultipartError);
        EXPECT_THROW(parse_bytewise(body), http::MultipartError);
    }
}

TEST(Multipart, BoundaryFromTheContentType) {
    // The result is unquoted but keeps leading dashes that are part of the value. RFC 2046 allows
    // 70 characters, so 71 is one too many. A missing or empty boundary, or another media type,
    // gives no value.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"multipart/form-data; boundary=abc", "abc"},
        {"Multipart/Form-Data;boundary=\"a b:c\"", "a b:c"},
        {"multipart/form-data; charset=utf-8; boundary=----x", "----x"},
        {"multipart/form-data", std::nullopt},
        {"multipart/form-data; boundary=", std::nullopt},
        {"multipart/form-data; boundary=" + std::string(71, 'a'), std::nullopt},
        {"multipart/mixed; boundary=abc", std::nullopt},
        {"application/json", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [type, want] : cases) EXPECT_EQ(http::form_data_boundary(type), want) << type;
}

// The upload form over a whole body: its fields, its one file on disk, and nothing left
// behind when it is refused.
TEST(UploadForm, FieldsAndTheOneFile) {
    util::crypto_init();
    const auto dir = merid::test::make_temp_dir("upload-form");
    // Not created here: is_empty throws on a missing path, so the check after the first block also
    // shows that reading a form makes the directory.
    const auto incoming = dir / "incoming";
    const auto read = [&](const std::string& body, std::vector<std::string>* seen_case = nullptr) {
        http::Request req;
        req.headers["content-type"] = "multipart/form-data; boundary=" + kBoundary;
        req.body = body;
        return pipeline::read_upload_form(req, incoming, [&](const std::string& id) {
            if (seen_case) seen_case->push_back(id);
        });
    };
    const std::string pdf = "%PDF-1.4 bytes";
    {
        // The block ends the form's life before the directory is checked, because the stored file
        // goes away with the form.
        std::vector<std::string> seen;
        // The sent name mixes both kinds of separator, and the unknown field is dropped without
        // refusing the form.
        auto form = read(field("case_id", "7") + file_part("file", "..\\dir/scan.pdf", "", pdf) +
                             field("extra", "ignored") + closing(),
                         &seen);
        EXPECT_EQ(seen, std::vector<std::string>{"7"});
        EXPECT_EQ(form.fields.at("case_id"), "7");
        EXPECT_FALSE(form.fields.count("extra"));
        ASSERT_TRUE(form.file);
        EXPECT_EQ(form.filename, "scan.pdf");
        EXPECT_EQ(form.file->size(), static_cast<std::int64_t>(pdf.size()));
        EXPECT_EQ(form.sha256, util::sha256_hex(pdf));
        EXPECT_TRUE(std::filesystem::exists(form.file->path()));
    }
    EXPECT_TRUE(std::filesystem::is_empty(incoming)) << "a form that goes away takes its file";
    EXPECT_FALSE(read(field("case_id", "7") + closing()).file) << "no file part";

    struct Refusal {
        const char* name;
        std::string body;
        std::string content_type;
        int status;
    };
    const std::string type = "multipart/form-data; boundary=" + kBoundary;
    // The 17 parts have different, unknown names, which are ignored in small numbers, so it is
    // their count that is refused. In the cut body the file part has already begun, so the refusal
    // also has to remove a partly received file.
    const std::vector<Refusal> refusals = {
        {"a second file part",
         file_part("file", "a.pdf", "", pdf) + file_part("file", "b.pdf", "", pdf) + closing(),
         type, 422},
        {"a field sent twice", field("case_id", "1") + field("case_id", "2") + closing(), type,
         422},
        {"a field too long", field("source", std::string(2000, 'a')) + closing(), type, 422},
        {"cut before its end", field("case_id", "1") + file_part("file", "a.pdf", "", pdf), type,
         422},
        {"not a form", "{}", "application/json", 422},
        {"too many parts",
         [&] {
             std::string b;
             for (int i = 0; i < 17; ++i) b += field("f" + std::to_string(i), "x");
             return b + closing();
         }(),
         type, 422},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        http::Request req;
        req.headers["content-type"] = r.content_type;
        req.body = r.body;
        // Another exception type would escape and fail the test, so a parsing error too must
        // arrive as an ApiError with a status and a text.
        try {
            pipeline::read_upload_form(req, incoming, [](const std::string&) {});
            ADD_FAILURE() << "accepted";
        } catch (const http::ApiError& e) {
            EXPECT_EQ(e.status, r.status) << e.detail;
            EXPECT_FALSE(e.detail.empty());
        }
        // exists comes first because is_empty throws when the directory is missing.
        EXPECT_TRUE(!std::filesystem::exists(incoming) || std::filesystem::is_empty(incoming));
    }
    std::filesystem::remove_all(dir);
}

TEST(UploadForm, SafeFileNames) {
    // Both slashes separate, and a name with nothing usable left becomes "document". The limit is
    // 255 bytes and may cost the extension. In the last case 254 letters and a three-byte
    // character make 257; cutting at 255 would split the character, so it is dropped whole.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"scan.pdf", "scan.pdf"},
        {"C:\\Users\\x\\scan.pdf", "scan.pdf"},
        {"../../etc/passwd", "passwd"},
        {"  spaced.pdf  ", "spaced.pdf"},
        {"bad\r\nname\t.pdf", "badname.pdf"},
        {"", "document"},
        {"dir/", "document"},
        {"..", "document"},
        {std::string(300, 'a') + ".pdf", std::string(255, 'a')},
        {std::string(254, 'a') + "\xE2\x82\xAC", std::string(254, 'a')},
    };
    for (const auto& [sent, want] : cases) EXPECT_EQ(pipeline::safe_file_name(sent), want) << sent;
}

}  // namespace
