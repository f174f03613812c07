/*
 * Drives the case workspace endpoints over HTTP against a running server: case detail, field
 * corrections, notes, team assignments and coverages. Each test builds its own Fixture, which
 * signs in the known users and picks one case of the first firm and one of another, then sends
 * requests under different tokens. Refused requests are mostly sent first, and later reads of the
 * case check that they changed nothing. The expected statuses follow a pattern: 403 for a
 * colleague whose role is too weak, 404 for someone from another firm, 422 for content that is not
 * acceptable.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <set>

#include "support/server_process.hpp"
#include "util/crypto.hpp"

using namespace merid::test;
namespace json = boost::json;

namespace {

constexpr const char* kFirstFirm = "Whitcombe Adler & Reyes LLP";

// The server member is constructed before the constructor body runs, so it is there for the
// logins. The case list is read as the administrator because the search for own and foreign needs
// cases of more than one firm in a single answer.
struct Fixture {
    ServerProcess server;
    std::map<std::string, std::string> tokens;
    std::int64_t own = 0;      // a case of the first firm
    std::int64_t foreign = 0;  // a case of the second firm

    Fixture() {
        merid::server::util::crypto_init();
        for (const auto& c : server.credentials()) tokens[c.email] = server.login(c);
        auto list = json::parse(server.get("/api/cases", token("admin@merid.example")).body);
        for (const auto& row : list.at("cases").as_array()) {
            // Whatever does not carry the first firm's exact name counts as foreign.
            const bool first = row.at("defense_firm").as_string() == kFirstFirm;
            auto& slot = first ? own : foreign;
            // Keeps the smallest id per side, so the choice does not depend on the order of the
            // list. Zero means not filled yet: ids 5, 3, 8 leave the slot at 5, then 3, then 3.
            if (slot == 0 || row.at("id").as_int64() < slot) slot = row.at("id").as_int64();
        }
    }
    // at() throws for an email that was never signed in, so a mistyped address stops the test
    // instead of sending a request with an empty token.
    const std::string& token(const std::string& email) { return tokens.at(email); }
    std::string path(std::int64_t id, const std::string& rest = "") const {
        return "/api/cases/" + std::to_string(id) + rest;
    }
};

const std::string kAdmin = "admin@merid.example";
const std::string kEleanor = "eleanor.whitcombe@whitcombe.example";
const std::string kMarcus = "marcus.reyes@whitcombe.example";
const std::string kViewer = "tom.galloway@whitcombe.example";
const std::string kSofia = "sofia.castellano@castellanobrandt.example";

TEST(WorkspaceHttp, CaseDetailCarriesTheStoreAndRefusesOthers) {
    Fixture f;
    auto r = f.server.get(f.path(f.own), f.token(kViewer));
    ASSERT_EQ(r.status, 200) << r.body;
    auto d = json::parse(r.body).as_object();
    EXPECT_EQ(d.at("id").as_int64(), f.own);
    EXPECT_EQ(d.at("defense_firm").as_string(), kFirstFirm);
    const auto& docs = d.at("documents").as_array();
    ASSERT_FALSE(docs.empty());
    // The count the server reports must agree with the list it sends in the same answer.
    EXPECT_EQ(d.at("canonical_truth").at("received_total").as_int64(),
              static_cast<std::int64_t>(docs.size()));
    // The flags say only what processing did: no passages or intelligence without text, and
    // a document still waiting for its job claims nothing.
    for (const auto& doc : docs) {
        EXPECT_EQ(doc.at("case_id").as_int64(), f.own);
        const bool text = doc.at("text_extracted").as_bool();
        // The implication runs one way: a document with text may still lack chunks or
        // intelligence, but one without text may have neither.
        if (!text) {
            EXPECT_FALSE(doc.at("has_chunks").as_bool());
            EXPECT_FALSE(doc.at("has_intelligence").as_bool());
        }
        // Requiring no text here is enough, since the branch above then rules out chunks and
        // intelligence for the same document.
        if (doc.at("operational_state").as_string() == "pending_runnable") {
            EXPECT_FALSE(text);
        }
    }
    // The key has to be absent altogether; a null value would fail this.
    EXPECT_FALSE(d.contains("case_briefing"));
    EXPECT_FALSE(d.at("current_counsel").as_array().empty());

    // A case of another firm answers 404 like one that does not exist, so the status does not
    // reveal that the id is taken.
    EXPECT_EQ(f.server.get(f.path(f.foreign), f.token(kEleanor)).status, 404);
    // Asked as the administrator, who can see cases of both firms, so the 404 can only come from
    // the id.
    EXPECT_EQ(f.server.get(f.path(999999), f.token(kAdmin)).status, 404);
    // Compared as raw text, so key order, spacing and the explicit null are part of what is
    // checked.
    EXPECT_EQ(f.server.get(f.path(f.own, "/new-since-briefing"), f.token(kEleanor)).body,
              R"({"has_briefing":false,"count":0,"since":null})");
}

TEST(WorkspaceHttp, FieldCorrectionsValidateApplyAndKeepTheirHistory) {
    Fixture f;
    const auto fields = f.path(f.own, "/fields");
    // One request that must be turned away; what labels the row in a failure message.
    struct Refusal {
        const char* what;
        std::string email, target, body;
        int status;
    };
    // Most rows vary a single thing about a request from Eleanor, who is allowed to correct
    // fields, so the 422 comes from the body. The date 2027-02-30 has the right shape but names no
    // day of the calendar, so checking the pattern of digits alone would let it through.
    const std::vector<Refusal> refusals = {
        {"viewer", kViewer, fields, R"({"field":"court","value":"X"})", 403},
        {"another firm", kSofia, fields, R"({"field":"court","value":"X"})", 404},
        {"unknown field", kEleanor, fields, R"({"field":"id","value":"7"})", 422},
        {"sql in the field name", kEleanor, fields, R"({"field":"court = 'x' --","value":"7"})",
         422},
        {"blank value", kEleanor, fields, R"({"field":"court","value":"   "})", 422},
        {"bad status", kEleanor, fields, R"({"field":"case_status","value":"won"})", 422},
        {"bad date", kEleanor, fields, R"({"field":"trial_date","value":"2027-02-30"})", 422},
        {"foreign source", kEleanor, fields,
         R"({"field":"court","value":"X","source_document_id":999999})", 422},
    };
    for (const auto& r : refusals) {
        EXPECT_EQ(f.server.send("PATCH", r.target, r.body, f.token(r.email)).status, r.status)
            << r.what;
    }

    // Read just before the first accepted correction, to have the value its history entry must
    // give as old_value.
    const auto before = json::parse(f.server.get(f.path(f.own), f.token(kEleanor)).body);
    // The value is padded with blanks on both sides; the read below expects it stored without
    // them.
    auto ok = f.server.send(
        "PATCH", fields,
        R"({"field":"court","value":"  Supreme Court, Kings County ","source_note":"header fact card edit"})",
        f.token(kEleanor));
    ASSERT_EQ(ok.status, 200) << ok.body;
    EXPECT_EQ(f.server
                  .send("PATCH", fields, R"({"field":"case_status","value":"trial_ready"})",
                        f.token(kEleanor))
                  .status,
              200);
    // Read back as a colleague, so the change is shown to be stored on the case and not just
    // echoed to the person who made it.
    const auto after = json::parse(f.server.get(f.path(f.own), f.token(kMarcus)).body);
    EXPECT_EQ(after.at("court").as_string(), "Supreme Court, Kings County");
    EXPECT_EQ(after.at("case_status").as_string(), "trial_ready");
    const auto& history = after.at("field_corrections").as_array();
    // Exactly the two accepted corrections; a refusal that had still written a history row would
    // raise the count.
    ASSERT_EQ(history.size(), 2u);
    // The history is newest first, so index 0 is the case_status change and index 1 the earlier
    // court change.
    const auto& court = history.at(1).as_object();
    EXPECT_EQ(court.at("field").as_string(), "court");
    EXPECT_EQ(court.at("old_value"), before.at("court"));
    EXPECT_EQ(court.at("source_note").as_string(), "header fact card edit");
    // The history shows the person's display name, not the email they signed in with.
    EXPECT_EQ(court.at("corrected_by").as_string(), "Eleanor Whitcombe");
}

TEST(WorkspaceHttp, ACountyCorrectionStoresTheCanonicalCountyOrIsRefusedByName) {
    Fixture f;
    const auto fields = f.path(f.own, "/fields");
    // Fetches the case anew on each call, so the comparisons below look at what is stored rather
    // than at the answer to the PATCH.
    const auto county_now = [&] {
        return json::parse(f.server.get(f.path(f.own), f.token(kViewer)).body).at("county");
    };
    const auto before = county_now();
    // The last member has two readings: the county expected in storage when status is 200, the
    // exact refusal text when it is 422.
    struct Attempt {
        std::string value;
        int status;
        std::string stored_or_detail;
    };
    // Accepted spellings may differ in case, in blanks, by "saint" for "St." and by a trailing
    // "county". A borough name is not translated: Brooklyn is refused, not turned into Kings. The
    // order matters, because each accepted row becomes the old value of the next one.
    const std::vector<Attempt> attempts = {
        {"Brooklyn", 422, R"("Brooklyn" is not one of New York State's 62 counties.)"},
        {"Richmond Borough", 422,
         R"("Richmond Borough" is not one of New York State's 62 counties.)"},
        {"  richmond  ", 200, "Richmond"},
        {"saint   lawrence COUNTY", 200, "St. Lawrence"},
    };
    // Follows what the server should hold. Over the four attempts it is the starting value twice,
    // then Richmond, then St. Lawrence.
    auto stored = before;
    for (const auto& a : attempts) {
        json::object body{{"field", "county"}, {"value", a.value}};
        auto r = f.server.send("PATCH", fields, json::serialize(body), f.token(kEleanor));
        // Fatal on mismatch, since the checks below read new_value or detail depending on the
        // status and at() would throw on a missing key.
        ASSERT_EQ(r.status, a.status) << a.value << ": " << r.body;
        const auto answer = json::parse(r.body);
        if (a.status == 200) {
            EXPECT_EQ(answer.at("new_value").as_string(), a.stored_or_detail);
            EXPECT_EQ(answer.at("old_value"), stored);
            stored = json::value(a.stored_or_detail);
        } else {
            EXPECT_EQ(answer.at("detail").as_string(), a.stored_or_detail);
        }
        // Runs after refusals too, where stored has not moved, so a 422 that changed the county
        // anyway is caught at once.
        EXPECT_EQ(county_now(), stored) << a.value;
    }
    // The refusals left no trace; each applied correction is in the history, newest first.
    const auto detail = json::parse(f.server.get(f.path(f.own), f.token(kViewer)).body);
    const auto& history = detail.at("field_corrections").as_array();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history.at(0).at("old_value").as_string(), "Richmond");
    EXPECT_EQ(history.at(0).at("new_value").as_string(), "St. Lawrence");
    EXPECT_EQ(history.at(1).at("old_value"), before);
    EXPECT_EQ(history.at(1).at("new_value").as_string(), "Richmond");
    EXPECT_EQ(history.at(1).at("corrected_by").as_string(), "Eleanor Whitcombe");
    // The portfolio's county filter finds the case by its canonical name.
    auto listed =
        json::parse(f.server.get("/api/cases?county=st.%20lawrence", f.token(kEleanor)).body);
    // The query is lower case with an encoded blank and still has to match "St. Lawrence". A size
    // of one also means the filter left out the firm's cases in other counties.
    ASSERT_EQ(listed.at("cases").as_array().size(), 1u);
    EXPECT_EQ(listed.at("cases").at(0).at("id").as_int64(), f.own);
}

TEST(WorkspaceHttp, NotesValidateAndAPromotionMustNameARealAnswer) {
    Fixture f;
    const auto notes = f.path(f.own, "/notes");
    auto created = f.server.send(
        "POST", notes, R"({"content":"  Call the carrier. ","tag":"coverage","author":""})",
        f.token(kEleanor));
    ASSERT_EQ(created.status, 201) << created.body;
    auto note = json::parse(created.body).as_object();
    // The content comes back trimmed, and the empty author sent above is replaced by a default
    // instead of being refused.
    EXPECT_EQ(note.at("content").as_string(), "Call the carrier.");
    EXPECT_EQ(note.at("author").as_string(), "Unknown");
    EXPECT_EQ(note.at("author_color").as_string(), "navy");

    // Raw strings keep \n as two characters, so it reaches the server as a JSON escape and not as
    // a bare line break, which JSON forbids inside a string.
    const std::string promotion =
        R"({"content":"## Exposure\n\nBody\n\n---\nScope","tag":null,"author":"E",)"
        R"("source_conversation_id":"0b4c2d1e-3f5a-4b6c-8d7e-9f0a1b2c3d4e",)"
        R"("source_message_id":"1c5d3e2f-4a6b-4c7d-9e8f-0a1b2c3d4e5f"})";
    // Well-formed ids of no answer at all: nothing may pose as a promoted answer.
    auto invented = f.server.send("POST", notes, promotion, f.token(kEleanor));
    EXPECT_EQ(invented.status, 422) << invented.body;

    struct Refusal {
        const char* what;
        std::string email, body;
        int status;
    };
    // A plain note needs text and a known tag or null. The last two rows cover the source ids: one
    // without the other is refused, and so is a UUID written in upper case.
    const std::vector<Refusal> refusals = {
        {"viewer", kViewer, R"({"content":"x","tag":null,"author":"T"})", 403},
        {"empty", kEleanor, R"({"content":"  ","tag":null,"author":"T"})", 422},
        {"unknown tag", kEleanor, R"({"content":"x","tag":"gossip","author":"T"})", 422},
        {"one source id", kEleanor,
         R"({"content":"x","tag":null,"author":"T","source_message_id":"1c5d3e2f-4a6b-4c7d-9e8f-0a1b2c3d4e5f"})",
         422},
        {"upper-case uuid", kEleanor,
         R"({"content":"x","tag":null,"author":"T","source_conversation_id":"0B4C2D1E-3F5A-4B6C-8D7E-9F0A1B2C3D4E","source_message_id":"1c5d3e2f-4a6b-4c7d-9e8f-0a1b2c3d4e5f"})",
         422},
    };
    for (const auto& r : refusals) {
        EXPECT_EQ(f.server.send("POST", notes, r.body, f.token(r.email)).status, r.status)
            << r.what;
    }
    const auto detail = json::parse(f.server.get(f.path(f.own), f.token(kEleanor)).body);
    // The status alone does not show that nothing was written, so the notes are read back and
    // searched for the invented message id.
    int promoted = 0;
    for (const auto& n : detail.at("notes").as_array()) {
        // Compares JSON values rather than calling as_string(), which would throw on an ordinary
        // note whose source id is null.
        if (n.at("source_message_id") == json::value("1c5d3e2f-4a6b-4c7d-9e8f-0a1b2c3d4e5f"))
            ++promoted;
    }
    EXPECT_EQ(promoted, 0);
}

TEST(WorkspaceHttp, OnlyAdminsAndCaseAdminsChangeTheTeam) {
    Fixture f;
    const auto assignments = f.path(f.own, "/assignments");
    auto users = json::parse(f.server.get("/api/access/users", f.token(kEleanor)).body).as_array();
    // An attorney's directory is their own firm.
    std::set<std::string> emails;
    std::string viewer_id;
    for (const auto& u : users) {
        emails.insert(std::string(u.at("email").as_string()));
        // User ids arrive as JSON strings and are kept as text, ready to be spliced into request
        // bodies and paths.
        if (u.at("email").as_string() == kViewer) viewer_id = std::string(u.at("id").as_string());
    }
    EXPECT_TRUE(emails.count(kMarcus));
    EXPECT_FALSE(emails.count(kSofia));
    EXPECT_FALSE(emails.count(kAdmin));
    EXPECT_EQ(f.server.get("/api/access/users", f.token(kViewer)).status, 403);
    // An empty id would build a malformed body below and make the later statuses meaningless.
    ASSERT_FALSE(viewer_id.empty());

    // Sends the id as a quoted string, while the promotion further down sends it as a bare number.
    // Both forms have to be accepted.
    const std::string add = R"({"user_id":")" + viewer_id + R"(","role":"assigned"})";
    // Whoever is not case admin here (and not an administrator) may not change the team.
    auto list = json::parse(f.server.get(assignments, f.token(kEleanor)).body).as_array();
    bool eleanor_case_admin = false;
    for (const auto& a : list) {
        if (a.at("email").as_string() == kEleanor && a.at("role").as_string() == "case_admin") {
            eleanor_case_admin = true;
        }
    }
    // Precondition of the next check: if Eleanor already were case admin, the 403 would be the
    // wrong expectation.
    ASSERT_FALSE(eleanor_case_admin);
    EXPECT_EQ(f.server.send("POST", assignments, add, f.token(kEleanor)).status, 403);
    EXPECT_EQ(f.server.send("POST", assignments, add, f.token(kSofia)).status, 404);
    // Sent as the administrator, so a lack of rights cannot be the reason for the refusal; here it
    // is the non-numeric id, and in the next request the unknown role.
    EXPECT_EQ(f.server.send("POST", assignments, R"({"user_id":"abc"})", f.token(kAdmin)).status,
              422);
    EXPECT_EQ(f.server.send("POST", assignments, R"({"user_id":1,"role":"boss"})", f.token(kAdmin))
                  .status,
              422);

    // The administrator makes Eleanor case admin; then she manages the team herself.
    std::string eleanor_id;
    for (const auto& u : users) {
        if (u.at("email").as_string() == kEleanor) eleanor_id = std::string(u.at("id").as_string());
    }
    auto promote =
        f.server.send("POST", assignments,
                      R"({"user_id":)" + eleanor_id + R"(,"role":"case_admin"})", f.token(kAdmin));
    // Fatal, because everything Eleanor does from here on depends on her new role.
    ASSERT_EQ(promote.status, 201) << promote.body;
    auto added = f.server.send("POST", assignments, add, f.token(kEleanor));
    ASSERT_EQ(added.status, 201) << added.body;
    EXPECT_EQ(json::parse(added.body).at("email").as_string(), kViewer);
    // The first delete removes the assignment and answers 204; repeating it finds nothing to
    // remove and answers 404.
    EXPECT_EQ(f.server.send("DELETE", assignments + "/" + viewer_id, "", f.token(kEleanor)).status,
              204);
    EXPECT_EQ(f.server.send("DELETE", assignments + "/" + viewer_id, "", f.token(kEleanor)).status,
              404);

    // The viewer's assignment was just deleted, so a 200 here shows that reading coverages does
    // not depend on being on the team.
    auto coverages = f.server.get(f.path(f.own, "/coverages"), f.token(kViewer));
    ASSERT_EQ(coverages.status, 200);
    const auto cov = json::parse(coverages.body).as_array();
    ASSERT_FALSE(cov.empty());
    // The limit must be a JSON integer. A quoted amount or one with a decimal point would parse to
    // another kind and fail.
    EXPECT_TRUE(cov.at(0).at("per_occurrence_limit").is_int64());
    EXPECT_EQ(f.server.get(f.path(f.own, "/coverages"), f.token(kSofia)).status, 404);
}

TEST(WorkspaceHttp, AssigneesAreColleaguesWhoMayWorkTheCaseNeverFinance) {
    Fixture f;
    const auto assignments = f.path(f.own, "/assignments");
    const auto assignable = f.path(f.own, "/assignable-users");
    std::map<std::string, std::string> id_of;  // email -> id
    // Taken from the administrator's directory, since an attorney's holds only their own firm and
    // the other firm's ids are needed below.
    const auto everyone = json::parse(f.server.get("/api/access/users", f.token(kAdmin)).body);
    for (const auto& u : everyone.as_array()) {
        id_of[std::string(u.at("email").as_string())] = std::string(u.at("id").as_string());
    }
    // Without this role Eleanor would be refused the list of assignable users, as Marcus is
    // further down.
    ASSERT_EQ(f.server
                  .send("POST", assignments,
                        R"({"user_id":")" + id_of.at(kEleanor) + R"(","role":"case_admin"})",
                        f.token(kAdmin))
                  .status,
              201);
    // Returns the emails the given manager may pick from. The status check is an EXPECT because a
    // fatal gtest assertion cannot be used in a function that returns a value.
    auto offered = [&](const std::string& manager) {
        std::set<std::string> emails;
        auto r = f.server.get(assignable, f.token(manager));
        EXPECT_EQ(r.status, 200) << r.body;
        const auto list = json::parse(r.body);
        for (const auto& u : list.as_array()) emails.insert(std::string(u.at("email").as_string()));
        return emails;
    };
    const std::string kCfo = "priya.nandakumar@whitcombe.example";
    const std::string kOtherCfo = "ruth.okafor@castellanobrandt.example";
    // The case is the first firm's: both managers are offered its attorneys and viewer, never
    // its finance user, another firm's people or the firmless administrator.
    for (const auto& manager : {kEleanor, kAdmin}) {
        const auto emails = offered(manager);
        EXPECT_TRUE(emails.count(kMarcus)) << manager;
        EXPECT_TRUE(emails.count(kViewer)) << manager;
        // The administrator is in this list for both managers, so not even their own request
        // offers them as an assignee.
        for (const auto& never : {kCfo, kOtherCfo, kSofia, kAdmin}) {
            EXPECT_FALSE(emails.count(never)) << manager << " was offered " << never;
        }
    }
    EXPECT_EQ(f.server.get(assignable, f.token(kMarcus)).status, 403) << "not a case admin";
    EXPECT_EQ(f.server.get(assignable, f.token(kSofia)).status, 404);

    // The service accepts exactly whom the list offers.
    struct Case {
        std::string manager, assignee;
        int status;
    };
    // Tries the same people through the POST, so that going round the list gains nothing. The
    // refusals are repeated for the administrator because a stronger role must not widen who can
    // be assigned.
    const std::vector<Case> cases = {
        {kEleanor, kSofia, 422},  {kEleanor, kCfo, 422},  {kAdmin, kSofia, 422},
        {kAdmin, kOtherCfo, 422}, {kAdmin, kCfo, 422},    {kAdmin, kAdmin, 422},
        {kEleanor, kMarcus, 201}, {kAdmin, kViewer, 201},
    };
    for (const auto& c : cases) {
        // No role is sent, and the two accepted rows show that it may be left out.
        auto r =
            f.server.send("POST", assignments, R"({"user_id":")" + id_of.at(c.assignee) + R"("})",
                          f.token(c.manager));
        EXPECT_EQ(r.status, c.status) << c.manager << " assigning " << c.assignee << ": " << r.body;
        if (c.status == 422) {
            EXPECT_NE(r.body.find("detail"), std::string::npos);
        }
    }
    // A refused assignment grants nothing.
    EXPECT_EQ(f.server.get(f.path(f.own), f.token(kSofia)).status, 404);
}

}  // namespace
