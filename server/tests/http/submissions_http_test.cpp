// Case submissions against the real service: who may use them, the file check, uploads into a
// draft, submitting, and the operator's approval and return.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "store/database.hpp"
#include "support/demo_users.hpp"
#include "support/server_process.hpp"

using namespace merid::test;
namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

// In a body each use is preceded by two more dashes, and the closing one is also followed by two.
const std::string kBoundary = "----submissionTestBoundary";
// Compared word for word with the detail of a 403, which tells this refusal from others with the
// same status.
const std::string kNotMember = "Case submissions are for members of a client firm.";
const std::string kNoFirm = "new.associate@merid.example";  // attorney without a firm

// A seeded server with a logged-in token for each account in its credentials file, keyed by email,
// so a test acts as a person by naming the address. Server is declared first because the
// constructor needs it running to fill tokens.
struct World {
    ServerProcess server;
    std::map<std::string, std::string> tokens;

    World() : server(true) {
        for (const auto& c : server.credentials()) tokens[c.email] = server.login(c);
    }

    // An email outside the seed makes at() throw, so a mistyped name cannot turn into a request
    // without a token.
    HttpResult call(const std::string& method, const std::string& target, const std::string& body,
                    const std::string& who) const {
        return server.send(method, target, body, tokens.at(who));
    }

    // Builds a multipart body with the single part "file" and returns the answer unjudged, since
    // many callers expect a refusal. The name goes into the header as it is, so it must hold no
    // quote or line break. It uses http_request directly because the request needs its own
    // Content-Type.
    HttpResult upload(std::int64_t id, const std::string& name, const std::string& bytes,
                      const std::string& who) const {
        const std::string body = "--" + kBoundary +
                                 "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
                                 name + "\"\r\nContent-Type: application/pdf\r\n\r\n" + bytes +
                                 "\r\n--" + kBoundary + "--\r\n";
        return http_request(server.port(), "POST",
                            "/api/submissions/" + std::to_string(id) + "/files", body,
                            {{"Authorization", "Bearer " + tokens.at(who)},
                             {"Content-Type", "multipart/form-data; boundary=" + kBoundary}});
    }

    // A draft of `who`'s firm with the named files (1 KB each); fails the test unless created.
    json::object draft(const std::vector<std::string>& names, const std::string& who,
                       const std::string& caption) const {
        json::array manifest;
        // Entries keep the order of names, and a repeated name gives a second entry. The size is
        // merely declared: the uploads in these tests are much shorter than 1024 bytes and are
        // still accepted.
        for (const auto& n : names) {
            manifest.push_back(
                json::object{{"name", n}, {"size", 1024}, {"content_type", nullptr}});
        }
        const auto r = call("POST", "/api/submissions",
                            json::serialize(json::object{{"case_caption", caption},
                                                         {"manifest", std::move(manifest)}}),
                            who);
        EXPECT_EQ(r.status, 201) << r.body;
        return json::parse(r.body).as_object();
    }

    // A submitted submission of the first firm holding `names`, each with its own bytes.
    std::int64_t submitted(const std::vector<std::string>& names, const std::string& caption) {
        const auto id = draft(names, kEleanor, caption).at("id").as_int64();
        for (const auto& n : names) {
            // The bytes depend on caption and name alone. Two submissions with the same caption
            // and file name therefore hold identical files, which the approval test uses to get a
            // duplicate.
            const auto r = upload(id, n, pdf_bytes(caption + n), kEleanor);
            EXPECT_EQ(r.status, 200) << r.body;
        }
        const auto r =
            call("POST", "/api/submissions/" + std::to_string(id) + "/submit", "", kEleanor);
        EXPECT_EQ(r.status, 200) << r.body;
        return id;
    }

    // The tag sits in a PDF comment line, so a different tag gives different bytes and the same
    // tag gives the same ones.
    static std::string pdf_bytes(const std::string& tag) {
        return "%PDF-1.4\n% " + tag + "\n1 0 obj << /Type /Catalog >> endobj\n%%EOF\n";
    }
};

// Returns an empty string for a body that is not JSON, is no object or has no detail, so a
// comparison fails with a readable message instead of an exception.
std::string detail_of(const HttpResult& r) {
    boost::system::error_code ec;
    const auto v = json::parse(r.body, ec);
    if (ec || !v.is_object() || !v.as_object().contains("detail")) return {};
    return std::string(v.at("detail").as_string());
}

// The submission of this id in a list answer; fails the test when it is not there.
json::object listed(const HttpResult& r, std::int64_t id) {
    const auto v = json::parse(r.body);
    for (const auto& s : v.at("submissions").as_array()) {
        if (s.at("id").as_int64() == id) return s.as_object();
    }
    // Records the failure but does not end the test; the caller gets an empty object, on which
    // at() then throws.
    ADD_FAILURE() << "submission " << id << " is not listed: " << r.body.substr(0, 300);
    return {};
}

// The counterpart of listed() for checks that something is absent: a miss is an answer here, not a
// failure.
bool is_listed(const HttpResult& r, std::int64_t id) {
    const auto v = json::parse(r.body);
    for (const auto& s : v.at("submissions").as_array()) {
        if (s.at("id").as_int64() == id) return true;
    }
    return false;
}

// The tail brings its own slash: path_of(12, "/submit") gives "/api/submissions/12/submit".
std::string path_of(std::int64_t id, const std::string& tail) {
    return "/api/submissions/" + std::to_string(id) + tail;
}

// The same for the operator's routes, which the tests call as kAdmin.
std::string admin_path(std::int64_t id, const std::string& tail) {
    return "/api/admin/submissions/" + std::to_string(id) + tail;
}

// The outbox mails whose text holds `needle`.
int mails_with(const World& w, const std::string& needle) {
    // Counts files, not occurrences, so a mail that holds the text twice counts once. A missing
    // outbox directory means that no mail was written.
    int n = 0;
    const auto dir = w.server.data_dir() / "outbox";
    if (!fs::exists(dir)) return 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path());
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        if (text.find(needle) != std::string::npos) ++n;
    }
    return n;
}

TEST(SubmissionsHttp, OnlyMembersOfAFirmMayUseSubmissions) {
    World w;
    // A real draft, so that the outsiders below cannot be refused merely because the id is
    // unknown.
    const auto id = w.draft({"a.pdf"}, kEleanor, "Access check").at("id").as_int64();
    const std::vector<std::pair<std::string, std::string>> routes = {
        {"GET", "/api/submissions"},
        {"POST", "/api/submissions"},
        {"POST", path_of(id, "/files")},
        {"POST", path_of(id, "/submit")},
    };
    // The administrator is refused as well: what counts here is belonging to a firm, not rank.
    for (const auto& who : {kAdmin, kNoFirm}) {
        for (const auto& [method, target] : routes) {
            // The files route needs a multipart body. The others get an empty manifest, which a
            // member would see refused with 422, so a 403 shows that membership is judged before
            // the body.
            const auto r =
                method == "POST" && target.ends_with("/files")
                    ? w.upload(id, "a.pdf", World::pdf_bytes("x"), who)
                    : w.call(method, target, method == "GET" ? "" : R"({"manifest":[]})", who);
            EXPECT_EQ(r.status, 403) << who << " " << method << " " << target;
            EXPECT_EQ(detail_of(r), kNotMember) << who << " " << method << " " << target;
        }
    }
    for (const auto& who : {kViewer, kCfo}) {
        EXPECT_EQ(w.call("GET", "/api/submissions", "", who).status, 403) << who;
    }
    // Another firm's members neither see it nor touch it.
    const auto theirs = w.call("GET", "/api/submissions", "", kSofia);
    // The other firm may use the list, so its answer is 200; the foreign draft is just not in it.
    EXPECT_EQ(theirs.status, 200);
    EXPECT_FALSE(is_listed(theirs, id));
    const auto their_list = json::parse(theirs.body);
    for (const auto& s : their_list.at("submissions").as_array()) {
        EXPECT_NE(s.at("org_name"), kFirstFirm);
    }
    // The answer is 404 and not 403, the same as for an id that does not exist, so the other firm
    // cannot tell that the submission is there.
    EXPECT_EQ(w.upload(id, "a.pdf", World::pdf_bytes("x"), kSofia).status, 404);
    EXPECT_EQ(w.call("POST", path_of(id, "/submit"), "", kSofia).status, 404);
    // A colleague of the same firm does.
    const auto ours = listed(w.call("GET", "/api/submissions", "", kMarcus), id);
    EXPECT_EQ(ours.at("case_caption"), "Access check");
}

TEST(SubmissionsHttp, TheFileCheckFlagsEachEntryAndRefusesBadManifests) {
    World w;
    // One manifest entry with the flags expected for it. content_type is a json::value so that it
    // can be null, and flags is a set because their order does not matter.
    struct Row {
        std::string name;
        std::int64_t size;
        json::value content_type;
        std::set<std::string> flags;
    };
    const std::int64_t mb = 1024 * 1024;
    // Exactly 200 * 1048576 = 209715200 bytes passes and one more is oversized. The extension is
    // matched without regard to case, as scan.TIFF shows, and voicemail, which has none, is judged
    // by its content type. Of two equal names the later entry alone is flagged, even with another
    // size, and one entry can carry two flags.
    const std::vector<Row> rows = {
        {"complaint.pdf", 40'000, "application/pdf", {}},
        {"blank.pdf", 0, nullptr, {"empty"}},
        {"exactly-200.pdf", 200 * mb, nullptr, {}},
        {"huge.pdf", 200 * mb + 1, nullptr, {"oversized"}},
        {"notes.txt", 10, "text/plain", {"unsupported_type"}},
        {"deposition.mp4", 5 * mb, "video/mp4", {"media_no_extraction"}},
        {"voicemail", 5000, "audio/mpeg", {"media_no_extraction"}},
        {"scan.TIFF", 80'000, nullptr, {}},
        {"complaint.pdf", 41'000, nullptr, {"duplicate_name"}},
        {"archive.zip", 0, nullptr, {"empty", "unsupported_type"}},
    };
    json::array manifest;
    for (const auto& r : rows) {
        manifest.push_back(
            json::object{{"name", r.name}, {"size", r.size}, {"content_type", r.content_type}});
    }
    const auto res =
        w.call("POST", "/api/submissions",
               json::serialize(json::object{{"case_caption", "  Flags  "}, {"manifest", manifest}}),
               kEleanor);
    // Flagged entries do not stop the draft: the answer is 201 and every row is kept.
    ASSERT_EQ(res.status, 201) << res.body;
    const auto sub = json::parse(res.body).as_object();
    EXPECT_EQ(sub.at("status"), "draft");
    // The spaces around the caption are trimmed.
    EXPECT_EQ(sub.at("case_caption"), "Flags");
    EXPECT_EQ(sub.at("file_count").as_int64(), static_cast<std::int64_t>(rows.size()));
    const auto& got = sub.at("manifest").as_array();
    ASSERT_EQ(got.size(), rows.size());
    // Compared by index, so the server must also keep the order in which the entries were sent.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::set<std::string> flags;
        for (const auto& f : got[i].at("flags").as_array()) flags.emplace(f.as_string());
        EXPECT_EQ(flags, rows[i].flags) << rows[i].name;
        // The key stays null until the entry's file has been uploaded.
        EXPECT_TRUE(got[i].at("r2_key").is_null()) << rows[i].name;
    }
    const auto& est = sub.at("cost_estimate").as_object();
    // The amounts themselves are left open; what must hold is a real range, two durations and some
    // text to go with them.
    EXPECT_GT(est.at("cost_usd_high").to_number<double>(),
              est.at("cost_usd_low").to_number<double>());
    EXPECT_EQ(est.at("duration_minutes").as_array().size(), 2u);
    EXPECT_FALSE(est.at("disclaimer").as_string().empty());
    EXPECT_FALSE(est.at("assumptions").as_array().empty());

    // One character more than the longest name accepted at the end of this test.
    const std::string long_name(256, 'n');
    // All of these parse as JSON, so the answer is 422 throughout and not 400. The doubled
    // backslash is the JSON escape for a single one in the name.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"no manifest", R"({"case_caption":null})"},
        {"empty manifest", R"({"manifest":[]})"},
        {"a folder in the name", R"({"manifest":[{"name":"folder/a.pdf","size":1}]})"},
        {"a backslash in the name", R"({"manifest":[{"name":"folder\\a.pdf","size":1}]})"},
        {"an empty name", R"({"manifest":[{"name":"","size":1}]})"},
        {"a name of 256 characters", R"({"manifest":[{"name":")" + long_name + R"(","size":1}]})"},
        {"a negative size", R"({"manifest":[{"name":"a.pdf","size":-1}]})"},
        {"a fractional size", R"({"manifest":[{"name":"a.pdf","size":1.5}]})"},
        {"a size as text", R"({"manifest":[{"name":"a.pdf","size":"1"}]})"},
        {"a caption that is a number", R"({"case_caption":5,"manifest":[{"name":"a","size":1}]})"},
    };
    for (const auto& [label, body] : refused) {
        const auto r = w.call("POST", "/api/submissions", body, kEleanor);
        EXPECT_EQ(r.status, 422) << label << ": " << r.body;
    }
    json::array too_many;
    // The entries are fine in themselves, so it is their number that gets the manifest refused.
    for (int i = 0; i < 5001; ++i) {
        too_many.push_back(json::object{{"name", "f" + std::to_string(i) + ".pdf"}, {"size", 1}});
    }
    EXPECT_EQ(w.call("POST", "/api/submissions",
                     json::serialize(json::object{{"manifest", std::move(too_many)}}), kEleanor)
                  .status,
              422);
    // A name of 255 characters, multi-byte ones included, is taken.
    std::string wide;
    // 251 characters and ".pdf" make 255, but é takes two bytes in UTF-8, so the name is 506 bytes
    // long. Accepting it shows that the limit counts characters. The caption and content type are
    // left out, so both are optional.
    for (int i = 0; i < 251; ++i) wide += "é";
    wide += ".pdf";
    EXPECT_EQ(w.call("POST", "/api/submissions",
                     json::serialize(json::object{
                         {"manifest", json::array{json::object{{"name", wide}, {"size", 1}}}}}),
                     kEleanor)
                  .status,
              201);
}

TEST(SubmissionsHttp, UploadsFillTheManifestAndSubmittingNeedsAFile) {
    World w;
    // The name a.pdf appears twice, at positions 0 and 2, to show how repeated uploads are spread
    // over equal entries.
    const auto sub = w.draft({"a.pdf", "b.pdf", "a.pdf"}, kEleanor, "Uploads");
    const auto id = sub.at("id").as_int64();
    EXPECT_EQ(w.call("POST", path_of(id, "/submit"), "", kEleanor).status, 422)
        << "nothing uploaded yet";

    struct Step {
        std::string label, name, bytes;
        int status;
    };
    // The order matters: the first two uploads fill entries 0 and 2, so the third finds no free
    // a.pdf and gets 409. The last two are refused with 422 and change nothing, which leaves b.pdf
    // open.
    const std::vector<Step> steps = {
        {"a manifest entry", "a.pdf", World::pdf_bytes("a1"), 200},
        {"the second entry of a doubled name", "a.pdf", World::pdf_bytes("a2"), 200},
        {"a name whose entries are all uploaded", "a.pdf", World::pdf_bytes("a3"), 409},
        {"a file outside the manifest", "x.pdf", World::pdf_bytes("x"), 422},
        {"an empty file", "b.pdf", "", 422},
    };
    for (const auto& s : steps) {
        const auto r = w.upload(id, s.name, s.bytes, kEleanor);
        EXPECT_EQ(r.status, s.status) << s.label << ": " << r.body;
    }
    const auto list = listed(w.call("GET", "/api/submissions", "", kEleanor), id);
    const auto& manifest = list.at("manifest").as_array();
    EXPECT_FALSE(manifest.at(0).at("r2_key").is_null());
    // b.pdf was tried with an empty file only, so its entry must still be free.
    EXPECT_TRUE(manifest.at(1).at("r2_key").is_null());
    EXPECT_FALSE(manifest.at(2).at("r2_key").is_null());

    // Submitting works although b.pdf was never uploaded: one file is enough, not the whole
    // manifest.
    const auto first = w.call("POST", path_of(id, "/submit"), "", kEleanor);
    ASSERT_EQ(first.status, 200) << first.body;
    const auto done = json::parse(first.body);
    EXPECT_EQ(done.at("status"), "submitted");
    EXPECT_TRUE(done.at("submitted_at").is_string());
    EXPECT_EQ(w.call("POST", path_of(id, "/submit"), "", kEleanor).status, 409);
    // The entry for b.pdf is still free, so the refusal comes from the submission's state and not
    // from the manifest.
    EXPECT_EQ(w.upload(id, "b.pdf", World::pdf_bytes("b"), kEleanor).status, 409)
        << "a submitted case takes no more files";
    EXPECT_GE(mails_with(w, "awaits review"), 1) << "the administrators were told";
    EXPECT_EQ(w.call("POST", path_of(9999, "/submit"), "", kEleanor).status, 404);
}

TEST(SubmissionsHttp, ApprovalFilesANewCaseForTheSubmittingFirmOnly) {
    World w;
    // clip.mp4 is of a kind the file check flags, yet it must be filed like the others, which
    // makes three staged documents.
    const auto id = w.submitted({"one.pdf", "two.pdf", "clip.mp4"}, "Approval onto a new case");
    const auto row = listed(w.call("GET", "/api/admin/submissions", "", kAdmin), id);
    EXPECT_EQ(row.at("org_name").as_string(), kFirstFirm);
    EXPECT_EQ(std::string(row.at("submitted_by_email").as_string()), kEleanor);
    EXPECT_EQ(row.at("manifest").as_array().size(), 3u);

    // A null case_id asks for a new case; a number names an existing one.
    const auto r = w.call("POST", admin_path(id, "/approve"), R"({"case_id":null})", kAdmin);
    ASSERT_EQ(r.status, 200) << r.body;
    const auto result = json::parse(r.body);
    EXPECT_TRUE(result.at("created_case").as_bool());
    EXPECT_EQ(result.at("documents_staged").as_int64(), 3);
    EXPECT_FALSE(result.at("batch_already_running").as_bool());
    EXPECT_TRUE(result.at("batch_error").is_null());
    const auto case_id = result.at("case_id").as_int64();
    const auto case_path = "/api/cases/" + std::to_string(case_id);

    // Both the submitter and a colleague can open the new case, so access goes by firm and not by
    // person.
    for (const auto& who : {kEleanor, kMarcus}) {
        const auto c = w.server.get(case_path, w.tokens.at(who));
        ASSERT_EQ(c.status, 200) << who << " " << c.body;
        EXPECT_EQ(json::parse(c.body).at("case_caption"), "Approval onto a new case");
    }
    // The other firm gets the same 404 as for a case that does not exist.
    EXPECT_EQ(w.server.get(case_path, w.tokens.at(kSofia)).status, 404);
    const auto thread = w.server.get(case_path + "/messages", w.tokens.at(kEleanor));
    EXPECT_NE(thread.body.find("Client submission from"), std::string::npos) << thread.body;
    // The curly quotes are part of the mail's text. Exactly one mail may match, so the notice is
    // not sent twice.
    EXPECT_EQ(mails_with(w, "“Approval onto a new case” was approved"), 1);

    // A second approval is refused because the submission has left the submitted state; otherwise
    // it would open another case.
    const auto again = w.call("POST", admin_path(id, "/approve"), R"({"case_id":null})", kAdmin);
    EXPECT_EQ(again.status, 409) << again.body;
    const auto own = listed(w.call("GET", "/api/submissions", "", kEleanor), id);
    EXPECT_EQ(own.at("status"), "approved");
    // The member's own list must lead to the case that the approval created.
    EXPECT_EQ(own.at("case_id").as_int64(), case_id);

    // Onto that case again: the same bytes are on file already and are skipped.
    const auto second = w.submitted({"one.pdf"}, "Approval onto a new case");
    const auto onto = w.call("POST", admin_path(second, "/approve"),
                             R"({"case_id":)" + std::to_string(case_id) + "}", kAdmin);
    ASSERT_EQ(onto.status, 200) << onto.body;
    const auto added = json::parse(onto.body);
    // The approval succeeds even though nothing new is filed: the one file is counted as skipped,
    // not staged.
    EXPECT_FALSE(added.at("created_case").as_bool());
    EXPECT_EQ(added.at("documents_staged").as_int64(), 0);
    EXPECT_EQ(added.at("duplicates_skipped").as_int64(), 1);
}

TEST(SubmissionsHttp, ApprovalRefusesAnotherFirmsCaseAndRejectionNeedsAReason) {
    World w;
    // A case of the second firm that the first firm does not see.
    const auto cases = json::parse(w.server.get("/api/cases", w.tokens.at(kSofia)).body);
    // The cases the first firm can see, to be taken away from what the second firm sees.
    std::set<std::int64_t> ours;
    const auto first_firm = json::parse(w.server.get("/api/cases", w.tokens.at(kEleanor)).body);
    for (const auto& c : first_firm.at("cases").as_array()) {
        ours.insert(c.at("id").as_int64());
    }
    std::int64_t theirs = 0;
    // Keeps the last case that is not shared; 0 means that none was found, which the assertion
    // below catches.
    for (const auto& c : cases.at("cases").as_array()) {
        if (!ours.count(c.at("id").as_int64())) theirs = c.at("id").as_int64();
    }
    ASSERT_GT(theirs, 0);
    const auto id = w.submitted({"a.pdf"}, "Target checks");
    // The administrator may approve, but the target case must belong to the submitting firm.
    const auto r = w.call("POST", admin_path(id, "/approve"),
                          R"({"case_id":)" + std::to_string(theirs) + "}", kAdmin);
    EXPECT_EQ(r.status, 422) << r.body;
    EXPECT_EQ(detail_of(r), "TAR-" + std::to_string(theirs) + " is not one of " +
                                std::string(kFirstFirm) + "’s cases.");
    // An unknown case id and an id sent as text are refused in the same way. None of these
    // attempts changes the submission, or the rejection further down could not succeed.
    EXPECT_EQ(w.call("POST", admin_path(id, "/approve"), R"({"case_id":999999})", kAdmin).status,
              422);
    EXPECT_EQ(w.call("POST", admin_path(id, "/approve"), R"({"case_id":"7"})", kAdmin).status, 422);

    // A reason of spaces counts as empty, and 2001 characters is too long.
    const std::vector<std::pair<std::string, std::string>> bad_reasons = {
        {"blank", R"({"reason":"   "})"},
        {"missing", R"({})"},
        {"not text", R"({"reason":5})"},
        {"too long", R"({"reason":")" + std::string(2001, 'r') + R"("})"},
    };
    for (const auto& [label, body] : bad_reasons) {
        EXPECT_EQ(w.call("POST", admin_path(id, "/reject"), body, kAdmin).status, 422) << label;
    }
    // The reason is stored and mailed without the spaces around it.
    const auto rejected = w.call("POST", admin_path(id, "/reject"),
                                 R"({"reason":"  Missing the bill of particulars. "})", kAdmin);
    ASSERT_EQ(rejected.status, 200) << rejected.body;
    const auto own = listed(w.call("GET", "/api/submissions", "", kEleanor), id);
    EXPECT_EQ(own.at("status"), "rejected");
    EXPECT_EQ(own.at("reject_reason"), "Missing the bill of particulars.");
    EXPECT_EQ(mails_with(w, "Missing the bill of particulars."), 1);
    // A rejection is final: neither a second one nor an approval is accepted afterwards.
    EXPECT_EQ(w.call("POST", admin_path(id, "/reject"), R"({"reason":"again"})", kAdmin).status,
              409);
    EXPECT_EQ(w.call("POST", admin_path(id, "/approve"), R"({"case_id":null})", kAdmin).status,
              409);
    // A draft has not been handed in yet, so there is nothing to reject.
    const auto draft = w.draft({"d.pdf"}, kEleanor, "Still a draft").at("id").as_int64();
    EXPECT_EQ(w.call("POST", admin_path(draft, "/reject"), R"({"reason":"no"})", kAdmin).status,
              409);
}

TEST(SubmissionsHttp, ConcurrentApprovalsMakeOneCase) {
    World w;
    const auto id = w.submitted({"a.pdf", "b.pdf"}, "Raced approval");
    // Sized before the threads start. Each thread writes its own element, so no lock is needed,
    // and the join comes before the results are read.
    std::vector<int> statuses(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        threads.emplace_back([&, i] {
            statuses[i] =
                w.call("POST", admin_path(id, "/approve"), R"({"case_id":null})", kAdmin).status;
        });
    }
    for (auto& t : threads) t.join();
    // Whichever request comes first wins; the other three must see that the submission is already
    // taken.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 1);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 409), 3);
    // The statuses alone would not show a case left behind by a request that lost, so the rows are
    // counted in the database.
    merid::server::store::Connection c(w.server.data_dir() / "merid.sqlite3");
    auto cases = c.prepare("SELECT count(*) FROM cases WHERE case_caption = 'Raced approval'");
    ASSERT_TRUE(cases.step());
    EXPECT_EQ(cases.get_int(0), 1);
    auto docs = c.prepare(
        "SELECT count(*) FROM documents d JOIN cases k ON k.id = d.case_id WHERE k.case_caption = "
        "'Raced approval'");
    ASSERT_TRUE(docs.step());
    // The two files were filed once, not once per attempt.
    EXPECT_EQ(docs.get_int(0), 2);
}

TEST(SubmissionsHttp, TheDemoSeedGivesEachFirmASubmissionInEveryState) {
    World w;
    for (const auto& member : {kEleanor, kSofia}) {
        const auto r = w.call("GET", "/api/submissions", "", member);
        ASSERT_EQ(r.status, 200) << r.body;
        std::map<std::string, json::object> by_status;
        const auto list = json::parse(r.body);
        // Keyed by status, so several submissions in one state would leave the last. Four keys
        // mean that draft, submitted, approved and rejected all occur, which the at() calls below
        // rely on.
        for (const auto& v : list.at("submissions").as_array()) {
            by_status[std::string(v.at("status").as_string())] = v.as_object();
        }
        ASSERT_EQ(by_status.size(), 4u) << member << ": " << r.body.substr(0, 300);

        const auto& waiting = by_status.at("submitted");
        const auto& manifest = waiting.at("manifest").as_array();
        EXPECT_EQ(manifest.size(), 9u) << member;
        // Counts the entries with at least one flag and those whose bytes are stored. The flagged
        // one is uploaded too, since all nine are.
        int flagged = 0, uploaded = 0;
        for (const auto& e : manifest) {
            flagged += e.at("flags").as_array().empty() ? 0 : 1;
            uploaded += e.at("r2_key").is_null() ? 0 : 1;
        }
        EXPECT_EQ(flagged, 1) << member;
        EXPECT_EQ(uploaded, 9) << member;

        // The approved submission must point to a case that the member can really open.
        const auto& approved = by_status.at("approved");
        const auto case_path = "/api/cases/" + std::to_string(approved.at("case_id").as_int64());
        EXPECT_EQ(w.server.get(case_path, w.tokens.at(member)).status, 200) << member;
        EXPECT_FALSE(by_status.at("rejected").at("reject_reason").as_string().empty());
        EXPECT_EQ(by_status.at("draft").at("uploaded_count").as_int64(), 1) << member;

        // The one awaiting review has real bytes: approving it files every uploaded entry.
        const auto a = w.call("POST", admin_path(waiting.at("id").as_int64(), "/approve"),
                              R"({"case_id":null})", kAdmin);
        ASSERT_EQ(a.status, 200) << a.body;
        const auto result = json::parse(a.body);
        // The sum is checked because entries with equal bytes are skipped and not staged: 8 staged
        // and 1 skipped would be as good as 9 and 0.
        EXPECT_EQ(
            result.at("documents_staged").as_int64() + result.at("duplicates_skipped").as_int64(),
            9)
            << a.body;
        EXPECT_TRUE(result.at("batch_error").is_null());
    }
}

// Streams a file of `size` bytes (a PDF header, then zeros) into the submission without holding
// it; returns the answer's status (0 when none came).
int upload_streamed(const World& w, std::int64_t id, std::uint64_t size) {
    const std::string head =
        "--" + kBoundary +
        "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"big.pdf\"\r\n\r\n";
    const std::string tail = "\r\n--" + kBoundary + "--\r\n";
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(w.server.port());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return 0;
    // send() may take just part of the data, so the rest is sent in further rounds. MSG_NOSIGNAL
    // turns a connection closed by the server into an error return; the signal sent otherwise
    // would end the test program.
    const auto send_all = [fd](std::string_view data) {
        while (!data.empty()) {
            const auto n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            data.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    };
    // The length is worked out beforehand from the three parts, so the server knows the full size
    // before the file arrives. "Connection: close" lets the reading loop below end when the answer
    // is complete.
    send_all("POST " + path_of(id, "/files") +
             " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nAuthorization: Bearer " +
             w.tokens.at(kEleanor) + "\r\nContent-Type: multipart/form-data; boundary=" +
             kBoundary + "\r\nContent-Length: " + std::to_string(head.size() + size + tail.size()) +
             "\r\n\r\n" + head);
    std::string chunk(1 << 20, '\0');
    // The header is 9 bytes long and replaces 9 zeros, so the chunk stays exactly 1 MiB.
    chunk.replace(0, 9, "%PDF-1.4\n");
    bool open = true;
    // For 200 MiB and one byte this sends 200 whole chunks and then a piece of 1 byte. The server
    // may refuse and close before the end; sending then stops, and the answer is still read.
    for (std::uint64_t sent = 0; open && sent < size;) {
        std::string_view piece(chunk);
        piece = piece.substr(0, std::min<std::uint64_t>(chunk.size(), size - sent));
        open = send_all(piece);
        sent += piece.size();
    }
    if (open) send_all(tail);
    std::string answer;
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, n);
    ::close(fd);
    // In "HTTP/1.1 413 ..." the status starts at position 9, after the version and a space. A
    // shorter answer has no whole status line and gives 0.
    return answer.size() > 12 ? std::stoi(answer.substr(9, 3)) : 0;
}

TEST(SubmissionsHttp, AFileOver200MBIsRefusedAndLeavesNothing) {
    World w;
    const std::uint64_t limit = 200ULL * 1024 * 1024;
    // The draft declares 1024 bytes for big.pdf and so passes the file check; the limit must be
    // enforced on the bytes that arrive.
    const auto id = w.draft({"big.pdf"}, kEleanor, "Size limit").at("id").as_int64();
    EXPECT_EQ(upload_streamed(w, id, limit + 1), 413);
    const auto incoming = w.server.data_dir() / "documents" / "incoming";
    // The directory may be absent or empty; a file in it would be the remains of the refused
    // upload.
    EXPECT_TRUE(!fs::exists(incoming) || fs::is_empty(incoming)) << "no partial file is left";
    const auto sub = listed(w.call("GET", "/api/submissions", "", kEleanor), id);
    // The entry counts as not uploaded, just as before the attempt.
    EXPECT_TRUE(sub.at("manifest").at(0).at("r2_key").is_null());
}

}  // namespace
