// Exhibit export against the real service: the binder's order, slip sheets and Bates numbers
// where a reader sees them (rotated and cropped pages too), non-PDF exhibits, what is skipped and
// why, the ZIP's names and hashes, the links and their expiry, and the refusals.

// qpdf 11: no PointerHolder compatibility.
#define POINTERHOLDER_TRANSITION 4

#include <gtest/gtest.h>
#include <sodium.h>
#include <unistd.h>
#include <zip.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <boost/json.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "demo/files/builders.hpp"
#include "store/database.hpp"
#include "support/jobs.hpp"
#include "support/server_process.hpp"

using namespace merid::test;
namespace json = boost::json;
namespace fs = std::filesystem;
namespace files = merid::server::demo::files;

namespace {

// The Content-Type header names the boundary as it stands here. In the body each use has two more
// dashes in front, and the closing one has two behind as well. Uploaded bytes must not contain it.
const std::string kBoundary = "----exhibitsTestBoundary";

// Builds a two-part form, case_id first and then the file. The bytes are joined as a std::string,
// so zero bytes in a PDF survive. The name goes between quotes unescaped, so it must not contain a
// double quote or a line break.
std::string upload_form(std::int64_t case_id, const std::string& name, const std::string& type,
                        const std::string& bytes) {
    return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"case_id\"\r\n\r\n" +
           std::to_string(case_id) + "\r\n--" + kBoundary +
           "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + name +
           "\"\r\nContent-Type: " + type + "\r\n\r\n" + bytes + "\r\n--" + kBoundary + "--\r\n";
}

// The PDF with its first page changed by `edit`.
std::string edited_pdf(const std::string& pdf, const std::function<void(QPDFObjectHandle)>& edit) {
    QPDF q;
    // qpdf reads from this memory without copying it, so pdf has to outlive q. It does, as the
    // caller holds it for the whole call.
    q.processMemoryFile("fixture", pdf.data(), pdf.size());
    // An object handle refers to the object inside q, so edit changes the real page although it
    // takes the handle by value. A PDF without pages makes at(0) throw.
    edit(QPDFPageDocumentHelper(q).getAllPages().at(0).getObjectHandle());
    QPDFWriter w(q);
    w.setOutputMemory();
    w.write();
    // The result is copied by length, not as a C string, because a PDF may contain zero bytes.
    auto buffer = w.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

// A word and its box on the page. Here y grows downwards, so y_min is the upper edge and y_max the
// lower.
struct Word {
    double x_min, y_min, x_max, y_max;
    std::string text;
};
struct Page {
    double width = 0, height = 0;
    std::vector<Word> words;
    // Matches a whole word exactly, so looking for the letter A is not satisfied by a longer word
    // containing it.
    bool has(const std::string& w) const {
        for (const auto& x : words) {
            if (x.text == w) return true;
        }
        return false;
    }
};

// The binder's pages as a reader sees them: the crop box, top-left origin, words as turned by
// /Rotate.
std::vector<Page> read_pages(const std::string& pdf) {
    // The process id keeps test processes running side by side from overwriting each other's file.
    // Calls within one process reuse the path, which works because each call removes the file
    // before it returns.
    const auto path =
        fs::temp_directory_path() / ("merid-binder-" + std::to_string(::getpid()) + ".pdf");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before pdftotext opens it.
    std::ofstream(path, std::ios::binary) << pdf;
    std::string out;
    // Error output is dropped. If the tool cannot run, out stays empty and so does the list of
    // pages, which the callers notice through their page counts.
    if (FILE* p = ::popen(
            ("pdftotext -cropbox -bbox '" + path.string() + "' - 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        std::size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    fs::remove(path);
    std::vector<Page> pages;
    const std::regex page_re(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
    // The text is taken as it stands in the output, so escaped characters stay escaped. The words
    // the tests look for are plain letters, digits and dashes.
    const std::regex word_re(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::istringstream lines(out);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        // The output is read line by line: a page line opens a new page and each later word line
        // goes to the latest one. A word before the first page is ignored, as back() on an empty
        // vector would be undefined.
        if (std::regex_search(line, m, page_re)) {
            pages.push_back({std::stod(m[1]), std::stod(m[2]), {}});
        } else if (!pages.empty() && std::regex_search(line, m, word_re)) {
            pages.back().words.push_back(
                {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
        }
    }
    return pages;
}

// Gives 64 lowercase hex digits for the 32-byte digest, high half of each byte first: 0xAF becomes
// "af". The tests compare this text directly with the server's, so the letter case matters.
std::string sha256_hex(const std::string& bytes) {
    unsigned char d[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(d, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (auto b : d) {
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 15]);
    }
    return out;
}

// Cuts off everything before the first "/api/", such as scheme and host, so that a link from a
// response can be requested on the test server's own port. Text without "/api/" comes back
// unchanged.
std::string path_of(const std::string& url) {
    const auto at = url.find("/api/");
    return at == std::string::npos ? url : url.substr(at);
}

// Starts a server and fills one case with exhibits that each take a different way through the
// export. The members are initialised before the constructor's body runs, so setup can already use
// the server and fill ids. The arguments and the directory are passed on for the test that
// restarts a server on the same data.
struct Fixture {
    explicit Fixture(std::vector<std::string> args = {}, fs::path dir = {})
        : server(true, std::move(args), std::move(dir)) {
        setup();
    }
    ServerProcess server;
    std::string token, viewer;
    std::int64_t case_id = 0, other_case = 0;
    // Document ids by uploaded file name, plus the key "other" for a document of the second case.
    std::map<std::string, std::int64_t> ids;

    void setup() {
        wait_for_jobs(server);
        token = server.login(server.user_with_role("attorney"));
        viewer = server.login(server.user_with_role("viewer"));
        const auto cases = json::parse(server.get("/api/cases", token).body).at("cases").as_array();
        // The attorney must see at least two cases: the first receives the uploads, the second
        // supplies a document that does not belong in its exports. With fewer, at() throws.
        case_id = cases.at(0).at("id").as_int64();
        other_case = cases.at(1).at("id").as_int64();
        const auto plain = files::text_pdf({"Plain exhibit page"});
        const std::vector<std::pair<std::string, std::string>> uploads = {
            {"Cropped.pdf", edited_pdf(files::text_pdf({"Cropped exhibit page"}),
                                       [](QPDFObjectHandle p) {
                                           // The box runs from (20, 30) to (300, 200), so the
                                           // visible page is 300 - 20 = 280 wide. The binder test
                                           // checks that width.
                                           p.replaceKey("/CropBox", QPDFObjectHandle::newArray(
                                                                        QPDFObjectHandle::Rectangle(
                                                                            20, 30, 300, 200)));
                                       })},
            {"Plain.pdf", plain},
            {"Rotated.pdf", edited_pdf(files::text_pdf({"Rotated exhibit page"}),
                                       [](QPDFObjectHandle p) {
                                           // Only the page's /Rotate entry changes and its content
                                           // stays as it was, so a stamp placed without regard to
                                           // the rotation would show up in the wrong corner.
                                           p.replaceKey("/Rotate",
                                                        QPDFObjectHandle::newInteger(90));
                                       })},
            {"Locked.pdf", files::password_pdf({"Locked exhibit page"}, "secret")},
        };
        for (const auto& [name, bytes] : uploads) upload(name, "application/pdf", bytes);
        upload("Memo.docx",
               "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
               files::docx_of({"Memo to file about the scaffold plank."}));
        // Uploads start background jobs too, so the tests begin only once these are done.
        wait_for_jobs(server);
        const auto other =
            json::parse(server.get("/api/cases/" + std::to_string(other_case), token).body);
        ids["other"] = other.at("documents").as_array().at(0).at("id").as_int64();
    }

    // A failed ASSERT returns from this method alone. The name is then missing from ids, and a
    // later ids.at for it throws. Uploading the same name again would make ids point to the newer
    // document.
    void upload(const std::string& name, const std::string& type, const std::string& bytes) {
        const auto r = http_request(
            server.port(), "POST", "/api/pipeline/upload", upload_form(case_id, name, type, bytes),
            {{"Authorization", "Bearer " + token},
             {"Content-Type", "multipart/form-data; boundary=" + kBoundary}});
        ASSERT_EQ(r.status, 200) << name << ": " << r.body;
        ids[name] = json::parse(r.body).at("document_id").as_int64();
    }

    // Returns as soon as the export is accepted, without following it. The test that kills the
    // server needs this, as it has to act while the job is still running.
    std::int64_t start(const std::vector<std::string>& names, const std::string& format) {
        json::array list;
        for (const auto& n : names) list.push_back(ids.at(n));
        const auto r = server.send(
            "POST", export_path(),
            json::serialize(json::object{{"document_ids", list}, {"format", format}}), token);
        EXPECT_EQ(r.status, 202) << r.body;
        return json::parse(r.body).at("job_id").as_int64();
    }

    std::string export_path() const {
        return "/api/cases/" + std::to_string(case_id) + "/exhibits/export";
    }

    // Starts an export and follows it to its end.
    json::object run(const std::vector<std::string>& names, const std::string& format) {
        json::array list;
        // The ids are sent in the order of names, which is the order the exhibits are expected in.
        for (const auto& n : names) list.push_back(ids.at(n));
        const auto r = server.send(
            "POST", export_path(),
            json::serialize(json::object{{"document_ids", list}, {"format", format}}), token);
        EXPECT_EQ(r.status, 202) << r.body;
        const auto job = json::parse(r.body).at("job_id").as_int64();
        // Asks up to 600 times with 100 ms between, so it gives up after a minute of pauses plus
        // the time of the requests.
        for (int i = 0; i < 600; ++i) {
            auto s = json::parse(server.get(export_path() + "/" + std::to_string(job), token).body)
                         .as_object();
            const auto status = std::string(s.at("status").as_string());
            // A failed export is returned as well, so the caller can print the whole answer. Only
            // running out of tries gives the empty object below.
            if (status == "completed" || status == "failed") return s;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << "the export did not finish";
        return {};
    }
};

TEST(ExhibitsHttp, BinderKeepsBasketOrderWithSlipSheetsAndBatesWhereReadersSeeThem) {
    Fixture f;
    // Two of the six are to be skipped, and both stand in the middle, so a gap left in the letters
    // or page numbers would show in the exhibits after them.
    const auto s = f.run(
        {"Cropped.pdf", "Plain.pdf", "Locked.pdf", "other", "Rotated.pdf", "Memo.docx"}, "binder");
    ASSERT_EQ(s.at("status").as_string(), "completed") << json::serialize(s);
    const auto& exhibits = s.at("exhibits").as_array();
    const std::vector<std::string> order = {"Cropped.pdf", "Plain.pdf", "Rotated.pdf", "Memo.docx"};
    ASSERT_EQ(exhibits.size(), order.size()) << json::serialize(s);
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(exhibits[i].at("document_id").as_int64(), f.ids.at(order[i]));
        // Letters count the exhibits kept, not the places in the basket: Rotated.pdf is fifth in
        // the request but becomes C.
        EXPECT_EQ(exhibits[i].at("letter").as_string(), std::string(1, static_cast<char>('A' + i)));
    }
    // Keyed by document id, so the order in which the server lists skipped documents does not
    // matter.
    std::map<std::int64_t, json::object> skipped;
    for (const auto& k : s.at("skipped").as_array())
        skipped[k.at("document_id").as_int64()] = k.as_object();
    ASSERT_EQ(skipped.size(), 2u);
    EXPECT_EQ(skipped.at(f.ids.at("Locked.pdf")).at("reason").as_string(), "The PDF is encrypted.");
    EXPECT_EQ(skipped.at(f.ids.at("Locked.pdf")).at("filename").as_string(), "Locked.pdf");
    EXPECT_TRUE(skipped.at(f.ids.at("other")).at("filename").is_null())
        << "another case's document is never named";

    // The links open without a session.
    const auto download = http_request(
        f.server.port(), "GET", path_of(std::string(s.at("download_url").as_string())), "", {});
    ASSERT_EQ(download.status, 200);
    EXPECT_EQ(download.body.substr(0, 5), "%PDF-");
    const auto pages = read_pages(download.body);
    // Cover, index, then a slip sheet before each exhibit's pages.
    ASSERT_EQ(pages.size(), 2u + 4u * 2u);
    const std::string prefix = "TAR" + std::to_string(f.case_id) + "-";
    int bates = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Each kept exhibit takes two pages after the cover and index: i = 0 uses pages[2] and
        // pages[3], i = 3 uses pages[8] and pages[9].
        const auto& slip = pages[2 + 2 * i];
        EXPECT_TRUE(slip.has("EXHIBIT") && slip.has(std::string(1, static_cast<char>('A' + i))))
            << "slip sheet " << i;
        for (const auto& w : slip.words)
            EXPECT_NE(w.text.rfind(prefix, 0), 0u) << "slip sheets carry no Bates";
        // A copy, because the rotated page has its width and height swapped below. The pointer to
        // the stamp also points into this copy's words.
        auto page = pages[3 + 2 * i];
        // pdftotext gives the unturned size and the words as turned.
        if (order[i] == "Rotated.pdf") std::swap(page.width, page.height);
        char want[32];
        // The counter goes up once per exhibit page and is padded to six digits: for case 7 the
        // first stamp is TAR7-000001. Slip sheets do not advance it.
        std::snprintf(want, sizeof want, "%s%06d", prefix.c_str(), ++bates);
        const Word* stamp = nullptr;
        for (const auto& w : page.words) {
            if (w.text == want) stamp = &w;
        }
        // Has to stop the test, since the checks below read through the pointer.
        ASSERT_NE(stamp, nullptr) << order[i] << " lacks " << want;
        // Bottom right of the page as shown, inside it.
        EXPECT_GT(stamp->x_min, page.width * 0.5) << order[i];
        EXPECT_LE(stamp->x_max, page.width) << order[i];
        // With y growing downwards, more than 0.8 of the height means the lowest fifth of the
        // page.
        EXPECT_GT(stamp->y_min, page.height * 0.8) << order[i];
        EXPECT_LE(stamp->y_max, page.height) << order[i];
    }
    EXPECT_NEAR(pages[3].width, 280, 1) << "the cropped page shows its crop box";
    EXPECT_TRUE(pages[3 + 2 * 3].has("scaffold")) << "the memo's text is typeset";
    // The three exhibits before the memo have one page each, so its first number is 4.
    EXPECT_EQ(exhibits[3].at("bates_start").as_string(), prefix + "000004");
}

TEST(ExhibitsHttp, ZipHoldsOriginalsUnderSafeUniqueNamesWithTrueHashesAndLinksExpire) {
    Fixture f;
    // The colon and question mark are not allowed in file names on some systems, so the export has
    // to change this name.
    f.upload("Site: plan?.pdf", "application/pdf", files::text_pdf({"Site plan page"}));
    const auto s =
        f.run({"Plain.pdf", "Site: plan?.pdf", "Locked.pdf", "Memo.docx", "other"}, "zip");
    // run gives an empty object when time runs out, and at("status") would then throw instead of
    // failing cleanly.
    ASSERT_TRUE(s.contains("status"));
    ASSERT_EQ(s.at("status").as_string(), "completed") << json::serialize(s);
    const auto r = http_request(f.server.port(), "GET",
                                path_of(std::string(s.at("share_url").as_string())), "", {});
    ASSERT_EQ(r.status, 200);
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It still belongs to r.body, which must stay alive
    // and unchanged until the archive is closed.
    zip_source_t* src = zip_source_buffer_create(r.body.data(), r.body.size(), 0, &error);
    zip_t* z = zip_open_from_source(src, ZIP_RDONLY, &error);
    ASSERT_NE(z, nullptr);
    std::map<std::string, std::string> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        // Sized in advance from the entry's uncompressed size, because zip_fread writes straight
        // into the string.
        std::string bytes(st.size, '\0');
        zip_file_t* file = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, bytes.data(), st.size);
        zip_fclose(file);
        entries[st.name] = bytes;
    }
    // Also releases the source, which the archive took over when it was opened.
    zip_close(z);
    EXPECT_TRUE(entries.count("Exhibit index.csv"));
    EXPECT_TRUE(entries.count("Exhibit index.pdf"));
    std::set<std::string> names;
    for (const auto& e : s.at("exhibits").as_array()) {
        const std::string name(e.at("file_name").as_string());
        // insert reports false for a name already in the set, so two exhibits under one name fail
        // here.
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(name.find_first_of("/\\:*?\"<>|"), std::string::npos) << name;
        ASSERT_TRUE(entries.count(name)) << name;
        // The hash is worked out from the bytes unpacked above, so it checks the reported value
        // against what the reader really receives. The same hash must also stand in the CSV index.
        EXPECT_EQ(sha256_hex(entries.at(name)), std::string(e.at("sha256").as_string())) << name;
        EXPECT_NE(entries.at("Exhibit index.csv").find(sha256_hex(entries.at(name))),
                  std::string::npos);
    }
    // Five were asked for and only the other case's document is left out. The binder skips the
    // locked PDF, whereas the ZIP takes the file without opening it.
    EXPECT_EQ(s.at("exhibits").as_array().size(), 4u) << "the locked PDF goes in as it is";
    // "Exhibit A - " is 12 characters long. What follows is left open, as it depends on how the
    // name was cleaned.
    EXPECT_EQ(s.at("exhibits").as_array()[0].at("file_name").as_string().subview().substr(0, 12),
              "Exhibit A - ");

    // Past the links' lifetime: the status says so, the file is gone, both links answer 410.
    const auto job = s.at("job_id").as_int64();
    {
        // Opens the server's own database and moves the expiry into the past, so the test need not
        // wait for it. The block closes the statement and connection before the next request.
        merid::server::store::Connection c(f.server.data_dir() / "merid.sqlite3");
        auto st = c.prepare(
            "UPDATE exhibit_exports SET expires_at = '2000-01-01T00:00:00Z' WHERE job_id = ?");
        st.bind(1, job);
        st.step();
    }
    // Nothing waits between the update and these checks, so the expiry must have taken effect,
    // file removal included, by the time the status answer is back.
    const auto status =
        json::parse(f.server.get(f.export_path() + "/" + std::to_string(job), f.token).body);
    EXPECT_EQ(status.at("status").as_string(), "expired");
    EXPECT_FALSE(fs::exists(f.server.data_dir() / "exports" / (std::to_string(job) + ".zip")));
    for (const char* link : {"download_url", "share_url"}) {
        EXPECT_EQ(http_request(f.server.port(), "GET", path_of(std::string(s.at(link).as_string())),
                               "", {})
                      .status,
                  410);
    }
}

TEST(ExhibitsHttp, RefusesBadBasketsOtherCasesJobsAndReaders) {
    Fixture f;
    const auto id = std::to_string(f.ids.at("Plain.pdf"));
    std::string many = "[";
    // Builds a list from 1 to 501 with no number twice, so this row cannot be refused for
    // duplicates.
    for (int i = 1; i <= 501; ++i) many += std::to_string(i) + (i < 501 ? "," : "]");
    // The rows cover an empty list, too many ids, the same id twice, an unknown format, an id that
    // is not a number, and no list at all.
    const std::vector<std::pair<std::string, int>> cases = {
        {R"({"document_ids":[],"format":"zip"})", 422},
        {R"({"document_ids":)" + many + R"(,"format":"zip"})", 422},
        {R"({"document_ids":[)" + id + "," + id + R"(],"format":"zip"})", 422},
        {R"({"document_ids":[)" + id + R"(],"format":"tar"})", 422},
        {R"({"document_ids":["x"],"format":"zip"})", 422},
        {R"({"format":"zip"})", 422},
    };
    for (const auto& [body, want] : cases) {
        const auto r = f.server.send("POST", f.export_path(), body, f.token);
        EXPECT_EQ(r.status, want) << body << " → " << r.body;
        EXPECT_NE(r.body.find("\"detail\""), std::string::npos) << body;
    }
    const auto good = R"({"document_ids":[)" + id + R"(],"format":"zip"})";
    // The body is one the attorney succeeds with just below, so the 403 can only come from the
    // viewer's role.
    EXPECT_EQ(f.server.send("POST", f.export_path(), good, f.viewer).status, 403);
    const auto started = f.server.send("POST", f.export_path(), good, f.token);
    ASSERT_EQ(started.status, 202);
    const auto job = std::to_string(json::parse(started.body).at("job_id").as_int64());
    // The job exists and the same user started it, but the path names another case. The answer
    // must be the same as for no export, so a job number alone gives nothing away.
    const auto other = f.server.get(
        "/api/cases/" + std::to_string(f.other_case) + "/exhibits/export/" + job, f.token);
    EXPECT_EQ(other.status, 404);
    EXPECT_NE(other.body.find("Export not found"), std::string::npos) << other.body;
    // A link that matches no export is 404, unlike the 410 of an expired one in the ZIP test.
    EXPECT_EQ(
        http_request(f.server.port(), "GET",
                     "/api/exhibits/links/AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "", {})
            .status,
        404);
}

TEST(ExhibitsHttp, AnExportKilledMidwayIsRebuiltIntoOneWholeFile) {
    // The test makes the directory itself because it has to outlive the first server: the second
    // one continues from the same database and files.
    const auto dir = make_temp_dir("merid-exhibits-kill");
    std::int64_t job = 0;
    std::vector<std::string> names;
    {
        // An hour's lease is far longer than the test should take, so the second server has to
        // pick the job up without waiting for the lease to run out.
        Fixture f({"--job-lease-seconds", "3600"}, dir);
        // Forty exhibits make the export long enough to be caught partway.
        for (int i = 0; i < 40; ++i) {
            const auto name = "Page " + std::to_string(i) + ".pdf";
            f.upload(name, "application/pdf",
                     files::text_pdf({"Exhibit page number " + std::to_string(i)}));
            names.push_back(name);
        }
        wait_for_jobs(f.server);
        merid::server::store::Connection c(dir / "merid.sqlite3");
        job = f.start(names, "binder");
        std::string state, progress;
        // Reads the job's row about once a millisecond, straight from the database, because the
        // moment to interrupt is short. It stops once the progress text has moved past the first
        // exhibit, for instance at "Exhibit 2 of 40", so part of the work is already done.
        for (int i = 0; i < 20000 && state != "complete"; ++i) {
            auto st = c.prepare("SELECT state, coalesce(progress, '') FROM jobs WHERE id = ?");
            st.bind(1, job);
            ASSERT_TRUE(st.step());
            state = st.get_text(0);
            progress = st.get_text(1);
            if (state == "running" && progress.rfind("Exhibit ", 0) == 0 &&
                progress != "Exhibit 1 of 40")
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(state, "running") << "the export finished before it could be interrupted";
        // At this point the row still says the job is running, and that is the state the second
        // server finds.
        f.server.kill();
    }
    ServerProcess second(false, {"--job-lease-seconds", "3600"}, dir);
    wait_for_jobs(second);
    const auto token = second.login(second.user_with_role("attorney"));
    merid::server::store::Connection c(dir / "merid.sqlite3");
    auto st = c.prepare("SELECT state, attempts, case_id FROM jobs WHERE id = ?");
    st.bind(1, job);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.get_text(0), "complete");
    EXPECT_EQ(st.get_int(1), 2) << "the cut-short attempt and the one that finished";
    // The fixture and its case_id are gone with the inner block, so the case is read from the
    // job's row.
    const auto case_id = st.get_int(2);
    // Lists everything in the exports directory. A partial file left by the first attempt, under
    // whatever name, would make the comparison fail.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir / "exports"))
        left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{std::to_string(job) + ".pdf"});
    const auto s = json::parse(second
                                   .get("/api/cases/" + std::to_string(case_id) +
                                            "/exhibits/export/" + std::to_string(job),
                                        token)
                                   .body);
    ASSERT_EQ(s.at("status").as_string(), "completed");
    const auto file = http_request(second.port(), "GET",
                                   path_of(std::string(s.at("download_url").as_string())), "", {});
    ASSERT_EQ(file.status, 200);
    QPDF q;
    q.processMemoryFile("binder", file.body.data(), file.body.size());
    // qpdf records a warning when it has to repair a damaged file, so none means the binder's
    // structure was read as written.
    EXPECT_FALSE(q.anyWarnings());
    // A slip sheet and a page for each exhibit behind the cover and index, numbered once.
    const auto& exhibits = s.at("exhibits").as_array();
    ASSERT_EQ(exhibits.size(), 40u);
    // Forty exhibits of one page each end at 000040. Had the second attempt gone on counting from
    // the first, the number would be higher.
    EXPECT_EQ(exhibits.back().at("bates_end").as_string(),
              "TAR" + std::to_string(case_id) + "-000040");
    const auto pages = read_pages(file.body);
    // One cover, at least one index page and 40 * 2 = 80 exhibit pages make 82. An index of 40
    // rows may need more than one page, so this is a lower limit.
    EXPECT_GE(pages.size(), 82u);
    const std::string prefix = "TAR" + std::to_string(case_id) + "-";
    // Counting back from the end finds the first slip sheet however long the index is.
    const auto front = pages.size() - 80;
    for (std::size_t i = front; i < pages.size(); ++i) {
        int stamps = 0;
        // The comparison adds 1 for each word that begins with the prefix, so a page stamped twice
        // gives 2 and fails.
        for (const auto& w : pages[i].words) stamps += w.text.rfind(prefix, 0) == 0;
        // From front on, even offsets are slip sheets without a stamp and odd offsets are exhibit
        // pages with exactly one.
        EXPECT_EQ(stamps, (i - front) % 2 == 1 ? 1 : 0) << "page " << i + 1;
    }
    // Reached only when no ASSERT has failed; otherwise the directory stays behind with the
    // database and exports.
    fs::remove_all(dir);
}

}  // namespace
