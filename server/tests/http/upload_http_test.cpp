// Uploads against the real service: the type from the bytes, duplicates and updated versions,
// refusals, the size limit, a client that goes away, and the processing trace.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <thread>

#include "store/database.hpp"
#include "support/demo_users.hpp"
#include "support/jobs.hpp"
#include "support/server_process.hpp"
#include "util/crypto.hpp"

using namespace merid::test;
namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

const std::string kBoundary = "----uploadTestBoundary3f9a";
const std::string kFormType = "multipart/form-data; boundary=" + kBoundary;
const std::string kUnsupported = " is not allowed. Accepted: PDF, PNG, JPEG, TIFF, DOC, DOCX, MSG.";

struct FilePart {
    std::string filename, type, bytes;
};

std::string field(const std::string& name, const std::string& value) {
    return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
           value + "\r\n";
}

std::string file_head(const FilePart& f) {
    std::string h = "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"file\"; " +
                    "filename=\"" + f.filename + "\"\r\n";
    if (!f.type.empty()) h += "Content-Type: " + f.type + "\r\n";
    return h + "\r\n";
}

std::string form(const std::vector<std::pair<std::string, std::string>>& fields,
                 const std::optional<FilePart>& file) {
    std::string body;
    if (file) body += file_head(*file) + file->bytes + "\r\n";
    for (const auto& [k, v] : fields) body += field(k, v);
    return body + "--" + kBoundary + "--\r\n";
}

// A one-page PDF without a text layer, with a correct cross-reference table.
std::string pdf_without_text() {
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const auto xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (auto o : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

int connect_to(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        throw std::runtime_error("cannot connect");
    }
    return fd;
}

bool send_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const auto n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string request_head(const std::string& token, std::uint64_t length) {
    return "POST /api/pipeline/upload HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
           "Authorization: Bearer " +
           token + "\r\nContent-Type: " + kFormType +
           "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

// Sends an upload whose file holds `file_size` bytes (a PDF header, then zeros) without ever
// holding it whole; returns the status line's code (0 when no answer came).
int upload_generated(std::uint16_t port, const std::string& token, std::int64_t case_id,
                     std::uint64_t file_size) {
    const std::string head = field("case_id", std::to_string(case_id)) + field("mode", "stage") +
                             file_head({"big.pdf", "application/pdf", ""});
    const std::string tail = "\r\n--" + kBoundary + "--\r\n";
    const int fd = connect_to(port);
    send_all(fd, request_head(token, head.size() + file_size + tail.size()) + head);
    std::string chunk(1 << 20, '\0');
    std::string first = chunk;
    first.replace(0, 9, "%PDF-1.4\n");
    bool open = true;
    for (std::uint64_t sent = 0; open && sent < file_size;) {
        const auto n = std::min<std::uint64_t>(chunk.size(), file_size - sent);
        open = send_all(fd, std::string_view(sent == 0 ? first : chunk).substr(0, n));
        sent += n;
    }
    if (open) send_all(fd, tail);
    std::string answer;
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, n);
    ::close(fd);
    return answer.size() > 12 ? std::stoi(answer.substr(9, 3)) : 0;
}

bool eventually(const std::function<bool()>& done, int tenths = 100) {
    for (int i = 0; i < tenths; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

struct Fixture {
    ServerProcess server;
    std::map<std::string, std::string> tokens;
    std::vector<std::int64_t> own_cases;  // the first firm's cases Eleanor sees
    std::int64_t hidden_case = 0;         // a case Eleanor does not see
    std::vector<std::string> pdfs;        // demo PDFs with text, of cases other than the first two

    Fixture() {
        merid::server::util::crypto_init();
        for (const auto& c : server.credentials()) tokens[c.email] = server.login(c);
        std::set<std::int64_t> eleanor;
        for (const auto& row : cases(kEleanor)) {
            if (row.at("defense_firm").as_string() == kFirstFirm)
                own_cases.push_back(row.at("id").as_int64());
            eleanor.insert(row.at("id").as_int64());
        }
        for (const auto& row : cases(kAdmin)) {
            if (!eleanor.count(row.at("id").as_int64())) hidden_case = row.at("id").as_int64();
        }
        wait_for_jobs(server);
        for (std::size_t i = 2; i < own_cases.size() && pdfs.size() < 4; ++i) {
            for (const auto& d : documents(own_cases[i])) {
                if (d.at("content_type").as_string() != "application/pdf") continue;
                const auto bytes = server.get(
                    "/api/pipeline/document/" + std::to_string(d.at("id").as_int64()) + "/content",
                    tokens.at(kEleanor));
                if (bytes.status == 200 && d.at("text_extracted").as_bool())
                    pdfs.push_back(bytes.body);
                if (pdfs.size() == 4) break;
            }
        }
    }

    json::array cases(const std::string& email) {
        return json::parse(server.get("/api/cases", tokens.at(email)).body).at("cases").as_array();
    }
    json::array documents(std::int64_t case_id) {
        return json::parse(
                   server.get("/api/cases/" + std::to_string(case_id), tokens.at(kAdmin)).body)
            .at("documents")
            .as_array();
    }
    HttpResult upload(const std::string& body, const std::string& email = kEleanor,
                      const std::string& type = kFormType) {
        return http_request(
            server.port(), "POST", "/api/pipeline/upload", body,
            {{"Authorization", "Bearer " + tokens.at(email)}, {"Content-Type", type}});
    }
    json::object trace(std::int64_t id) {
        const auto r = server.get("/api/pipeline/trace/" + std::to_string(id), tokens.at(kEleanor));
        EXPECT_EQ(r.status, 200) << r.body;
        return json::parse(r.body).as_object();
    }
    fs::path incoming() const { return server.data_dir() / "documents" / "incoming"; }
    bool incoming_empty() const { return !fs::exists(incoming()) || fs::is_empty(incoming()); }
    std::int64_t count(const std::string& sql, const std::string& arg) const {
        merid::server::store::Connection c(server.data_dir() / "merid.sqlite3");
        auto st = c.prepare(sql);
        st.bind(1, arg);
        st.step();
        return st.get_int(0);
    }
};

std::string detail_of(const HttpResult& r) {
    boost::system::error_code ec;
    const auto v = json::parse(r.body, ec);
    if (ec || !v.is_object() || !v.as_object().contains("detail")) return {};
    return std::string(v.at("detail").as_string());
}

TEST(UploadHttp, TypeFromTheBytesDuplicatesAndUpdatedVersions) {
    Fixture f;
    ASSERT_GE(f.own_cases.size(), 3u);
    ASSERT_EQ(f.pdfs.size(), 4u) << "the demo has PDFs with text";
    const auto dst = std::to_string(f.own_cases[0]);
    const auto dst2 = std::to_string(f.own_cases[1]);
    const std::string docx_type =
        "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
    const std::string broken = "%PDF-1.4\nthis is no readable PDF\n%%EOF\n";

    struct Want {
        std::string status;
        std::string duplicate_match;  // "" for a new document
        int existing_step;            // the step whose document a skip names
        bool overwrite_allowed;
        int replaces_step;  // the step whose document an updated version replaces
    };
    const Want filed{"processing", "", -1, false, -1};
    const auto skipped = [](const char* match, int step) {
        return Want{"skipped", match, step, std::string_view(match) == "filename", -1};
    };
    const auto replacing = [](int step) { return Want{"processing", "", -1, false, step}; };
    struct Step {
        const char* name;
        std::string case_id;
        FilePart file;
        std::vector<std::pair<std::string, std::string>> extra;
        Want want;
    };
    const std::vector<Step> steps = {
        {"a PDF named .docx is a PDF", dst, {"brief.docx", docx_type, f.pdfs[0]}, {}, filed},
        {"a PDF sent as text/plain is a PDF",
         dst,
         {"notes.txt", "text/plain", f.pdfs[1]},
         {},
         filed},
        {"the same bytes in the same case",
         dst,
         {"again.pdf", "application/pdf", f.pdfs[0]},
         {},
         skipped("content", 0)},
        {"the same bytes in another case", dst2, {"brief.docx", "", f.pdfs[0]}, {}, filed},
        {"the same name with other bytes",
         dst,
         {"brief.docx", docx_type, f.pdfs[2]},
         {},
         skipped("filename", 0)},
        {"resent as an updated version",
         dst,
         {"brief.docx", docx_type, f.pdfs[2]},
         {{"allow_overwrite", "true"}, {"mode", "process"}},
         replacing(0)},
        {"an updated version that cannot be read",
         dst,
         {"notes.txt", "application/pdf", broken},
         {{"allow_overwrite", "true"}},
         replacing(1)},
        {"staged for a batch run",
         dst,
         {"later.pdf", "application/pdf", f.pdfs[3]},
         {{"mode", "stage"}, {"source", "NYSCEF"}},
         Want{"staged", "", -1, false, -1}},
        {"a PDF without text",
         dst,
         {"blank.pdf", "application/pdf", pdf_without_text()},
         {},
         filed},
    };
    std::vector<std::int64_t> ids;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const auto& s = step.want;
        auto fields = step.extra;
        fields.insert(fields.begin(), {"case_id", step.case_id});
        const auto r = f.upload(form(fields, step.file));
        ASSERT_EQ(r.status, 200) << r.body;
        const auto o = json::parse(r.body).as_object();
        EXPECT_EQ(o.at("status").as_string(), s.status);
        EXPECT_EQ(o.at("filename").as_string(), step.file.filename);
        EXPECT_EQ(o.at("overwrite_allowed").as_bool(), s.overwrite_allowed);
        if (s.status == "skipped") {
            EXPECT_FALSE(o.contains("document_id"));
            EXPECT_EQ(o.at("duplicate_match").as_string(), s.duplicate_match);
            EXPECT_EQ(o.at("existing_document_id").as_int64(), ids.at(s.existing_step));
            EXPECT_EQ(o.at("existing_filename").as_string(),
                      steps.at(s.existing_step).file.filename);
            EXPECT_FALSE(o.at("detail").as_string().empty());
            ids.push_back(0);
            continue;
        }
        EXPECT_FALSE(o.contains("duplicate_match"));
        EXPECT_EQ(o.at("content_type").as_string(), "application/pdf");
        ids.push_back(o.at("document_id").as_int64());
        if (s.replaces_step >= 0) {
            EXPECT_EQ(o.at("supersession").at("status").as_string(), "pending");
            EXPECT_EQ(o.at("supersession").at("replaces_document_id").as_int64(),
                      ids.at(s.replaces_step));
        } else {
            EXPECT_FALSE(o.contains("supersession"));
        }
    }
    EXPECT_NE(ids[3], ids[0]) << "another case gets its own document";
    const auto sha = merid::server::util::sha256_hex(f.pdfs[0]);
    EXPECT_EQ(f.count("SELECT count(*) FROM blobs WHERE sha256 = ?", sha), 1);
    EXPECT_EQ(f.count("SELECT count(*) FROM documents WHERE sha256 = ?", sha), 3)
        << "its demo document and two uploads share one stored file";
    EXPECT_TRUE(fs::exists(f.server.data_dir() / "documents" / sha.substr(0, 2) / sha));

    wait_for_jobs(f.server);
    const auto updated = f.trace(ids[5]);
    EXPECT_EQ(updated.at("status").as_string(), "complete");
    EXPECT_EQ(updated.at("supersession").at("status").as_string(), "applied");
    EXPECT_EQ(updated.at("indexing").at("status").as_string(), "queryable");
    EXPECT_TRUE(updated.at("queryable").as_bool());
    EXPECT_GT(updated.at("indexing").at("chunk_count").as_int64(), 0);
    const auto replaced = f.trace(ids[0]);
    EXPECT_EQ(replaced.at("superseded_by").as_int64(), ids[5]);
    EXPECT_FALSE(replaced.at("queryable").as_bool());
    // The replaced version leaves the case's documents list and count; its successor is listed.
    std::set<std::int64_t> listed;
    for (const auto& d : f.documents(f.own_cases[0])) listed.insert(d.at("id").as_int64());
    EXPECT_FALSE(listed.count(ids[0])) << "a superseded document is not listed";
    EXPECT_TRUE(listed.count(ids[5]));
    for (const auto& row : f.cases(kEleanor)) {
        if (row.at("id").as_int64() == f.own_cases[0]) {
            EXPECT_EQ(row.at("doc_count").as_int64(), static_cast<std::int64_t>(listed.size()));
        }
    }

    const auto refused = f.trace(ids[6]);
    EXPECT_EQ(refused.at("status").as_string(), "failed");
    EXPECT_EQ(refused.at("supersession").at("status").as_string(), "refused");
    EXPECT_EQ(refused.at("indexing").at("status").as_string(), "supersession_refused");
    EXPECT_FALSE(refused.at("error").as_string().empty());
    EXPECT_EQ(refused.at("retry_count").as_int64(), 0) << "an unreadable file is not retried";
    const auto kept = f.trace(ids[1]);
    EXPECT_TRUE(kept.at("superseded_by").is_null()) << "the old version stays operative";
    EXPECT_TRUE(kept.at("queryable").as_bool());

    const auto staged = f.trace(ids[7]);
    EXPECT_EQ(staged.at("status").as_string(), "staged");
    EXPECT_EQ(staged.at("stage").as_string(), "queued");
    EXPECT_EQ(f.count("SELECT count(*) FROM jobs WHERE document_id = ?", std::to_string(ids[7])),
              0);

    const auto blank = f.trace(ids[8]);
    EXPECT_EQ(blank.at("status").as_string(), "complete");
    EXPECT_EQ(blank.at("stage").as_string(), "complete");
    EXPECT_EQ(blank.at("indexing").at("status").as_string(), "no_text");
    EXPECT_FALSE(blank.at("review_state").at("text_extracted").as_bool());
    EXPECT_EQ(blank.at("supersession").at("status").as_string(), "not_applicable");
    EXPECT_EQ(blank.at("case_id").as_int64(), f.own_cases[0]);
    EXPECT_FALSE(blank.at("timestamps").at("completed_at").is_null());

    // The case page lists what the uploads filed, as the bytes are.
    for (const auto& d : f.documents(f.own_cases[0])) {
        if (d.at("id").as_int64() == ids[5]) {
            EXPECT_TRUE(d.at("superseded_by").is_null());
            EXPECT_EQ(d.at("content_type").as_string(), "application/pdf");
        }
        if (d.at("id").as_int64() == ids[7]) {
            EXPECT_EQ(d.at("source").as_string(), "NYSCEF");
        }
    }
    EXPECT_TRUE(f.incoming_empty());
}

TEST(UploadHttp, RefusalsStoreNothing) {
    Fixture f;
    ASSERT_FALSE(f.own_cases.empty());
    ASSERT_GT(f.hidden_case, 0);
    const auto dst = std::to_string(f.own_cases[0]);
    const FilePart pdf{"fine.pdf", "application/pdf", "%PDF-1.4\n%%EOF\n"};
    struct Refusal {
        const char* name;
        std::string body;
        std::string email = kEleanor;
        std::string type = kFormType;
        int status;
        std::string detail;  // "" when any detail will do
    };
    const std::vector<Refusal> cases = {
        {"an empty file", form({{"case_id", dst}}, FilePart{"empty.pdf", "application/pdf", ""}),
         kEleanor, kFormType, 422,
         "File is empty (0 bytes). Please try again or use the file picker instead of "
         "drag-and-drop."},
        {"text named .pdf",
         form({{"case_id", dst}}, FilePart{"notes.pdf", "application/pdf", "just words\n"}),
         kEleanor, kFormType, 422, "File type \"text/plain\"" + kUnsupported},
        {"unknown bytes",
         form({{"case_id", dst}},
              FilePart{"a.zip", "application/zip", std::string("\0\1\2\xff", 4)}),
         kEleanor, kFormType, 422, "File type \"application/zip\"" + kUnsupported},
        {"no file", form({{"case_id", dst}}, std::nullopt), kEleanor, kFormType, 422,
         "No file selected"},
        {"no case", form({}, pdf), kEleanor, kFormType, 422, ""},
        {"a case id that is no id", form({{"case_id", "12a"}}, pdf), kEleanor, kFormType, 422, ""},
        {"a case that does not exist", form({{"case_id", "999999"}}, pdf), kEleanor, kFormType, 404,
         "Case not found"},
        {"a case of another firm, named after the file",
         form({{"case_id", std::to_string(f.hidden_case)}}, pdf), kEleanor, kFormType, 404,
         "Case not found"},
        {"a case of another firm, named first",
         field("case_id", std::to_string(f.hidden_case)) + form({}, pdf), kEleanor, kFormType, 404,
         "Case not found"},
        {"an unknown mode", form({{"case_id", dst}, {"mode", "later"}}, pdf), kEleanor, kFormType,
         422, ""},
        {"an unknown source", form({{"case_id", dst}, {"source", "Email"}}, pdf), kEleanor,
         kFormType, 422, ""},
        {"an unclear overwrite", form({{"case_id", dst}, {"allow_overwrite", "yes"}}, pdf),
         kEleanor, kFormType, 422, ""},
        {"two files", field("case_id", dst) + file_head(pdf) + pdf.bytes + "\r\n" + form({}, pdf),
         kEleanor, kFormType, 422, "Send one file per upload."},
        {"not a form", R"({"case_id":1})", kEleanor, "application/json", 422, ""},
        {"a viewer", form({{"case_id", dst}}, pdf), kViewer, kFormType, 403, ""},
        {"a finance user", form({{"case_id", dst}}, pdf), kCfo, kFormType, 403, ""},
    };
    const auto before = f.count("SELECT count(*) FROM documents WHERE id > ?", "0");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = f.upload(c.body, c.email, c.type);
        EXPECT_EQ(r.status, c.status) << r.body;
        if (!c.detail.empty()) {
            EXPECT_EQ(detail_of(r), c.detail);
        }
        EXPECT_FALSE(detail_of(r).empty()) << r.body;
        EXPECT_TRUE(f.incoming_empty());
    }
    EXPECT_EQ(f.count("SELECT count(*) FROM documents WHERE id > ?", "0"), before);

    // The trace is the document's: hidden from another firm, refused to roles that do not upload.
    const auto id = f.documents(f.own_cases[0]).at(0).at("id").as_int64();
    const auto path = "/api/pipeline/trace/" + std::to_string(id);
    EXPECT_EQ(f.server.get(path, f.tokens.at(kSofia)).status, 404);
    EXPECT_EQ(f.server.get(path, f.tokens.at(kViewer)).status, 403);
    EXPECT_EQ(f.server.get("/api/pipeline/trace/999999", f.tokens.at(kEleanor)).status, 404);
}

TEST(UploadHttp, TheSizeLimitHoldsAndLeavesNothingOnDisk) {
    Fixture f;
    ASSERT_FALSE(f.own_cases.empty());
    const auto case_id = f.own_cases[0];
    const auto& token = f.tokens.at(kEleanor);
    const std::uint64_t limit = 104'857'600;
    const auto before = f.count("SELECT count(*) FROM documents WHERE id > ?", "0");

    EXPECT_EQ(upload_generated(f.server.port(), token, case_id, limit + 1), 413);
    EXPECT_TRUE(f.incoming_empty());
    EXPECT_EQ(f.count("SELECT count(*) FROM documents WHERE id > ?", "0"), before);

    // A declared length over the route's limit is refused before a byte is read.
    const int fd = connect_to(f.server.port());
    send_all(fd, request_head(token, 200u * 1024 * 1024));
    std::string answer;
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, n);
    ::close(fd);
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 413");

    EXPECT_EQ(upload_generated(f.server.port(), token, case_id, limit), 200) << "exactly 100 MiB";
    EXPECT_TRUE(f.incoming_empty());
    EXPECT_EQ(f.count("SELECT count(*) FROM documents WHERE size = ?", std::to_string(limit)), 1);
}

TEST(UploadHttp, AClientGoneMidUploadLeavesNoRowAndNoFile) {
    Fixture f;
    ASSERT_FALSE(f.own_cases.empty());
    const std::string head = field("case_id", std::to_string(f.own_cases[0])) +
                             file_head({"cut-off.pdf", "application/pdf", ""});
    const int fd = connect_to(f.server.port());
    ASSERT_TRUE(send_all(fd, request_head(f.tokens.at(kEleanor), head.size() + 8 * 1024 * 1024) +
                                 head + "%PDF-1.4\n" + std::string(512 * 1024, 'x')));
    EXPECT_TRUE(eventually([&] { return !f.incoming_empty(); })) << "the file was being written";
    ::close(fd);
    EXPECT_TRUE(eventually([&] { return f.incoming_empty(); })) << "and is gone with its client";
    EXPECT_EQ(f.count("SELECT count(*) FROM documents WHERE filename = ?", "cut-off.pdf"), 0);
}

TEST(UploadHttp, UnfinishedUploadsAreClearedAtStartUp) {
    const auto dir = make_temp_dir("upload-restart");
    fs::create_directories(dir / "documents" / "incoming");
    std::ofstream(dir / "documents" / "incoming" / "upload-left-behind") << "partial";
    {
        ServerProcess server(false, {}, dir);
        EXPECT_TRUE(fs::is_empty(dir / "documents" / "incoming"));
    }
    fs::remove_all(dir);
}

}  // namespace

namespace {

// The fields the pipeline page reads beside the outcome, and the trace's stage as the
// processing run reports its steps. No worker runs, so every run waits where it was queued.
TEST(UploadHttp, AnswersCarryQueuePlaceAttentionAndTheTraceFollowsTheRun) {
    ServerProcess server(true, {"--job-workers", "0"});
    const auto token = server.login(server.user_with_role("attorney"));
    const auto cases = json::parse(server.get("/api/cases", token).body).at("cases").as_array();
    ASSERT_FALSE(cases.empty());
    const auto case_id = std::to_string(cases.at(0).at("id").as_int64());
    const auto send = [&](const std::string& name, const std::string& bytes) {
        const auto r = http_request(
            server.port(), "POST", "/api/pipeline/upload",
            form({{"case_id", case_id}, {"mode", "process"}}, FilePart{name, "", bytes}),
            {{"Authorization", "Bearer " + token}, {"Content-Type", kFormType}});
        EXPECT_EQ(r.status, 200) << r.body;
        return json::parse(r.body).as_object();
    };
    const auto first = send("first.pdf", pdf_without_text());
    const auto second = send("second.pdf", pdf_without_text() + "% another\n");
    for (const auto* o : {&first, &second}) {
        EXPECT_EQ(o->at("status"), "processing");
        EXPECT_FALSE(o->at("requires_attention").as_bool());
        EXPECT_FALSE(o->at("extraction_scheduled").as_bool()) << "no refresh was queued";
    }
    EXPECT_EQ(second.at("queue_position").as_int64(), first.at("queue_position").as_int64() + 1);
    const auto again = send("copy.pdf", pdf_without_text());
    EXPECT_EQ(again.at("status"), "skipped");
    EXPECT_FALSE(again.contains("queue_position"));

    const auto id = first.at("document_id").as_int64();
    const auto stage = [&] {
        const auto r = server.get("/api/pipeline/trace/" + std::to_string(id), token);
        return std::string(json::parse(r.body).at("stage").as_string());
    };
    EXPECT_EQ(stage(), "queued");
    merid::server::store::Connection c(server.data_dir() / "merid.sqlite3");
    const std::vector<std::pair<std::string, std::string>> steps = {
        {"", "downloading"},
        {"text_extraction", "text_extraction"},
        {"ocr", "text_extraction"},
        {"classification", "grok_triage"},
        {"indexing", "claude_extraction"},
    };
    for (const auto& [step, want] : steps) {
        auto st = c.prepare(
            "UPDATE jobs SET state = 'running', progress = nullif(?, '') WHERE document_id = ? "
            "AND kind = 'document.process'");
        st.bind_all(step, id);
        st.run();
        EXPECT_EQ(stage(), want) << "step " << step;
    }
}

}  // namespace
