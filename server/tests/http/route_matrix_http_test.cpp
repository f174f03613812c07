// Every route × every role × a caller of the owning firm, of another firm and of no firm. Each
// route's declared scope decides the expected outcome of each cell, so a route whose handler
// forgets its firm rule fails here, and a new route is walked the day it is added.

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <cstdio>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "auth/jwt.hpp"
#include "support/demo_users.hpp"
#include "support/jobs.hpp"
#include "support/server_process.hpp"
#include "util/crypto.hpp"

using namespace merid::test;
namespace json = boost::json;

namespace {

// One entry of the server's own route list. `path` is the pattern with its placeholders, such as
// `{case_id}`; `target` fills them in, while `body_for` uses method and pattern as its key.
struct RouteRow {
    std::string method, path, scope;
    bool is_public = false;
    std::set<std::string> roles;
};

// Asks the server binary for its routes instead of keeping a list here, which is how a newly added
// route enters the walk without a change to this function.
std::vector<RouteRow> route_table() {
    // The command goes through a shell, so the quotes keep a path with spaces in one piece.
    const std::string cmd = "'" + server_binary().string() + "' --print-routes";
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) throw std::runtime_error("cannot run the server binary");
    char buf[4096];
    // Reads until the end of the output, in pieces of up to 4096 bytes, before closing the pipe;
    // the JSON can only be parsed whole.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
    std::vector<RouteRow> rows;
    const json::value table = json::parse(out);
    for (const auto& v : table.as_array()) {
        const auto& o = v.as_object();
        // The values fill the struct in the order its members are declared, so reordering
        // `RouteRow` means reordering this list. The roles start empty and are added next.
        RouteRow r{std::string(o.at("method").as_string()),
                   std::string(o.at("path").as_string()),
                   std::string(o.at("scope").as_string()),
                   o.at("public").as_bool(),
                   {}};
        for (const auto& role : o.at("roles").as_array()) r.roles.emplace(role.as_string());
        rows.push_back(std::move(r));
    }
    return rows;
}

// The relation is to the first firm, whose records the walk uses, not to whichever record a route
// happens to name.
enum class Firm { Owning, Other, None };

// `sees_every_firm` is kept apart from `firm` because the administrator belongs to no firm and
// still sees the records. Rules about membership read `firm`; rules about visibility read both.
struct Caller {
    std::string email, role;
    Firm firm;
    bool sees_every_firm = false;  // the enterprise administrator
};

// The demo's people, one per role and firm relation to the first firm's records.
const std::vector<Caller> kCallers = {
    {kAdmin, "admin", Firm::None, true},
    {kEleanor, "attorney", Firm::Owning},
    {kSofia, "attorney", Firm::Other},
    {"new.associate@merid.example", "attorney", Firm::None},
    {kCfo, "cfo", Firm::Owning},
    {"ruth.okafor@castellanobrandt.example", "cfo", Firm::Other},
    {kViewer, "viewer", Firm::Owning},
    {"liam.brandt@castellanobrandt.example", "viewer", Firm::Other},
};

enum class Outcome {
    Open,      // a public route: no role or firm rule applies
    Allowed,   // passes the role and firm rules and finds the record (finer rules may still refuse)
    Hidden,    // 404 with the scope's not-found detail, as for a record that does not exist
    Refused,   // 403: the role may not call the route
    Filtered,  // answers, but nothing of the first firm's records
    NotMember,  // 403: the route is for members of a firm and the caller belongs to none
};

// Used only in failure messages. The switch has no default, so a compiler with switch warnings on
// can point to an outcome added without a name.
const char* outcome_name(Outcome o) {
    switch (o) {
        case Outcome::Open:
            return "open";
        case Outcome::Allowed:
            return "allowed";
        case Outcome::Hidden:
            return "hidden (404)";
        case Outcome::Refused:
            return "refused (403)";
        case Outcome::Filtered:
            return "filtered";
        case Outcome::NotMember:
            return "not a member (403)";
    }
    return "";
}

// The walk compares this text exactly with the server's answer, to tell a refusal by role from a
// 403 given for another reason. A change of wording on the server has to be made here too.
const std::string kRoleRefusal = "Your role does not allow this.";
const std::string kNotMember = "Case submissions are for members of a client firm.";
// Shared by the Content-Type header and the multipart bodies. The two must agree, or the server
// cannot find the parts; in a body each delimiter has two more hyphens in front.
const std::string kUploadBoundary = "----routeWalkBoundary";

// The not-found detail of a record the scope hides.
const std::map<std::string, std::string> kHiddenDetail = {
    {"case", "Case not found"},
    {"document", "Document not found"},
    {"conversation", "Conversation not found"},
    {"submission", "Submission not found"},
    {"run", "Run not found"},
};

// The one table: what each scope gives each caller. Scopes not named here fail the walk.
std::optional<Outcome> expected(const RouteRow& route, const Caller& who, bool owns_conversation) {
    // The order of the tests is part of the rule: public routes first, then the role, then the
    // scope. Another firm's cfo gets Refused on a case route that does not list cfo, and Hidden on
    // one that does.
    if (route.is_public) return Outcome::Open;
    if (!route.roles.count(who.role)) return Outcome::Refused;
    // The administrator has `Firm::None`, so a test on `firm` alone would wrongly expect the
    // records to be hidden from that caller.
    const bool sees_first_firm = who.sees_every_firm || who.firm == Firm::Owning;
    if (route.scope == "caller" || route.scope == "operator") return Outcome::Allowed;
    if (route.scope == "case" || route.scope == "document" || route.scope == "run") {
        return sees_first_firm ? Outcome::Allowed : Outcome::Hidden;
    }
    // A conversation belongs to one person, so here neither the administrator nor colleagues of
    // the owning firm get more than a stranger does.
    if (route.scope == "conversation")
        return owns_conversation ? Outcome::Allowed : Outcome::Hidden;
    // These scopes answer with whatever the caller may see, so an outsider gets an ordinary answer
    // without the first firm's records, not a 404.
    if (route.scope == "visible" || route.scope == "firm") {
        return sees_first_firm ? Outcome::Allowed : Outcome::Filtered;
    }
    if (route.scope == "submission") {
        // Tested before the other relations, and without a look at `sees_every_firm`: the
        // administrator too is expected to be turned away, as a member of no firm.
        if (who.firm == Firm::None) return Outcome::NotMember;
        if (who.firm == Firm::Owning) return Outcome::Allowed;
        // A path that names one submission hides it; a path without an id, such as the list,
        // answers with the first firm's records left out.
        return route.path.find("{submission_id}") != std::string::npos ? Outcome::Hidden
                                                                       : Outcome::Filtered;
    }
    // A scope unknown to this function gives no value, and the test then stops with the route's
    // label. A new scope has to be given its rule above.
    return std::nullopt;
}

// Holds one real record for each kind of placeholder the walk needs, most of them owned by the
// first firm. The server is declared first because the constructor fills the other members by
// calling it.
struct World {
    ServerProcess server;
    std::map<std::string, std::string> tokens;
    std::map<std::string, std::string> user_ids;  // email → id
    std::int64_t case_id = 0, document_id = 0, intake_id = 0, submission_id = 0;
    std::int64_t docket_entry_id = 999999;  // a row of the case's docket, when it has one
    std::string caption, conversation_id, workflow_id, run_id;
    std::map<std::string, std::string> deletable_runs;  // token → a run that caller removes
    std::string snapshot_id = "1";         // the case's current snapshot once it has one
    std::string empty_firm_id = "999999";  // the demo's firm without cases

    // The steps build on each other: tokens come first, then the case, then the records that need
    // its id. Most of the parsed fields are read with `at`, which throws when a setup request is
    // answered with something else, so a broken setup ends here and not in the middle of the walk.
    World() : server(true) {
        for (const auto& c : server.credentials()) tokens[c.email] = server.login(c);
        const auto users = json::parse(server.get("/api/access/users", tokens.at(kAdmin)).body);
        for (const auto& u : users.as_array()) {
            user_ids[std::string(u.at("email").as_string())] = std::string(u.at("id").as_string());
        }
        const auto firms = json::parse(server.get("/api/access/firms", tokens.at(kAdmin)).body);
        // There is no break, so the last firm without cases wins. Giving that firm an empty case
        // list, as the walk does, takes no case away from it.
        for (const auto& f : firms.as_array()) {
            if (f.at("case_count").as_int64() == 0)
                empty_firm_id = std::to_string(f.at("id").as_int64());
        }
        // A case of the first firm that nobody outside it sees.
        std::set<std::int64_t> outside;
        // What remains after the skips is Sofia, the associate without a firm and the other firm's
        // viewer. Any case one of them sees is ruled out; otherwise the Hidden and Filtered
        // expectations would fail for them.
        for (const auto& c : kCallers) {
            if (c.firm == Firm::Owning || c.sees_every_firm || c.role == "cfo") continue;
            for (auto id : visible_cases(c.email)) outside.insert(id);
        }
        for (auto id : visible_cases(kEleanor)) {
            if (!outside.count(id)) {
                case_id = id;
                break;
            }
        }
        const auto detail = json::parse(
            server.get("/api/cases/" + std::to_string(case_id), tokens.at(kAdmin)).body);
        // Filtered answers are searched for this text, so it has to be the caption of the very
        // case the walk uses.
        caption = std::string(detail.at("case_caption").as_string());
        document_id = detail.at("documents").as_array().at(0).at("id").as_int64();
        // An intake run into the case, and a hold of a case only its firm sees.
        const auto run = json::parse(
            server.send("POST", "/api/pipeline/intake/run", intake_body(), tokens.at(kEleanor))
                .body);
        workflow_id = std::string(run.at("workflow_id").as_string());
        // Applies the same exclusion as the case did: the hold must be pending and belong to a
        // case outside callers do not see. With no such hold `intake_id` stays 0, which the test
        // asserts against.
        const auto holds =
            json::parse(server.get("/api/pipeline/staging", tokens.at(kEleanor)).body);
        for (const auto& h : holds.as_array()) {
            if (h.at("staging_status") == "pending" && !outside.count(h.at("case_id").as_int64())) {
                intake_id = h.at("intake_id").as_int64();
                break;
            }
        }
        // The intake just started works in the background. Snapshots and docket entries are read
        // after it has settled, so their ids are not taken from a half-finished state.
        wait_for_jobs(server);
        const auto snapshots = json::parse(
            server
                .get("/api/cases/" + std::to_string(case_id) + "/labor-law-analysis/snapshots",
                     tokens.at(kAdmin))
                .body);
        // An answer that is not a list, or an empty list, leaves the default id in place instead
        // of throwing.
        if (snapshots.is_array() && !snapshots.as_array().empty()) {
            snapshot_id = std::to_string(snapshots.as_array().at(0).at("id").as_int64());
        }
        const auto docket = json::parse(
            server.get("/api/cases/" + std::to_string(case_id) + "/docket", tokens.at(kAdmin))
                .body);
        // Takes the first docket entry of kind "document"; if the case has none, the default id
        // stays.
        for (const auto& e : docket.at("entries").as_array()) {
            if (e.at("entry_kind") == "document") {
                docket_entry_id = e.at("id").as_int64();
                break;
            }
        }
        // A draft case submission of the first firm.
        const auto draft = server.send(
            "POST", "/api/submissions",
            R"({"case_caption":"Walk submission","manifest":[{"name":"walk.pdf","size":16}]})",
            tokens.at(kEleanor));
        submission_id = json::parse(draft.body).at("id").as_int64();
        // Asked with Eleanor's token, so the conversation is hers. This is why the test passes
        // `owns_conversation` as true for her alone.
        json::object q{{"query", "What happened on the day of the accident?"},
                       {"scope", "within_case"},
                       {"case_id", case_id},
                       {"model", "fast"},
                       {"response_mode", "targeted"},
                       {"include_brevholt", false}};
        const auto stream =
            server.send("POST", "/api/chat/stream", json::serialize(q), tokens.at(kEleanor));
        // The answer is a stream of events and not one JSON document, so the id is searched for in
        // the raw text. Without a match `conversation_id` stays empty, and the test stops on that.
        std::smatch m;
        if (std::regex_search(stream.body, m,
                              std::regex("\"conversation_id\":\"([0-9a-f-]{36})\""))) {
            conversation_id = m[1];
        }
        // Drafting runs on the case, started by its owner: one for each caller who may remove
        // it (a removed run is gone for the next caller), and one for every other route.
        for (const auto& remover : {kAdmin, kEleanor}) {
            deletable_runs[tokens.at(remover)] = settled_run();
        }
        // A run apart from the two above, so that when those callers remove theirs, this one is
        // still there for the other run routes.
        run_id = settled_run();
    }

    // A run of the case started by its owner, once it has ended.
    std::string settled_run() {
        const auto run = server.send("POST", "/api/workflows/templates/incident_chronology/run",
                                     R"({"inputs":{"case_id":)" + std::to_string(case_id) + "}}",
                                     tokens.at(kEleanor));
        const std::string id(json::parse(run.body).at("run_id").as_string());
        // Asks at most 600 times with 50 ms between, about 30 seconds plus the time of the
        // requests. A failed run counts as ended, and after the last try the id is returned
        // whatever the status.
        for (int i = 0; i < 600; ++i) {
            const auto s = json::parse(
                server.get("/api/workflows/runs/" + id + "/status", tokens.at(kEleanor)).body);
            if (s.at("status") == "complete" || s.at("status") == "failed") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return id;
    }

    // Used by the constructor as well as for the intake routes of the walk. It names the case, so
    // whether a caller may start the intake depends on seeing that case.
    std::string intake_body() const {
        return R"({"source":"local_folder","folder_ref":"New claimant - Anselm Okonkwo","case_id":)" +
               std::to_string(case_id) + "}";
    }

    static std::string mint(std::int64_t user_id, const json::value& user) {
        merid::server::auth::AccessClaims c;
        c.user_id = user_id;
        c.session = "minted-for-a-user-without-password";
        c.role = std::string(user.at("role").as_string());
        c.issued_at = merid::server::auth::unix_now();
        c.expires_at = c.issued_at + 3600;
        return merid::server::auth::sign_access_token(c, kTestJwtSecret);
    }

    // Keeps the order of the server's list, so the constructor's choice of the first suitable case
    // follows that order.
    std::vector<std::int64_t> visible_cases(const std::string& email) {
        std::vector<std::int64_t> ids;
        const auto list = json::parse(server.get("/api/cases", tokens.at(email)).body);
        for (const auto& row : list.at("cases").as_array()) ids.push_back(row.at("id").as_int64());
        return ids;
    }

    // Turns a route pattern into a concrete address. A placeholder without an entry here stays in
    // the address as it is, so a route with a new parameter needs a new entry.
    std::string target(const std::string& pattern) const {
        std::map<std::string, std::string> values = {
            {"case_id", std::to_string(case_id)},
            {"document_id", std::to_string(document_id)},
            {"docket_entry_id", std::to_string(docket_entry_id)},
            {"conversation_id", conversation_id},
            {"user_id", user_ids.at(kMarcus)},
            {"report_id", "cases_by_stage_county"},
            {"snapshot_id", snapshot_id},
            {"job_id", "1"},
            {"token", "walk-check-token-that-opens-nothing-at-all-0000"},
            {"workflow_id", workflow_id},
            {"intake_id", std::to_string(intake_id)},
            {"submission_id", std::to_string(submission_id)},
            {"template_id", "incident_chronology"},
            {"run_id", run_id},
            {"credential_id", "1"},
            {"firm_id", empty_firm_id},
            {"provider", "openai"},
        };
        // Routes that take their record from the query, and lists with their usual query.
        const std::map<std::string, std::string> queries = {
            {"/api/pipeline/queue/process-staged", "?case_id={case_id}"},
            {"/api/pipeline/queue", "?limit=100"},
            {"/api/workflows/runs", "?case_id={case_id}"},
        };
        std::string out = pattern;
        // The query is added before the placeholders are filled, so those inside it are replaced
        // too. With case 12, `/api/workflows/runs` becomes `/api/workflows/runs?case_id=12`.
        if (const auto q = queries.find(pattern); q != queries.end()) out += q->second;
        for (const auto& [name, value] : values) {
            // Braces are repetition marks in a regular expression, hence the escapes. Matching
            // them as part of the name also keeps one placeholder from being replaced inside a
            // longer one.
            out = std::regex_replace(out, std::regex("\\{" + name + "\\}"), value);
        }
        return out;
    }

    // A valid request body, so that a route that skipped its firm rule would succeed.
    std::string body_for(const RouteRow& route) const {
        // The keys are the method and the pattern as the server prints them, so a renamed route
        // silently falls back to the default body at the end. An empty string here means a request
        // with no body at all, which is not the same as that default.
        const std::map<std::string, std::string> bodies = {
            {"PATCH /api/cases/{case_id}", R"({"is_priority":true})"},
            {"PATCH /api/cases/{case_id}/fields", R"({"field":"county","value":"Kings"})"},
            {"POST /api/cases/{case_id}/assignments",
             R"({"user_id":)" + user_ids.at(kMarcus) + R"(,"role":"assigned"})"},
            {"POST /api/cases/{case_id}/notes", R"({"content":"Walk check."})"},
            {"POST /api/cases/{case_id}/messages", R"({"body":"Walk check."})"},
            {"PATCH /api/cases/{case_id}/documents/{document_id}/date",
             R"({"document_date":"2024-03-01"})"},
            {"PATCH /api/pipeline/document/{document_id}/type",
             R"({"document_type":"surgical_report"})"},
            {"POST /api/chat/stream",
             R"({"query":"Who is the plaintiff?","scope":"within_case","case_id":)" +
                 std::to_string(case_id) +
                 R"(,"model":"fast","response_mode":"targeted","include_brevholt":false})"},
            {"POST /api/telemetry/perf", R"({"events":[]})"},
            {"POST /api/pipeline/queue/{document_id}/retry", ""},
            {"POST /api/pipeline/queue/{document_id}/dismiss", ""},
            {"POST /api/pipeline/case/{case_id}/retry-failed", ""},
            {"POST /api/pipeline/portfolio/retry-failed", R"({"include_empty_ocr":true})"},
            {"POST /api/pipeline/queue/process-staged", ""},
            {"PATCH /api/pipeline/review/{document_id}", R"({"approved":true,"corrections":null})"},
            {"POST /api/pipeline/review-queue/cleanup", ""},
            {"POST /api/reports/{report_id}/run", R"({"filters":{}})"},
            {"POST /api/pipeline/case/{case_id}/extract", ""},
            {"POST /api/pipeline/case/{case_id}/brief", ""},
            {"POST /api/cases/{case_id}/labor-law-analysis/snapshots/{snapshot_id}/review",
             R"({"decision":"needs_revision","note":"Walk check."})"},
            {"POST /api/cases/{case_id}/exhibits/export",
             R"({"document_ids":[)" + std::to_string(document_id) + R"(],"format":"zip"})"},
            {"POST /api/cases/{case_id}/docket/refresh", ""},
            {"POST /api/cases/{case_id}/docket/{docket_entry_id}/acquire", ""},
            {"POST /api/cases/{case_id}/docket/{docket_entry_id}/unlink", ""},
            {"POST /api/cases/{case_id}/docket/{docket_entry_id}/link",
             R"({"document_id":)" + std::to_string(document_id) + "}"},
            {"POST /api/cases/{case_id}/docket/{docket_entry_id}/decline",
             R"({"document_id":)" + std::to_string(document_id) +
                 R"(,"reason":"incorrect_match"})"},
            {"POST /api/pipeline/intake/manifest", intake_body()},
            {"POST /api/pipeline/intake/run", intake_body()},
            {"POST /api/pipeline/staging/{intake_id}/approve", ""},
            {"POST /api/pipeline/staging/{intake_id}/reject", ""},
            {"POST /api/pipeline/staging/{intake_id}/reassign",
             R"({"case_id":)" + std::to_string(case_id) + "}"},
            {"POST /api/submissions",
             R"({"case_caption":null,"manifest":[{"name":"walk.pdf","size":16}]})"},
            {"POST /api/submissions/{submission_id}/submit", ""},
            {"POST /api/workflows/templates/{template_id}/run",
             R"({"inputs":{"case_id":)" + std::to_string(case_id) + "}}"},
            {"POST /api/admin/submissions/{submission_id}/approve", R"({"case_id":null})"},
            {"POST /api/admin/submissions/{submission_id}/reject", R"({"reason":"Walk check."})"},
            {"POST /api/portal/credentials", R"({"label":"Walk check"})"},
            {"POST /api/admin/mcp/users/{user_id}/credentials", R"({"name":"Walk check"})"},
            {"POST /api/admin/mcp/operator-credentials", R"({"name":"Walk check"})"},
            {"POST /api/access/firms", R"({"name":"Walk Check Firm"})"},
            {"PATCH /api/access/users/{user_id}", R"({"role":"attorney"})"},
            {"POST /api/access/users/{user_id}/account-link", R"({"send_email":false})"},
            {"PATCH /api/access/users/{user_id}/password", R"({"password":null})"},
            {"PUT /api/access/users/{user_id}/cases", R"({"case_ids":[]})"},
            {"PUT /api/access/firms/{firm_id}/cases", R"({"case_ids":[]})"},
            {"PUT /api/settings/api-keys/{provider}", R"({"api_key":null})"},
        };
        // In a multipart body a blank line ends each part's headers, and the last delimiter
        // carries two closing hyphens. The file name is the one announced in the manifest of the
        // draft submission.
        if (route.method + " " + route.path == "POST /api/submissions/{submission_id}/files") {
            return "--" + kUploadBoundary +
                   "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"walk.pdf\"\r\n"
                   "Content-Type: application/pdf\r\n\r\n%PDF-1.4\n%%EOF\n\r\n--" +
                   kUploadBoundary + "--\r\n";
        }
        if (route.method + " " + route.path == "POST /api/pipeline/upload") {
            // A readable file for the case: the first caller files it, later ones are told it
            // is on file already; either way only a caller who may see the case gets that far.
            return "--" + kUploadBoundary +
                   "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"walk.pdf\"\r\n"
                   "Content-Type: application/pdf\r\n\r\n%PDF-1.4\n%%EOF\n\r\n--" +
                   kUploadBoundary +
                   "\r\nContent-Disposition: form-data; name=\"case_id\"\r\n\r\n" +
                   std::to_string(case_id) + "\r\n--" + kUploadBoundary + "--\r\n";
        }
        const auto it = bodies.find(route.method + " " + route.path);
        if (it != bodies.end()) return it->second;
        // A route without an entry is sent an empty JSON object, or nothing for GET and DELETE. A
        // new POST route is therefore still called, but its own validation may answer before its
        // handler does any work.
        return route.method == "GET" || route.method == "DELETE" ? "" : "{}";
    }

    // The body's type, where it is not JSON.
    static std::map<std::string, std::string> headers_for(const RouteRow& route) {
        // Must name the same two routes for which `body_for` builds multipart bodies; if only one
        // of the two functions knows a route, its header and body disagree.
        if (route.method + " " + route.path == "POST /api/pipeline/upload" ||
            route.method + " " + route.path == "POST /api/submissions/{submission_id}/files")
            return {{"Content-Type", "multipart/form-data; boundary=" + kUploadBoundary}};
        return {};
    }

    HttpResult call(const RouteRow& route, const std::string& token) const {
        auto headers = headers_for(route);
        // An empty token sends no Authorization header at all, which is how the public routes are
        // called.
        if (!token.empty()) headers["Authorization"] = "Bearer " + token;
        // Removal is walked on an unknown account: a real one would be gone for the rest.
        auto path = route.method + " " + route.path == "DELETE /api/access/users/{user_id}"
                        ? std::string("/api/access/users/999999")
                        : target(route.path);
        // Exchanges the shared run for the caller's own, so each of these two callers finds a run
        // to remove. Other callers keep the shared id, which is the record they are expected not
        // to reach.
        if (route.method + " " + route.path == "DELETE /api/workflows/runs/{run_id}" &&
            deletable_runs.count(token)) {
            path = std::regex_replace(path, std::regex(run_id), deletable_runs.at(token));
        }
        // The address may have been changed above, but the body is still chosen by the route's
        // pattern.
        return http_request(server.port(), route.method, path, body_for(route), headers);
    }
};

// Never throws on the body's content: a stream, a file, an empty answer or a `detail` that is not
// text all give an empty string. The walk calls it on each kind of answer, so parsing must not end
// the test.
std::string detail_of(const HttpResult& r) {
    boost::system::error_code ec;
    const auto v = json::parse(r.body, ec);
    if (ec || !v.is_object() || !v.as_object().contains("detail")) return {};
    const auto& d = v.as_object().at("detail");
    return d.is_string() ? std::string(d.as_string()) : std::string();
}

TEST(RouteMatrixHttp, EveryRouteHoldsItsScopeForEveryRoleAndFirm) {
    World w;
    ASSERT_GT(w.case_id, 0) << "the demo has a case only its firm sees";
    ASSERT_FALSE(w.conversation_id.empty()) << "the owner's question made a conversation";
    ASSERT_FALSE(w.workflow_id.empty()) << "the owner started an intake run";
    ASSERT_GT(w.intake_id, 0) << "the demo holds a file of a case only its firm sees";
    const auto routes = route_table();
    // A floor on the table's size, since a walk over an empty or cut-down list would pass without
    // checking much.
    ASSERT_GT(routes.size(), 30u);

    int cells = 0;
    for (const auto& route : routes) {
        const std::string label = route.method + " " + route.path + " [" + route.scope + "]";
        // Callers who may not see the record go first: a route that leaks would change it
        // before its owners look.
        std::vector<const Caller*> order;
        for (const auto& c : kCallers) {
            if (!(c.sees_every_firm || c.firm == Firm::Owning)) order.push_back(&c);
        }
        // The two loops use opposite conditions, so each caller is taken exactly once: four
        // outsiders first, then the administrator and the three members of the owning firm.
        for (const auto& c : kCallers) {
            if (c.sees_every_firm || c.firm == Firm::Owning) order.push_back(&c);
        }
        for (const Caller* who : order) {
            const auto want = expected(route, *who, who->email == kEleanor);
            ASSERT_TRUE(want.has_value()) << label << ": the walk has no rule for this scope";
            // Public routes are still called once per caller, without a token, so each route adds
            // the same number of cells to the count.
            const auto r = w.call(route, route.is_public ? "" : w.tokens.at(who->email));
            ++cells;
            const std::string cell = label + " as " + who->email + ", expected " +
                                     outcome_name(*want) + ", got " + std::to_string(r.status) +
                                     " " + r.body.substr(0, 200);
            EXPECT_LT(r.status, 500) << cell;
            // `detail_of` gives an empty string when there is no detail. A scope without an entry
            // therefore gets a text no answer will carry; an empty one would make any 404 without
            // a detail look like a hidden record.
            const auto hidden = kHiddenDetail.count(route.scope) ? kHiddenDetail.at(route.scope)
                                                                 : std::string("\x01");
            // Needs both the status and the exact text, so a 403 from a finer rule is not taken
            // for a refusal by role.
            const bool role_refusal = r.status == 403 && detail_of(r) == kRoleRefusal;
            switch (*want) {
                case Outcome::Open:
                    EXPECT_FALSE(role_refusal) << cell;
                    break;
                case Outcome::Refused:
                    EXPECT_TRUE(role_refusal) << cell;
                    break;
                case Outcome::NotMember:
                    EXPECT_EQ(r.status, 403) << cell;
                    EXPECT_EQ(detail_of(r), kNotMember) << cell;
                    break;
                case Outcome::Hidden:
                    EXPECT_EQ(r.status, 404) << cell;
                    EXPECT_EQ(detail_of(r), hidden) << cell;
                    break;
                // Only rules out the answers of a failed login, a refused role or a hidden record.
                // A 409 or 422 passes, which the walk needs: a second caller may approve or reject
                // something the first one has already settled.
                case Outcome::Allowed:
                    EXPECT_NE(r.status, 401) << cell;
                    EXPECT_FALSE(role_refusal) << cell;
                    EXPECT_FALSE(r.status == 404 && detail_of(r) == hidden) << cell;
                    break;
                // The answer has to come through, and its text may contain neither the case's
                // caption nor Eleanor's email. Looking through the raw body works for a list of
                // any shape.
                case Outcome::Filtered:
                    EXPECT_NE(r.status, 401) << cell;
                    EXPECT_NE(r.status, 403) << cell;
                    EXPECT_EQ(r.body.find(w.caption), std::string::npos) << cell;
                    EXPECT_EQ(r.body.find(kEleanor), std::string::npos) << cell;
                    break;
            }
        }
    }
    // Checks that no cell was skipped: with the eight callers above, a table of 40 routes has to
    // give 320 calls.
    EXPECT_EQ(cells, static_cast<int>(routes.size() * kCallers.size()));
    std::cout << "route walk: " << routes.size() << " routes x " << kCallers.size()
              << " callers (2 firms, every role) = " << cells << " calls\n";
}

}  // namespace
