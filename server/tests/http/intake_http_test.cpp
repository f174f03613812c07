// Intake runs and their holds against the real service: folder references that leave the intake
// root or break a rule are refused, a run opening a new case grants it to its runner alone, a
// folder run twice files nothing the second time, the seeded case folder holds what a person must
// decide, decisions apply once, and a service killed mid-run resumes without filing twice.

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <thread>

#include "demo/files/builders.hpp"
#include "store/database.hpp"
#include "support/demo_users.hpp"
#include "support/jobs.hpp"
#include "support/server_process.hpp"

using namespace merid::test;
namespace json = boost::json;
namespace fs = std::filesystem;
using merid::server::store::Connection;

namespace {

const std::string kNewClaimantFolder = "New claimant - Anselm Okonkwo";

// Gives a null value for a body that is not JSON instead of throwing here. Callers that go on to
// use at() or as_array() on it throw there.
json::value parse(const HttpResult& r) {
    boost::system::error_code ec;
    auto v = json::parse(r.body, ec);
    return ec ? json::value() : v;
}

// An answer without a detail yields an empty string, so a search for the expected words fails as a
// normal test failure that can print the body.
std::string detail(const HttpResult& r) {
    const auto v = parse(r);
    if (!v.is_object() || !v.as_object().contains("detail")) return {};
    return std::string(v.at("detail").as_string());
}

// A running service with a login token for each of its demo accounts, keyed by email, so that a
// test can act as several people in turn. It keeps a reference, so the ServerProcess has to
// outlive it.
struct World {
    ServerProcess& server;
    std::map<std::string, std::string> t;

    explicit World(ServerProcess& s) : server(s) {
        for (const auto& c : server.credentials()) t[c.email] = server.login(c);
    }
    // `who` must be an email logged in by the constructor; at() throws for any other.
    HttpResult post(const std::string& path, const json::object& body, const std::string& who) {
        return server.send("POST", path, json::serialize(body), t.at(who));
    }
    // The ids come back in a sorted set, so begin() is the lowest one and stays the same from call
    // to call.
    std::set<std::int64_t> cases_of(const std::string& who) {
        std::set<std::int64_t> ids;
        const auto list = parse(server.get("/api/cases", t.at(who)));
        for (const auto& row : list.at("cases").as_array()) ids.insert(row.at("id").as_int64());
        return ids;
    }
    // Starts a run and waits for it to end; returns its last status.
    json::object run(json::object body, const std::string& who, int seconds = 180) {
        // The body was taken by value, so setting the source leaves the caller's object as it was.
        body["source"] = "local_folder";
        const auto r = post("/api/pipeline/intake/run", body, who);
        EXPECT_EQ(r.status, 200) << r.body;
        const auto id = std::string(parse(r).at("workflow_id").as_string());
        return wait(id, who, seconds);
    }
    // Polls five times a second, so the default of 180 seconds makes 900 passes, plus the time the
    // requests take. On running out it records a failure and returns the last status seen, which
    // is an empty object if none was read.
    json::object wait(const std::string& id, const std::string& who, int seconds = 180) {
        json::object last;
        for (int i = 0; i < seconds * 5; ++i) {
            const auto s = server.get("/api/pipeline/intake/run/" + id, t.at(who));
            // Any other status is passed over and asked again, so one failed poll does not end the
            // wait.
            if (s.status == 200) {
                last = parse(s).as_object();
                if (last.at("status").as_string() != "RUNNING") return last;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        ADD_FAILURE() << "run " << id << " did not end";
        return last;
    }
    json::array holds(const std::string& who) {
        return parse(server.get("/api/pipeline/staging", t.at(who))).as_array();
    }
};

// at() throws when the state is missing from the counts, so an expected 0 has to be reported as 0
// and not left out.
std::int64_t count(const json::object& run, const char* state) {
    return run.at("counts").at(state).as_int64();
}

TEST(IntakeHttp, RefusesWhatBreaksARuleAndLosesNothing) {
    ServerProcess server(true);
    World w(server);
    // The name has no ".." and is not absolute, so the reference looks harmless as text. Following
    // the link is what shows that it leaves the intake root.
    fs::create_directory_symlink("/etc", server.data_dir() / "intake" / "etc link");
    const auto mine = *w.cases_of(kEleanor).begin();
    // A case Sofia sees and Eleanor does not; the highest such id wins. Zero stands for none
    // found, which the assertion below rules out.
    std::int64_t theirs = 0;
    for (auto id : w.cases_of(kSofia)) {
        if (!w.cases_of(kEleanor).count(id)) theirs = id;
    }
    ASSERT_GT(theirs, 0);
    // The base that the rows vary. It has neither a case nor a claimant name, which a manifest may
    // leave out but a run may not: sent unchanged as a run, it is refused over claimant_name.
    const json::object ok{{"source", "local_folder"}, {"folder_ref", kNewClaimantFolder}};
    // Takes its object by value and returns the changed copy, so `ok` stays intact for the next
    // row and calls can be nested to change two fields.
    auto with = [&](json::object o, const char* key, json::value v) {
        o[key] = std::move(v);
        return o;
    };
    struct Case {
        std::string path;
        json::object body;
        int status;
        std::string detail_has;
    };
    const std::string manifest = "/api/pipeline/intake/manifest", run = "/api/pipeline/intake/run";
    // Each row expects a status and a piece of the detail text, so a refusal for the wrong reason
    // fails as well. The absolute path is the intake root itself, refused for its form although it
    // does not lead outside. The multipliers 0.5 and 11 lie on either side of the accepted range.
    // The Drive rows expect 503 because this service was started without any Drive options.
    const std::vector<Case> table = {
        {manifest, with(ok, "folder_ref", "../"), 422, "step out"},
        {manifest, with(ok, "folder_ref", "New claimant - Anselm Okonkwo/../.."), 422, "step out"},
        {manifest, with(ok, "folder_ref", json::value((server.data_dir() / "intake").string())),
         422, "absolute"},
        {manifest, with(ok, "folder_ref", "etc link"), 422, "leads out"},
        {manifest, with(ok, "folder_ref", "No such folder"), 422, "No folder"},
        {manifest, with(ok, "folder_ref", ""), 422, "folder_ref"},
        {manifest, with(ok, "margin_multiplier", 0.5), 422, "margin_multiplier"},
        {manifest, with(ok, "margin_multiplier", 11), 422, "margin_multiplier"},
        {manifest, with(ok, "source", "dropbox"), 422, "source"},
        {manifest, with(ok, "source", "google_drive"), 503, "Google Drive is not set up"},
        {manifest, with(ok, "case_id", theirs), 404, "Case not found"},
        {run, ok, 422, "claimant_name"},
        {run, with(with(ok, "case_id", mine), "claimant_name", "A Person"), 422, "not both"},
        {run, with(ok, "case_id", theirs), 404, "Case not found"},
        {run, with(with(ok, "case_id", mine), "folder_ref", "../.."), 422, "step out"},
        {run, with(with(ok, "claimant_name", "A Person"), "source", "google_drive"), 503,
         "Google Drive"},
    };
    // Counted as the administrator, who also sees cases opened by others, as the next test shows;
    // a case made by a refused run would raise this number.
    const auto cases_before = w.cases_of(kAdmin).size();
    for (const auto& c : table) {
        const auto r = w.post(c.path, c.body, kEleanor);
        EXPECT_EQ(r.status, c.status) << c.path << " " << json::serialize(c.body) << " " << r.body;
        EXPECT_NE(detail(r).find(c.detail_has), std::string::npos) << r.body;
    }
    EXPECT_EQ(w.cases_of(kAdmin).size(), cases_before) << "no refused run made a case";
    Connection db(server.data_dir() / "merid.sqlite3");
    // No run has been accepted on this fresh service, so even one row would mean that a refused
    // run, or a manifest, was recorded.
    auto st = db.prepare("SELECT count(*) FROM intake_runs");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.get_int(0), 0);
    // The unchanged base body breaks none of the rules above, so this refusal is about the
    // caller's role.
    EXPECT_EQ(w.post(manifest, ok, kViewer).status, 403);

    const auto sources = parse(server.get("/api/pipeline/intake/sources", w.t.at(kEleanor)));
    ASSERT_EQ(sources.as_array().size(), 2u);
    EXPECT_EQ(sources.at(0).at("source").as_string(), "google_drive");
    EXPECT_FALSE(sources.at(0).at("enabled").as_bool());
    EXPECT_FALSE(sources.at(0).at("reason").as_string().empty());
    EXPECT_EQ(sources.at(1).at("label").as_string(), "Server folder");
    // The link made at the start of the test also lies in the intake directory, so a count of two
    // shows that it is not offered.
    EXPECT_EQ(sources.at(1).at("folders").as_array().size(), 2u) << "the demo's two folders";
}

TEST(IntakeHttp, ANewCaseIsItsRunnersAloneAndASecondRunFilesNothing) {
    ServerProcess server(true);
    World w(server);
    // Taken before the run, to prove below that the case id it reports is a new one.
    const auto eleanor_before = w.cases_of(kEleanor);
    auto done = w.run({{"folder_ref", kNewClaimantFolder},
                       {"claimant_name", "Anselm Okonkwo"},
                       {"with_briefing", true}},
                      kEleanor);
    ASSERT_EQ(done.at("status").as_string(), "COMPLETED") << json::serialize(done);
    EXPECT_EQ(count(done, "filed"), 3);
    EXPECT_EQ(count(done, "pending"), 0);
    const auto case_id = done.at("case_id").as_int64();
    EXPECT_FALSE(eleanor_before.count(case_id));
    const auto path = "/api/cases/" + std::to_string(case_id);
    // Marcus and the administrator can open the case Eleanor's run made, besides Eleanor herself.
    // Sofia gets 404, not 403, so the answer does not tell her that the case exists.
    for (const auto& [who, status] : std::vector<std::pair<std::string, int>>{
             {kEleanor, 200}, {kMarcus, 200}, {kAdmin, 200}, {kSofia, 404}}) {
        EXPECT_EQ(server.get(path, w.t.at(who)).status, status) << who;
    }
    const auto run_path =
        "/api/pipeline/intake/run/" + std::string(done.at("workflow_id").as_string());
    // The run's own status is hidden from her in the same way as its case.
    EXPECT_EQ(server.get(run_path, w.t.at(kSofia)).status, 404);
    // A completed run means that the files are filed, while reading them goes on in background
    // jobs. Checking the case before those end could find it unfinished.
    wait_for_jobs(server);
    const auto detail_record = parse(server.get(path, w.t.at(kEleanor)));
    EXPECT_FALSE(detail_record.at("is_skeleton").as_bool()) << "its documents completed";
    // The run asked for a briefing: the case is briefed once its documents are read.
    const auto status = parse(
        server.get("/api/pipeline/case/" + std::to_string(case_id) + "/status", w.t.at(kEleanor)));
    EXPECT_TRUE(status.at("has_briefing").as_bool()) << json::serialize(status);

    // The same folder again, into the case it made: everything is on file already.
    auto again = w.run({{"folder_ref", kNewClaimantFolder}, {"case_id", case_id}}, kEleanor);
    ASSERT_EQ(again.at("status").as_string(), "COMPLETED");
    // All three files must turn up as duplicates: 0 filed and 3 duplicate match the 3 filed by the
    // first run.
    EXPECT_EQ(count(again, "filed"), 0);
    EXPECT_EQ(count(again, "duplicate"), 3);
    Connection db(server.data_dir() / "merid.sqlite3");
    auto st =
        db.prepare("SELECT count(*), count(DISTINCT sha256) FROM documents WHERE case_id = ?");
    st.bind(1, case_id);
    ASSERT_TRUE(st.step());
    // Three rows with three different hashes: the second run added nothing, and no content is on
    // file twice within the case.
    EXPECT_EQ(st.get_int(0), 3);
    EXPECT_EQ(st.get_int(1), 3);

    // A caller of no firm: the case is granted to them directly, and to no firm.
    const std::string loner = "new.associate@merid.example";
    // Same folder and same claimant name as Eleanor's run, but from an account outside her firm.
    auto theirs =
        w.run({{"folder_ref", kNewClaimantFolder}, {"claimant_name", "Anselm Okonkwo"}}, loner);
    ASSERT_EQ(theirs.at("status").as_string(), "COMPLETED");
    const auto their_case = "/api/cases/" + std::to_string(theirs.at("case_id").as_int64());
    EXPECT_EQ(server.get(their_case, w.t.at(loner)).status, 200);
    // Eleanor can open the case from her own run but not this one, so the matching claimant name
    // did not lead the run to her case.
    EXPECT_EQ(server.get(their_case, w.t.at(kEleanor)).status, 404);
    EXPECT_EQ(server.get(their_case, w.t.at(kSofia)).status, 404);
}

TEST(IntakeHttp, TheCaseFolderHoldsWhatAPersonDecidesAndEachDecisionAppliesOnce) {
    ServerProcess server(true);
    World w(server);
    // Index 1 is the server folder source; the first test pins that order.
    const auto folders = parse(server.get("/api/pipeline/intake/sources", w.t.at(kEleanor)))
                             .at(1)
                             .at("folders")
                             .as_array();
    std::string folder;
    for (const auto& f : folders) {
        if (f.as_string().starts_with("TAR-")) folder = std::string(f.as_string());
    }
    ASSERT_FALSE(folder.empty());
    // The folder name carries the case id after its four-character prefix: "TAR-12" gives 12.
    // stoll stops at the first character that is not a digit, so a trailing description does no
    // harm.
    const auto case_id = std::stoll(folder.substr(4));
    // The multiplier is sent as an explicit null, which has to count as not given and not as a
    // value out of range.
    const auto manifest = parse(w.post("/api/pipeline/intake/manifest",
                                       {{"source", "local_folder"},
                                        {"folder_ref", folder},
                                        {"case_id", case_id},
                                        {"margin_multiplier", nullptr}},
                                       kEleanor));
    EXPECT_EQ(manifest.at("oversized").as_array().size(), 1u);
    EXPECT_EQ(manifest.at("unsupported").as_array().size(), 1u);
    // The manifest marks two candidates, while the run below settles on one duplicate: a candidate
    // is not yet a verdict.
    EXPECT_EQ(manifest.at("duplicate_candidates").as_array().size(), 2u);

    // The demo data already has holds of its own, so the run's two are measured as a difference
    // from this list.
    const auto seeded = w.holds(kEleanor);
    auto done = w.run({{"folder_ref", folder}, {"case_id", case_id}}, kEleanor);
    ASSERT_EQ(done.at("status").as_string(), "COMPLETED") << json::serialize(done);
    EXPECT_EQ(count(done, "duplicate"), 1) << "the very copy on file";
    EXPECT_EQ(count(done, "held"), 2) << "the other version, and the letter about another case";
    EXPECT_EQ(count(done, "skipped"), 2) << "the spreadsheet and the file over 100 MB";
    // The folder's scan is seeded with larger portfolios only.
    const bool has_scan = !fs::is_empty(server.data_dir() / "intake" / folder / "Scans");
    EXPECT_EQ(count(done, "filed"), has_scan ? 1 : 0) << "the scan";

    const auto holds = w.holds(kEleanor);
    ASSERT_EQ(holds.size(), seeded.size() + 2);
    // Points into `holds`, so that array has to stay alive and unchanged for as long as the letter
    // is used.
    const json::object* letter = nullptr;
    for (const auto& h : holds) {
        if (h.at("filename").as_string().starts_with("Letter re")) letter = &h.as_object();
    }
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->at("reason").as_string(), "case_match");
    EXPECT_GE(letter->at("confidence").as_double(), 0.5);
    const auto match = letter->at("match_case_id").as_int64();
    // The letter was found in one case's folder but is about another, so the suggested case must
    // differ from the one the run was for.
    EXPECT_NE(match, case_id);
    EXPECT_FALSE(letter->at("evidence").at("quote").as_string().empty());
    EXPECT_TRUE(parse(server.get("/api/pipeline/staging", w.t.at(kSofia))).as_array().empty())
        << "another firm sees none of these";

    // Two approvals at once make one document; the later one is told it was decided.
    const auto approve =
        "/api/pipeline/staging/" + std::to_string(letter->at("intake_id").as_int64()) + "/approve";
    // launch::async puts both requests on threads of their own. The default policy may defer them
    // until get(), and they would then run one after the other and never compete.
    auto a = std::async(std::launch::async, [&] { return w.post(approve, {}, kEleanor); });
    auto b = std::async(std::launch::async, [&] { return w.post(approve, {}, kMarcus); });
    // Either request may win, so the statuses are compared without regard to order.
    const std::multiset<int> statuses = {a.get().status, b.get().status};
    EXPECT_EQ(statuses, (std::multiset<int>{200, 409}));
    Connection db(server.data_dir() / "merid.sqlite3");
    auto st = db.prepare(
        "SELECT count(*) FROM documents WHERE case_id = ? AND filename LIKE 'Letter re%'");
    st.bind(1, match);
    ASSERT_TRUE(st.step());
    // Counted in the matched case, so this shows both that the letter was filed once and that it
    // went there, not to the run's case.
    EXPECT_EQ(st.get_int(0), 1);
    // Ends the finished SELECT. Left open, it would hold a read transaction on this connection
    // while the service goes on writing.
    st.reset();
    auto who = db.prepare("SELECT decided_by, decided_at FROM staged_intakes WHERE id = ?");
    who.bind(1, letter->at("intake_id").as_int64());
    ASSERT_TRUE(who.step());
    EXPECT_FALSE(who.is_null(0));
    EXPECT_FALSE(who.is_null(1));
    who.reset();

    // The other pending holds: refusals first, then a reassignment and a rejection.
    std::vector<std::int64_t> pending;
    // Will hold the id of a pending hold with a null confidence, meaning that no case was matched.
    // Zero means none was found.
    std::int64_t unmatched = 0;
    for (const auto& h : w.holds(kEleanor)) {
        // Holds that are already decided can still be listed, so they are filtered out by their
        // status.
        if (h.at("staging_status").as_string() != "pending") continue;
        pending.push_back(h.at("intake_id").as_int64());
        if (h.at("confidence").is_null()) unmatched = h.at("intake_id").as_int64();
    }
    ASSERT_GE(pending.size(), 3u);
    ASSERT_GT(unmatched, 0) << "the seed's hold naming a case outside the portfolio";
    std::int64_t theirs = 0;
    for (auto id : w.cases_of(kSofia)) {
        if (!w.cases_of(kEleanor).count(id)) theirs = id;
    }
    const auto base = std::string("/api/pipeline/staging/");
    // With no matched case there is nowhere for an approval to file the document. None of the
    // refusals from here to the reassignment may use up the hold, since that reassignment still
    // has to succeed.
    const auto r1 = w.post(base + std::to_string(unmatched) + "/approve", {}, kEleanor);
    EXPECT_EQ(r1.status, 422);
    EXPECT_EQ(detail(r1), "No case match — use Reassign to file it to a case.");
    // Reassigning checks the target case as well as the hold: Eleanor may decide this hold, but
    // she cannot see the case she names.
    EXPECT_EQ(
        w.post(base + std::to_string(unmatched) + "/reassign", {{"case_id", theirs}}, kEleanor)
            .status,
        404);
    // Sofia gets 404 here where Eleanor got 422, so access to the hold is settled before the
    // question of whether it can be approved.
    EXPECT_EQ(w.post(base + std::to_string(unmatched) + "/approve", {}, kSofia).status, 404);
    EXPECT_EQ(
        w.post(base + std::to_string(unmatched) + "/reassign", {{"case_id", "x"}}, kEleanor).status,
        422);
    const auto moved =
        w.post(base + std::to_string(unmatched) + "/reassign", {{"case_id", case_id}}, kEleanor);
    ASSERT_EQ(moved.status, 200) << moved.body;
    EXPECT_EQ(parse(moved).at("case_id").as_int64(), case_id);
    // Deciding once closes the hold to the other decisions too, not just to the same one again.
    EXPECT_EQ(w.post(base + std::to_string(unmatched) + "/reject", {}, kEleanor).status, 409);

    std::int64_t to_reject = 0;
    // Any pending hold but the one just reassigned will do; the last in the list is taken. At
    // least three were pending, so there is one.
    for (auto id : pending) {
        if (id != unmatched) to_reject = id;
    }
    auto sha = db.prepare("SELECT sha256 FROM staged_intakes WHERE id = ?");
    sha.bind(1, to_reject);
    ASSERT_TRUE(sha.step());
    const auto bytes = sha.get_text(0);
    sha.reset();
    ASSERT_EQ(w.post(base + std::to_string(to_reject) + "/reject", {}, kEleanor).status, 200);
    // Runs the same query again to read the row as it is after the rejection. SQLite refuses new
    // bindings on a statement that has been stepped and not reset, hence the reset above.
    sha.bind(1, to_reject);
    ASSERT_TRUE(sha.step());
    EXPECT_TRUE(sha.is_null(0)) << "the row stays, its bytes go";
    sha.reset();
    // Asks separately whether the row still exists, since the null hash above concerns the content
    // and this the record.
    auto rows = db.prepare("SELECT count(*) FROM staged_intakes WHERE id = ?");
    rows.bind(1, to_reject);
    ASSERT_TRUE(rows.step());
    EXPECT_EQ(rows.get_int(0), 1);
}

// Draws the line as a text PDF, renders that page to pixels and wraps the picture in a new PDF.
// The result has no text layer, so its words can be read by text recognition alone. Different
// lines give different bytes, which keeps the exhibits from being taken for duplicates of each
// other.
std::string scan_of(const std::string& line) {
    namespace files = merid::server::demo::files;
    const auto page = files::text_pdf({line, "Signed and witnessed on the site."}, 612, 300);
    const auto pix = files::render_page(page, 0, 200);
    return files::image_pdf(files::png_bytes(pix.get()), 612, 300);
}

// Two service processes use one data directory in turn: the first is killed with files both done
// and waiting, the second has to finish the same run from what was stored.
TEST(IntakeHttp, AServiceKilledMidRunResumesAndFilesEachFileOnce) {
    const fs::path dir = make_temp_dir("merid-intake-kill");
    constexpr int kFiles = 6;
    // Declared outside the block because the second half needs both after the first service is
    // gone.
    std::int64_t case_id = 0;
    std::string workflow;
    {
        // With a lease of an hour, a run that completes within the 180-second wait below cannot
        // have been resumed by the lease running out.
        ServerProcess first(true, {"--job-lease-seconds", "3600"}, dir);
        // Lets the jobs from the demo data finish first, so that they do not compete with the run
        // that is to be interrupted.
        wait_for_jobs(first);
        World w(first);
        const auto folder = dir / "intake" / "Exhibits";
        fs::create_directories(folder);
        for (int i = 1; i <= kFiles; ++i) {
            std::ofstream(folder / ("Exhibit " + std::to_string(i) + ".pdf"), std::ios::binary)
                << scan_of("Exhibit " + std::to_string(i) + " hoist inspection");
        }
        case_id = *w.cases_of(kEleanor).begin();
        const auto r =
            w.post("/api/pipeline/intake/run",
                   {{"source", "local_folder"}, {"folder_ref", "Exhibits"}, {"case_id", case_id}},
                   kEleanor);
        ASSERT_EQ(r.status, 200) << r.body;
        workflow = std::string(parse(r).at("workflow_id").as_string());
        Connection db(dir / "merid.sqlite3");
        bool mid_run = false;
        for (int i = 0; i < 6000 && !mid_run; ++i) {
            // A comparison in SQLite is 0 or 1, so the sums count the rows in each state. Over an
            // empty table they are null, which is why the result is tested before use. The
            // statement is made anew in each pass, so every poll reads the current state.
            auto st =
                db.prepare("SELECT sum(state = 'filed'), sum(state = 'pending') FROM intake_files");
            // At least one file filed and two still pending: the first could be filed twice after
            // the restart, and the others leave work to do even if one more is finished before the
            // kill arrives.
            if (st.step() && !st.is_null(0)) mid_run = st.get_int(0) >= 1 && st.get_int(1) >= 2;
            if (!mid_run) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Without this the test could pass with nothing left to resume.
        ASSERT_TRUE(mid_run) << "the run ended before it could be interrupted";
        // The block ends right after, so the old process and the database connection are both gone
        // before the second service opens the directory.
        first.kill();
    }
    ServerProcess second(false, {"--job-lease-seconds", "3600"}, dir);
    // Logs in again, so the requests below use tokens issued by the new process.
    World w(second);
    // The id came from the first process; finding the run under it shows that it was stored and
    // not just kept in memory.
    const auto done = w.wait(workflow, kEleanor);
    ASSERT_EQ(done.at("status").as_string(), "COMPLETED") << json::serialize(done);
    // The count covers the whole run, including what was filed before the kill.
    EXPECT_EQ(count(done, "filed"), kFiles);
    Connection db(dir / "merid.sqlite3");
    // Both numbers are needed. A file filed twice would give 7 rows with 6 names, and one filed
    // twice while another was lost would give 6 rows with 5 names.
    auto st = db.prepare(
        "SELECT count(*), count(DISTINCT filename) FROM documents WHERE case_id = ? AND "
        "filename LIKE 'Exhibit %'");
    st.bind(1, case_id);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.get_int(0), kFiles) << "no file filed twice";
    EXPECT_EQ(st.get_int(1), kFiles);
    fs::remove_all(dir);
}

}  // namespace
