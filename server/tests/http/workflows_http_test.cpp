// Drafting workflows against the real service: every template drafted on a demo case cites only
// its own record (quotes equal to the document text over their ranges, authorities from the
// reviewed file), the .docx is well-formed part by part and opens in python-docx, the refusals
// and conflicts of the run routes, a run killed in its drafting stage, and the download name.

#include <gtest/gtest.h>
#include <signal.h>
#include <zip.h>

#include <boost/json.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "store/database.hpp"
#include "support/demo_users.hpp"
#include "support/fake_provider.hpp"
#include "support/jobs.hpp"
#include "support/server_process.hpp"
#include "support/utf16.hpp"
#include "util/crypto.hpp"

using namespace merid::test;
namespace json = boost::json;
namespace fs = std::filesystem;
using merid::server::store::Connection;

namespace {

// The order is part of the check: the first test compares the service's template list with this
// one index by index. The ids also go into the run routes and become the .docx file names, which
// that test later searches for words such as `tender`.
const std::vector<std::string> kTemplates = {"incident_chronology",
                                             "site_file_request",
                                             "bill_of_particulars_demand",
                                             "discovery_inspection_notice",
                                             "plaintiff_deposition_outline",
                                             "verified_answer",
                                             "sj_outline_240_1",
                                             "additional_insured_tender",
                                             "initial_carrier_report"};

// Logs in afresh on each call, matching the address exactly. A missing user records a failure
// without stopping the caller, which goes on with an empty token.
std::string token_of(const ServerProcess& s, const std::string& email) {
    for (const auto& c : s.credentials()) {
        if (c.email == email) return s.login(c);
    }
    ADD_FAILURE() << "no demo user " << email;
    return {};
}

// Opens the server's own database file beside the running process, so tests can read what the
// routes don't return and plant states no route would produce.
Connection db(const ServerProcess& s) {
    return Connection(s.data_dir() / "merid.sqlite3");
}

// A case of the first firm on which the seed drafted runs: its documents are processed.
std::int64_t briefed_case(const ServerProcess& s) {
    // The connection is a named local so that it outlives the statement prepared on it. Taking the
    // lowest case id makes the choice repeatable, and 0 means no such run exists, which callers
    // rule out before using the id.
    auto c = db(s);
    auto st = c.prepare(
        "SELECT r.case_id FROM workflow_runs r JOIN users u ON u.id = r.created_by_user "
        "WHERE u.email LIKE '%@whitcombe.example' AND r.status = 'complete' "
        "ORDER BY r.case_id LIMIT 1");
    if (!st.step()) return 0;
    return st.get_int(0);
}

// The raw string ends after the colon, so the number lands unquoted: case 7 gives
// {"inputs":{"case_id":7}}. The route refuses a case id sent as text.
std::string start_body(std::int64_t case_id) {
    return R"({"inputs":{"case_id":)" + std::to_string(case_id) + "}}";
}

// `want` is 202 when the request should create a run and 200 when an active one should be
// returned. A wrong status does not stop the function: the body is still parsed, and parsing
// throws if it is not a JSON object.
json::object start(const ServerProcess& s, const std::string& tpl, std::int64_t case_id,
                   const std::string& token, int want = 202) {
    const auto r =
        s.send("POST", "/api/workflows/templates/" + tpl + "/run", start_body(case_id), token);
    EXPECT_EQ(r.status, want) << r.body;
    return json::parse(r.body).as_object();
}

// Polls the status route until the run is complete or failed; a failed run also counts as settled,
// so callers must check which it was. The limit is 600 waits of 50 ms, about 30 seconds plus
// request time. After that it records a failure and returns the last status seen.
json::object wait_settled(const ServerProcess& s, const std::string& run_id,
                          const std::string& token) {
    json::object st;
    for (int i = 0; i < 600; ++i) {
        st =
            json::parse(s.get("/api/workflows/runs/" + run_id + "/status", token).body).as_object();
        if (st.at("status") == "complete" || st.at("status") == "failed") return st;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "run " << run_id << " did not settle";
    return st;
}

// Reads an archive held in memory into a map from entry name to uncompressed content. Anything
// that is not a zip records a failure and gives an empty map.
std::map<std::string, std::string> unzip(const std::string& bytes) {
    zip_error_t err;
    zip_error_init(&err);
    // The 0 tells libzip not to free the buffer, which still belongs to `bytes`. The source only
    // refers to that memory, so the string has to stay unchanged until the archive is closed.
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
    zip_t* z = zip_open_from_source(src, ZIP_RDONLY, &err);
    std::map<std::string, std::string> out;
    // Ownership of the source passes to the archive only when opening succeeds. On failure it is
    // still ours to free; on success zip_close releases it, and freeing it here as well would be a
    // double free.
    if (!z) {
        zip_source_free(src);
        ADD_FAILURE() << "not a zip archive";
        return out;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        // `st.size` is the uncompressed size, so the buffer holds the whole entry and one read is
        // enough.
        std::string data(st.size, '\0');
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        // The name is copied into the map key here because libzip's pointer is valid only while
        // the archive is open.
        out[st.name] = std::move(data);
    }
    zip_close(z);
    return out;
}

// The citations each footnote's statement rests on, as the run recorded them.
json::array citations_of(Connection& c, const std::string& run_id) {
    // An unknown run and a run whose work has no citations both give an empty array, so callers
    // that expect footnotes must check for emptiness themselves.
    auto st = c.prepare("SELECT work_json FROM workflow_runs WHERE run_id = ?");
    st.bind(1, run_id);
    if (!st.step()) return {};
    const auto work = json::parse(st.get_text(0)).as_object();
    return work.contains("citations") ? work.at("citations").as_array() : json::array{};
}

// Puts selection keys, captions and citations into one set because the first test uses it in two
// ways: exact lookup for the keys a run recorded, and prefix comparison for the laws named in its
// prose.
std::set<std::string> catalogue_keys_and_names() {
    std::ifstream in(std::string(MERID_AUTHORITIES_FILE));
    std::stringstream ss;
    ss << in.rdbuf();
    std::set<std::string> out;
    const auto file = json::parse(ss.str());
    for (const auto& a : file.at("authorities").as_array()) {
        out.insert(std::string(a.at("selection_key").as_string()));
        out.insert(std::string(a.at("caption").as_string()));
        out.insert(std::string(a.at("citation").as_string()));
    }
    return out;
}

}  // namespace

// Starts one run per template on the same case, waits for them all, then checks each at three
// levels: the recorded work in the database, the text from the history route, and the downloaded
// package. The files are saved along the way so that python-docx can read them in a single call at
// the end.
TEST(WorkflowsHttp, EveryTemplateDraftsFromItsOwnRecordIntoADocxThatIndependentReadersOpen) {
    ServerProcess server(true);
    wait_for_jobs(server);
    const auto token = token_of(server, kEleanor);
    const auto case_id = briefed_case(server);
    ASSERT_GT(case_id, 0) << "the seed drafted runs on a case of the first firm";

    const auto templates = json::parse(server.get("/api/workflows/templates", token).body);
    // Stops the test on a size mismatch, because the loop below indexes the answer by positions in
    // `kTemplates`.
    ASSERT_EQ(templates.as_array().size(), kTemplates.size());
    for (std::size_t i = 0; i < kTemplates.size(); ++i) {
        EXPECT_EQ(templates.as_array()[i].at("id"), kTemplates[i].c_str());
    }

    std::map<std::string, std::string> runs;  // template → run id
    // All runs are started before any is waited for, so drafts of different templates on one case
    // can be pending together without being taken for the same run.
    for (const auto& t : kTemplates) {
        runs[t] = std::string(start(server, t, case_id, token).at("run_id").as_string());
    }
    for (const auto& [t, id] : runs) {
        const auto st = wait_settled(server, id, token);
        // Stops at the first run that did not complete, since the checks below need its output,
        // citations and file. No provider is configured for this server, hence the local drafter.
        ASSERT_EQ(st.at("status"), "complete") << t << ": " << json::serialize(st);
        EXPECT_EQ(st.at("drafter"), "the local drafter") << t;
    }

    auto c = db(server);
    // The case's documents and their text.
    std::map<std::int64_t, std::u16string> texts;
    {
        // The text is kept as UTF-16 because citation offsets count UTF-16 units, not bytes. A
        // curly quote takes three bytes in UTF-8 but one unit here, so byte offsets would drift
        // after the first one.
        auto st = c.prepare(
            "SELECT d.id, t.text FROM documents d JOIN document_texts t ON t.document_id = d.id "
            "WHERE d.case_id = ?");
        st.bind(1, case_id);
        while (st.step()) texts[st.get_int(0)] = utf16(st.get_text(1));
    }
    const auto catalogue = catalogue_keys_and_names();
    std::string lead;
    {
        auto st = c.prepare(
            "SELECT u.full_name FROM case_assignments a JOIN users u ON u.id = a.user_id WHERE "
            "a.case_id = ? AND a.role = 'lead'");
        st.bind(1, case_id);
        ASSERT_TRUE(st.step());
        lead = st.get_text(0);
    }
    // A legal citation in the drafter's own words: a statute, rule, regulation or reporter.
    const std::regex law(
        R"((Labor Law § \d+(\(\d+\))?|Insurance Law § \d+(\([0-9a-z]+\))*|Workers' Compensation Law § \d+|CPLR \d+|12 NYCRR [0-9.\-]+|\d+ NY[23]d \d+))");
    // The captured group is the document's id, which is looked up among the case's documents
    // below.
    const std::regex mention(R"(Doc #(\d+))");
    // Matches up to the first closing bracket, so two gaps on one line are removed separately and
    // the words between them are still checked.
    const std::regex gap(R"(\[ATTORNEY TO CONFIRM: [^\]]*\])");

    const auto dir = make_temp_dir("merid-workflow-docx");
    std::vector<std::string> files;
    // Keyed by the full path, because the reader's report identifies each draft by the path it was
    // given on the command line.
    std::map<std::string, std::size_t> footnote_counts;
    for (const auto& [t, id] : runs) {
        SCOPED_TRACE(t);
        const auto cites = citations_of(c, id);
        EXPECT_FALSE(cites.empty()) << "each draft states record facts";
        for (const auto& v : cites) {
            const auto& o = v.as_object();
            const auto doc = o.at("document_id").as_int64();
            // This has to stop the test, not just record a failure: the lookup that follows throws
            // for a document outside the case.
            ASSERT_TRUE(texts.count(doc)) << "Doc #" << doc << " is not a document of the case";
            const auto& text = texts.at(doc);
            const auto from = static_cast<std::size_t>(o.at("char_start").as_int64());
            const auto to = static_cast<std::size_t>(o.at("char_end").as_int64());
            // substr silently shortens a range that runs past the end, so the bound is checked on
            // its own. The range is half-open: 10 to 14 covers four units, taken as substr(10, 4).
            ASSERT_LE(to, text.size());
            EXPECT_EQ(text.substr(from, to - from), utf16(std::string(o.at("quote").as_string())))
                << "the footnote quote is the document text over its range";
        }
        // The run's text: every document it names is the case's; every law it cites in its own
        // words (outside gaps left to the attorney) is in the reviewed file.
        auto list = json::parse(
            server.get("/api/workflows/runs?case_id=" + std::to_string(case_id), token).body);
        std::string output;
        // The history holds other runs of the case too, including those the seed drafted, so this
        // run is picked out by id. An output left empty means it was not listed or had no text.
        for (const auto& r : list.as_array()) {
            if (r.at("run_id") == id.c_str()) output = std::string(r.at("output").as_string());
        }
        ASSERT_FALSE(output.empty());
        for (auto it = std::sregex_iterator(output.begin(), output.end(), mention);
             it != std::sregex_iterator(); ++it) {
            EXPECT_TRUE(texts.count(std::stoll((*it)[1].str()))) << (*it)[0].str();
        }
        // Footnotes quote the record, which may name law itself; only the body is the drafter's.
        const auto body = std::regex_replace(output.substr(0, output.find("\n[1] ")), gap, "");
        // A law that the record itself names may be repeated in the body without being in the
        // authorities file. The newline after each quote stops the end of one and the start of the
        // next from joining into a citation neither contains.
        std::string quoted;
        for (const auto& v : cites) quoted += std::string(v.at("quote").as_string()) + "\n";
        for (auto it = std::sregex_iterator(body.begin(), body.end(), law);
             it != std::sregex_iterator(); ++it) {
            const auto cite = (*it)[0].str();
            bool known = quoted.find(cite) != std::string::npos;
            // A prefix is enough because the pattern can stop before a subdivision: from `CPLR
            // 3212(b)` it takes only `CPLR 3212`, which must still match a catalogue name that
            // goes on with `(b)`.
            for (const auto& name : catalogue) known = known || name.rfind(cite, 0) == 0;
            EXPECT_TRUE(known) << cite << " is cited but is not in the authorities file";
        }
        auto st = c.prepare("SELECT work_json FROM workflow_runs WHERE run_id = ?");
        st.bind(1, id);
        ASSERT_TRUE(st.step());
        const auto work = json::parse(st.get_text(0));
        // The run records its chosen authorities separately from its prose, so this covers those
        // the pattern above would not find in the text.
        for (const auto& k : work.at("authorities").as_array()) {
            EXPECT_TRUE(catalogue.count(std::string(k.as_string()))) << k;
        }

        // The package: every part well-formed XML, the footnotes those of the run.
        const auto file = server.get("/api/workflows/runs/" + id + "/download", token);
        ASSERT_EQ(file.status, 200);
        EXPECT_EQ(file.header("content-type"),
                  "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
        const auto parts = unzip(file.body);
        // Presence is asserted before parsing because `parts.at` throws for a missing name. Each
        // part is parsed on its own, so a failure names the part that is malformed.
        for (const char* name :
             {"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/styles.xml",
              "word/numbering.xml", "word/footnotes.xml", "word/footer1.xml",
              "word/_rels/document.xml.rels", "word/settings.xml", "docProps/core.xml"}) {
            ASSERT_TRUE(parts.count(name)) << name;
            pugi::xml_document x;
            const auto ok = x.load_buffer(parts.at(name).data(), parts.at(name).size());
            EXPECT_TRUE(ok) << name << ": " << ok.description();
        }
        // Applies only to drafts with gaps. Plain text cannot show highlighting, so the marker
        // found in the output is checked against the formatting in the document part.
        if (output.find("[ATTORNEY TO CONFIRM: ") != std::string::npos) {
            EXPECT_NE(parts.at("word/document.xml").find("<w:highlight w:val=\"yellow\"/>"),
                      std::string::npos)
                << "gaps are highlighted";
        }
        const auto path = dir / (t + ".docx");
        // The stream is a temporary, closed at the end of this statement, so the file is fully
        // written before the Python process opens it.
        std::ofstream(path, std::ios::binary) << file.body;
        files.push_back(path);
        footnote_counts[path.string()] = cites.size();
    }

    // python-docx reads every file.
    std::string cmd = "/usr/bin/python3 " + std::string(MERID_DOCX_READER);
    // Single quotes keep the shell from splitting or expanding the paths. This relies on no path
    // containing a single quote itself.
    for (const auto& f : files) cmd += " '" + f + "'";
    const auto out = dir / "read.json";
    cmd += " > '" + out.string() + "'";
    // The shell returns the reader's exit status, and a zero is needed before its redirected
    // output is worth parsing.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "python-docx failed to open a draft";
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    const auto read = json::parse(ss.str());
    ASSERT_EQ(read.as_array().size(), files.size());
    for (const auto& r : read.as_array()) {
        const std::string f(r.at("file").as_string());
        SCOPED_TRACE(f);
        // Ties the package back to the database: each recorded citation must have become one
        // footnote in the file, with none merged or dropped.
        EXPECT_EQ(r.at("footnotes").as_array().size(), footnote_counts.at(f));
        for (const auto& m : r.at("margins_in").as_array())
            EXPECT_DOUBLE_EQ(m.to_number<double>(), 1.0);
        EXPECT_DOUBLE_EQ(r.at("footnote_pt").to_number<double>(), 10.0);
        EXPECT_TRUE(r.at("has_footer_page_field").as_bool());
        std::string all;
        for (const auto& p : r.at("paragraphs").as_array())
            all += std::string(p.as_string()) + "\n";
        EXPECT_NE(all.find(lead), std::string::npos) << "the lead attorney's signature block";
        // These are substring tests on the full path. They select by template only because the
        // temporary directory's prefix contains none of the words.
        if (f.find("verified_answer") != std::string::npos ||
            f.find("bill_of_particulars") != std::string::npos) {
            EXPECT_NE(all.find("SUPREME COURT OF THE STATE OF NEW YORK"), std::string::npos);
            EXPECT_NE(all.find("Index No."), std::string::npos);
        }
        if (f.find("tender") != std::string::npos) {
            EXPECT_NE(all.find("Re:"), std::string::npos);
        }
        for (const auto& fn : r.at("footnotes").as_array()) {
            // A search, not a full match, because other text comes before the comma. The fixed
            // part looks like `, Doc #12, p. 3: “`, with the quote following.
            EXPECT_TRUE(std::regex_search(std::string(fn.as_string()),
                                          std::regex(R"(, Doc #\d+, p\. \d+: “)")))
                << fn;
        }
    }
    fs::remove_all(dir);
}

// Covers repeated and simultaneous starts, then a table of refusals, then removal. The order
// matters: the table needs both a queued and a complete run, and the complete one is deleted only
// at the end.
TEST(WorkflowsHttp, RunRoutesRefuseWhatTheirRulesForbid) {
    // No workers: a run started here stays queued.
    ServerProcess server(true, {"--job-workers", "0"});
    // Three points of view: a user who may draft, a viewer who may read and download but not
    // change anything, and a user of another firm, who must not learn that the case or its runs
    // exist.
    const auto owner = token_of(server, kEleanor);
    const auto viewer = token_of(server, kViewer);
    const auto other = token_of(server, kSofia);
    const auto case_id = briefed_case(server);
    ASSERT_GT(case_id, 0);

    // Two requests, one run and one job.
    const auto first = start(server, "site_file_request", case_id, owner, 202);
    const auto second = start(server, "site_file_request", case_id, owner, 200);
    EXPECT_EQ(first.at("run_id"), second.at("run_id"));
    EXPECT_TRUE(second.at("already_running").as_bool());
    {
        auto c = db(server);
        // The job's payload carries the run id, so a text match finds its jobs. Comparing run ids
        // alone would miss a second job queued for the same run.
        auto st = c.prepare(
            "SELECT count(*) FROM jobs WHERE kind = 'workflow.run' AND payload "
            "LIKE '%' || ? || '%'");
        st.bind(1, std::string(first.at("run_id").as_string()));
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.get_int(0), 1);
    }
    // Two requests at once: still one run.
    {
        // Each thread writes only its own result, and both are read only after the joins, so no
        // lock is needed.
        HttpResult a, b;
        std::thread t1([&] {
            a = server.send("POST", "/api/workflows/templates/incident_chronology/run",
                            start_body(case_id), owner);
        });
        std::thread t2([&] {
            b = server.send("POST", "/api/workflows/templates/incident_chronology/run",
                            start_body(case_id), owner);
        });
        t1.join();
        t2.join();
        ASSERT_LT(a.status, 300) << a.body;
        ASSERT_LT(b.status, 300) << b.body;
        EXPECT_EQ(json::parse(a.body).at("run_id"), json::parse(b.body).at("run_id"));
        // Either thread may win, so the sum is compared instead of fixing which one gets 202.
        EXPECT_EQ(a.status + b.status, 202 + 200) << "one started it, the other was answered";
    }
    const std::string queued(first.at("run_id").as_string());
    std::string complete;
    {
        auto c = db(server);
        auto st = c.prepare(
            "SELECT run_id FROM workflow_runs WHERE case_id = ? AND status = 'complete' LIMIT 1");
        st.bind(1, case_id);
        ASSERT_TRUE(st.step());
        complete = st.get_text(0);
    }
    const auto run_path = "/api/workflows/templates/verified_answer/run";
    // This is a plain C string, so adding a std::string to it works but adding another literal
    // does not. That is why some rows below wrap it in std::string first.
    const auto runs = "/api/workflows/runs/";
    struct Case {
        const char* what;
        std::string method, target, body, token;
        int status;
        std::string detail;  // empty: not checked
    };
    // Another firm's user gets 404 with the same words as for an id that does not exist, while a
    // viewer of the same firm gets 403. The rows share one server and must leave its runs as they
    // found them, so that later rows and the count below hold.
    const std::vector<Case> cases = {
        {"a retry of a complete run", "POST", runs + complete + "/retry", "", owner, 409, ""},
        {"a retry of a queued run", "POST", runs + queued + "/retry", "", owner, 409, ""},
        {"removing a queued run", "DELETE", runs + queued, "", owner, 409, ""},
        {"downloading a queued run", "GET", runs + queued + "/download", "", owner, 409, ""},
        {"another firm's run", "GET", runs + complete + "/download", "", other, 404,
         "Run not found"},
        {"another firm's run's status", "GET", runs + queued + "/status", "", other, 404,
         "Run not found"},
        {"a run on another firm's case", "POST", run_path, start_body(case_id), other, 404,
         "Case not found"},
        {"another firm's run history", "GET",
         "/api/workflows/runs?case_id=" + std::to_string(case_id), "", other, 404,
         "Case not found"},
        {"a viewer starting a run", "POST", run_path, start_body(case_id), viewer, 403, ""},
        {"a viewer retrying", "POST", runs + complete + "/retry", "", viewer, 403, ""},
        {"a viewer removing", "DELETE", runs + complete, "", viewer, 403, ""},
        {"a viewer downloading", "GET", runs + complete + "/download", "", viewer, 200, ""},
        {"a viewer reading the history", "GET",
         "/api/workflows/runs?case_id=" + std::to_string(case_id), "", viewer, 200, ""},
        {"an unknown template", "POST", "/api/workflows/templates/no_such/run", start_body(case_id),
         owner, 404, "Workflow template not found"},
        {"a run id that is no UUID", "GET", std::string(runs) + "12/status", "", owner, 404,
         "Run not found"},
        {"an unknown run", "GET", std::string(runs) + "0b5a3c1e-8d4f-4a2b-9c6d-1e2f3a4b5c6d/status",
         "", owner, 404, "Run not found"},
        {"no inputs", "POST", run_path, "{}", owner, 422, "inputs must be an object."},
        {"a case id as text", "POST", run_path, R"({"inputs":{"case_id":"7"}})", owner, 422,
         "inputs.case_id must be a positive whole number."},
        {"a case id of zero", "POST", run_path, R"({"inputs":{"case_id":0}})", owner, 422,
         "inputs.case_id must be a positive whole number."},
        {"a history without a case", "GET", "/api/workflows/runs", "", owner, 422,
         "case_id is required."},
    };
    // A failed row is recorded and the loop goes on. The body is parsed only where a detail is
    // expected, because a successful download is not JSON.
    for (const auto& k : cases) {
        const auto r = server.send(k.method, k.target, k.body, k.token);
        EXPECT_EQ(r.status, k.status) << k.what << ": " << r.body;
        if (!k.detail.empty()) {
            EXPECT_EQ(json::parse(r.body).at("detail"), k.detail.c_str()) << k.what;
        }
    }
    // Nothing the refusals touched changed: the two queued runs are still the only active ones.
    const auto list = json::parse(
        server.get("/api/workflows/runs?case_id=" + std::to_string(case_id), owner).body);
    // The two are the site file request and the incident chronology started above. With no workers
    // neither can finish, so a higher count would mean a refused request had still started or
    // requeued a run.
    int active = 0;
    for (const auto& r : list.as_array()) {
        if (r.at("status") == "queued" || r.at("status") == "running") ++active;
    }
    EXPECT_EQ(active, 2);
    // A complete run is removed once; its file goes when nothing else refers to it.
    std::string sha;
    {
        // The hash is read before the removal, because the row that holds it goes with the run.
        auto c = db(server);
        auto st = c.prepare("SELECT docx_sha256 FROM workflow_runs WHERE run_id = ?");
        st.bind(1, complete);
        ASSERT_TRUE(st.step());
        sha = st.get_text(0);
    }
    // Files are stored under their own hash, in a folder named by its first two characters: a hash
    // starting `ab12` lies in documents/ab/. Asserting that the file exists first is what makes
    // its later absence proof of removal.
    const auto file = server.data_dir() / "documents" / sha.substr(0, 2) / sha;
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(server.send("DELETE", runs + complete, "", owner).status, 204);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(server.get(runs + complete + "/status", owner).status, 404);
}

// The seeded run failed because a document was still being processed. Waiting for the jobs first
// lets that processing finish, which is what allows the retry to succeed.
TEST(WorkflowsHttp, TheSeededFailureNamesTheDocumentAndItsRetrySucceeds) {
    ServerProcess server(true);
    wait_for_jobs(server);
    auto c = db(server);
    auto st = c.prepare(
        "SELECT r.run_id, r.error, u.email FROM workflow_runs r JOIN users u ON u.id = "
        "r.created_by_user WHERE r.status = 'failed'");
    ASSERT_TRUE(st.step()) << "the seed leaves one failed run";
    const auto run_id = st.get_text(0);
    EXPECT_TRUE(std::regex_match(st.get_text(1),
                                 std::regex("Doc #\\d+ is still being processed — retry when it "
                                            "is done")))
        << st.get_text(1);
    const auto token = token_of(server, st.get_text(2));
    // The retry's own answer is expected to carry the finished run, so there is no polling here,
    // unlike after a start.
    const auto r = server.send("POST", "/api/workflows/runs/" + run_id + "/retry", "", token);
    ASSERT_EQ(r.status, 200) << r.body;
    const auto run = json::parse(r.body);
    EXPECT_EQ(run.at("status"), "complete") << r.body;
    EXPECT_EQ(run.at("error"), nullptr);
    EXPECT_EQ(run.at("run_id"), run_id.c_str()) << "the same run, queued again";
    // The thread and the pulse show the finished draft.
    const auto case_id = run.at("case_id").as_int64();
    const auto pulse = server.get("/api/cases/" + std::to_string(case_id) + "/pulse", token).body;
    EXPECT_NE(pulse.find("workflow_completed"), std::string::npos);
}

// Uses two servers in turn on one data directory. The first creates the run and is killed once the
// database has been edited to look like a worker died mid-draft; the second must resume the run
// without repeating stages, losing the job or leaving an extra file.
TEST(WorkflowsHttp, ARunKilledInItsDraftingStageEndsWithOneFileAndOneCompleteRun) {
    const auto dir = make_temp_dir("merid-workflow-kill");
    std::string run_id;
    std::int64_t case_id = 0;
    std::size_t files_before = 0;
    const auto count_files = [&] {
        std::size_t n = 0;
        for (const auto& e : fs::recursive_directory_iterator(dir / "documents")) {
            if (e.is_regular_file()) ++n;
        }
        return n;
    };
    {
        // With no workers, nothing can take the job before the rows are edited by hand. The
        // directory is passed in so that the data outlives this process.
        ServerProcess first(true, {"--job-workers", "0", "--job-lease-seconds", "3600"}, dir);
        const auto token = token_of(first, kEleanor);
        case_id = briefed_case(first);
        ASSERT_GT(case_id, 0);
        run_id =
            std::string(start(first, "verified_answer", case_id, token).at("run_id").as_string());
        // What a worker leaves when it dies in the drafting stage: its job held under a lease and
        // the run on `drafting_document` with the earlier stages' work.
        auto c = db(first);
        // The lease still has 3000 seconds to run, so the second server cannot simply wait for it
        // to expire: it has to recover the job from a worker that is gone. Setting attempts to 1
        // is what makes the final count 2.
        c.prepare(
             "UPDATE jobs SET state = 'running', attempts = 1, lease_owner = 'worker-gone', "
             "lease_expires = ? WHERE id = (SELECT job_id FROM workflow_runs WHERE run_id = ?)")
            .bind_all(merid::server::store::iso_from_now(3000), run_id)
            .run();
        // `kept` is a marker, not a real digest. If the earlier stages ran again they would
        // replace it, so finding it afterwards shows the run resumed at drafting.
        c.prepare(
             "UPDATE workflow_runs SET status = 'running', stage = 'drafting_document', "
             "work_json = '{\"facts\":1,\"material_digest\":\"kept\",\"authorities\":"
             "[\"blake-2003\",\"cahill-2004\",\"wcl-11\"]}' WHERE run_id = ?")
            .bind_all(run_id)
            .run();
        // Counted after the run is queued and before the restart, so the difference is exactly
        // what the second server wrote.
        files_before = count_files();
        first.kill();
    }
    ServerProcess second(false, {"--job-lease-seconds", "3600"}, dir);
    wait_for_jobs(second);
    auto c = db(second);
    auto st = c.prepare(
        "SELECT r.status, r.stage, r.work_json, r.docx_sha256, j.state, j.attempts FROM "
        "workflow_runs r JOIN jobs j ON j.id = r.job_id WHERE r.run_id = ?");
    st.bind(1, run_id);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.get_text(0), "complete");
    EXPECT_EQ(st.get_text(1), "complete");
    const auto work = json::parse(st.get_text(2));
    EXPECT_EQ(work.at("material_digest"), "kept") << "the earlier stages were not run again";
    EXPECT_EQ(st.get_text(4), "complete");
    EXPECT_EQ(st.get_int(5), 2) << "the cut-short attempt and the one that finished";
    EXPECT_EQ(count_files(), files_before + 1) << "one new file: the draft";
    auto n = c.prepare(
        "SELECT count(*) FROM workflow_runs WHERE case_id = ? AND template_id = "
        "'verified_answer' AND status = 'complete' AND run_id = ?");
    n.bind_all(case_id, run_id);
    ASSERT_TRUE(n.step());
    EXPECT_EQ(n.get_int(0), 1);
    const auto token = token_of(second, kEleanor);
    const auto file = second.get("/api/workflows/runs/" + run_id + "/download", token);
    EXPECT_EQ(file.status, 200);
    EXPECT_FALSE(unzip(file.body).empty());
    fs::remove_all(dir);
}

// Plants a claimant name full of characters that are awkward in a header, then checks both forms
// of the file name: the plain ASCII one and the percent-encoded UTF-8 one.
TEST(WorkflowsHttp, ADownloadNameWithQuotesSlashesAndAccentsMakesASafeHeader) {
    ServerProcess server(true);
    wait_for_jobs(server);
    const auto token = token_of(server, kEleanor);
    const auto case_id = briefed_case(server);
    ASSERT_GT(case_id, 0);
    {
        auto c = db(server);
        // Written straight to the database before the run starts, so the run sees the hostile name
        // from the beginning.
        c.prepare("UPDATE cases SET claimant_name = ? WHERE id = ?")
            .bind_all(std::string("Zoë \"Ace\" O'Brien/Núñez\\\r\nX"), case_id)
            .run();
    }
    const auto id = std::string(
        start(server, "additional_insured_tender", case_id, token).at("run_id").as_string());
    ASSERT_EQ(wait_settled(server, id, token).at("status"), "complete");
    const auto file = server.get("/api/workflows/runs/" + id + "/download", token);
    ASSERT_EQ(file.status, 200);
    const auto header = file.header("content-disposition");
    std::smatch m;
    // The raw string needs the `re` delimiter because the pattern itself contains `)"`, which
    // would otherwise end it. The match results point into `header`, so it must be a named
    // variable that outlives them.
    ASSERT_TRUE(std::regex_match(
        header, m, std::regex(R"re(attachment; filename="([^"]*)"; filename\*=UTF-8''(\S+))re")))
        << header;
    const std::string ascii = m[1];
    // The bytes are read as unsigned because a signed char would make those of accented letters
    // negative. The lower bound rules out CR and LF, which could otherwise split the header.
    for (const unsigned char ch : ascii) {
        EXPECT_TRUE(ch >= 0x20 && ch < 0x7f && ch != '/' && ch != '\\' && ch != '"') << header;
    }
    // The comparison stops before the `ë`, leaving open how the ASCII form replaces it.
    EXPECT_EQ(ascii.rfind("Tender - Zo"), 0u) << ascii;
    EXPECT_NE(ascii.find(" - TAR-" + std::to_string(case_id) + ".docx"), std::string::npos);
    // The encoded name decodes to the claimant's name with the separators and controls gone.
    std::string decoded;
    const std::string enc = m[2];
    // Undoes the percent-encoding byte by byte: `%C3%AB` becomes two bytes, which together are
    // `ë`. Skipping two plus the loop's own step moves past all three characters.
    for (std::size_t i = 0; i < enc.size(); ++i) {
        if (enc[i] == '%' && i + 2 < enc.size()) {
            decoded += static_cast<char>(std::stoi(enc.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += enc[i];
        }
    }
    // The slash becomes one hyphen, and the backslash, CR and LF together leave only one, so the
    // name ends in `Núñez-X`. Quotes and accents survive in this form.
    EXPECT_EQ(decoded,
              "Tender - Zoë \"Ace\" O'Brien-Núñez-X - TAR-" + std::to_string(case_id) + ".docx");
}

// Runs the same template twice against one server, first with a provider that answers and then
// with one that refuses the key. Both runs must complete; only the recorded drafter and the source
// of the summary differ.
TEST(WorkflowsHttp, TheStartersProviderWritesACitedSummaryAndAFailingOneLeavesTheLocalDraft) {
    FakeProvider fake;
    merid::server::util::crypto_init();
    ServerProcess server(
        true,
        {"--provider-base-url", "openai=" + fake.base_url(), "--provider-model", "openai=fake-gpt"},
        {}, true, {"MERID_OPENAI_API_KEY=env-default-key-0001"});
    wait_for_jobs(server);
    // Also sets the baseline for the count below: with nothing seen so far, one request afterwards
    // must belong to the run started here.
    EXPECT_TRUE(fake.seen().empty()) << "the seed drafts with the local drafter alone";
    const auto token = token_of(server, kEleanor);
    const auto case_id = briefed_case(server);
    ASSERT_GT(case_id, 0);

    const auto id = std::string(
        start(server, "initial_carrier_report", case_id, token).at("run_id").as_string());
    const auto st = wait_settled(server, id, token);
    ASSERT_EQ(st.at("status"), "complete");
    EXPECT_EQ(st.at("drafter"), "openai fake-gpt");
    ASSERT_EQ(fake.seen().size(), 1u);
    auto c = db(server);
    auto row = c.prepare("SELECT output FROM workflow_runs WHERE run_id = ?");
    row.bind(1, id);
    ASSERT_TRUE(row.step());
    const auto output = row.get_text(0);
    // The fake writes one sentence from the first passage it was sent, cited by its mention, and
    // one citing a passage it was never given.
    EXPECT_NE(output.find("Summary\n"), std::string::npos) << output.substr(0, 600);
    EXPECT_NE(output.find("the record says"), std::string::npos);
    // The sentence citing a passage that was never sent must be dropped, not kept without its
    // footnote. Bold markers must not reach the draft either.
    EXPECT_EQ(output.find("Nothing else is shown"), std::string::npos);
    EXPECT_EQ(output.find("987654"), std::string::npos);
    EXPECT_EQ(output.find("**"), std::string::npos);
    const auto cites = citations_of(c, id);
    ASSERT_FALSE(cites.empty());
    // The summary's citation is footnote 1, and like every other it quotes the record exactly.
    auto doc = c.prepare("SELECT text FROM document_texts WHERE document_id = ?");
    // Citations are stored in footnote order, so element 0 is the one the summary refers to as
    // [1].
    doc.bind(1, cites[0].at("document_id").as_int64());
    ASSERT_TRUE(doc.step());
    const auto text = utf16(doc.get_text(0));
    const auto from = static_cast<std::size_t>(cites[0].at("char_start").as_int64());
    const auto to = static_cast<std::size_t>(cites[0].at("char_end").as_int64());
    EXPECT_EQ(text.substr(from, to - from), utf16(std::string(cites[0].at("quote").as_string())));
    // If the sentence were missing, this would be npos, the search from there would also find
    // nothing, and the assertion below would fail. The last comparison also holds when there is no
    // [2], because npos is the largest value.
    const auto said = output.find("the record says");
    ASSERT_NE(output.find("[1]", said), std::string::npos);
    EXPECT_LT(output.find("[1]", said), output.find("[2]")) << "the summary is cited first";

    // The server keeps running and only the provider's behaviour changes. The first run is already
    // complete, so the same template and case give a new run with 202, not the earlier one.
    fake.set_mode(FakeProvider::Mode::RefuseKey);
    const auto again = std::string(
        start(server, "initial_carrier_report", case_id, token).at("run_id").as_string());
    const auto st2 = wait_settled(server, again, token);
    ASSERT_EQ(st2.at("status"), "complete");
    EXPECT_EQ(st2.at("drafter"), "the local drafter") << "the provider refused: the local draft";
}
