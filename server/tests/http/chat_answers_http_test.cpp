// The questions a defense attorney asks first, over the demo seed: each answer's lead states the
// fact the seeded documents (or the case record) hold, or says the file does not hold it, and
// every citation quotes the document exactly. What each answer should say is read here from the
// documents' own text and the seed's own case details, never typed in.

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <cctype>
#include <map>
#include <set>

#include "store/database.hpp"
#include "support/demo_users.hpp"
#include "support/jobs.hpp"
#include "support/server_process.hpp"
#include "support/sse.hpp"
#include "support/utf16.hpp"
#include "util/crypto.hpp"

using namespace merid::test;
namespace json = boost::json;

namespace {

std::string lower(std::string s) {
    // The cast to unsigned char is needed because std::tolower is undefined for a negative char,
    // and the bytes of non-ASCII UTF-8 text can be negative. Those bytes are handled one at a
    // time, so in the default C locale just A to Z change.
    for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// Strips periods, spaces and carriage returns from the end but just spaces from the front, so "
// Acme Corp. \r" becomes "Acme Corp". An expected value then matches an answer that puts its own
// punctuation after it.
std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '.' || s.back() == ' ' || s.back() == '\r')) s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    return s;
}

// Turns an ISO date into the wording an answer uses: "2026-03-05T09:30" gives "March 5, 2026".
// Whatever follows the tenth character is ignored.
std::string long_date(const std::string& iso) {
    static const char* months[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};
    // std::stoi drops the leading zero, so "05" becomes 5. The month must be 01 to 12, since it
    // indexes the twelve names directly, and a string too short for these positions makes substr
    // throw.
    const int m = std::stoi(iso.substr(5, 2)), d = std::stoi(iso.substr(8, 2));
    return std::string(months[m - 1]) + " " + std::to_string(d) + ", " + iso.substr(0, 4);
}

// The value on the line of `text` that starts with `label` (a form's label and value).
std::string labelled(const std::string& text, const std::string& label) {
    for (std::size_t p = 0; p < text.size();) {
        auto e = text.find('\n', p);
        // A last line without a newline still counts. Setting p to e + 1 then puts it past the end
        // and the loop stops.
        if (e == std::string::npos) e = text.size();
        const auto line = text.substr(p, e - p);
        // The label must start the line and be followed by a space, so "Procedure" does not match
        // "Procedures performed". The first matching line decides, even if nothing is left of it
        // after trimming.
        if (line.rfind(label + " ", 0) == 0) return trimmed(line.substr(label.size() + 1));
        p = e + 1;
    }
    return "";
}

// What the tests expect of one case. An empty string or a missing key in texts means the seed
// holds no such fact, and the tests then ask no question about it or expect the answer to say so.
struct SeededCase {
    std::int64_t id = 0;
    std::string judge, next_appearance, hazard;
    std::map<std::string, std::vector<std::string>> texts;  // by document type
};

// Reads the expectations straight from the SQLite file instead of through the API, so they do not
// depend on the answers under test. It must run after the jobs have finished, because the document
// texts come from document_texts.
std::map<std::int64_t, SeededCase> seeded_cases(const ServerProcess& server) {
    merid::server::store::Connection c(server.data_dir() / "merid.sqlite3");
    std::map<std::int64_t, SeededCase> out;
    auto st = c.prepare(
        "SELECT id, coalesce(assigned_judge, ''), coalesce(next_appearance, ''), details_json "
        "FROM cases");
    while (st.step()) {
        auto& k = out[st.get_int(0)];
        k.id = st.get_int(0);
        k.judge = st.get_text(1);
        k.next_appearance = st.get_text(2);
        const auto details = json::parse(st.get_text(3)).as_object();
        // A missing or non-string hazard leaves the field empty, so the case counts as having
        // none.
        if (const auto* h = details.if_contains("hazard"); h && h->is_string()) {
            k.hazard = std::string(h->as_string());
        }
    }
    // Takes the documents that are still current: superseded, dismissed and junk ones are left
    // out, and the inner join drops those without text. A confirmed type wins over the detected
    // one, so a corrected document is filed under its corrected type.
    auto docs = c.prepare(
        "SELECT d.case_id, coalesce(d.confirmed_document_type, d.document_type, ''), t.text "
        "FROM documents d JOIN document_texts t ON t.document_id = d.id "
        "WHERE d.superseded_by IS NULL AND d.is_dismissed = 0 AND d.is_junk = 0");
    while (docs.step()) out[docs.get_int(0)].texts[docs.get_text(1)].push_back(docs.get_text(2));
    return out;
}

// The first value of `label` in the case's documents of `type`.
std::string from_documents(const SeededCase& k, const std::string& type, const std::string& label) {
    const auto it = k.texts.find(type);
    if (it == k.texts.end()) return "";
    for (const auto& text : it->second) {
        // A document that lacks the label, or has it with no value, is passed over and the next of
        // the same type is tried.
        if (auto v = labelled(text, label); !v.empty()) return v;
    }
    return "";
}

// Gives an empty string when the document has no stored text. A citation of such a document then
// fails the range check in expect_exact_citations, unless its range is empty too.
std::string document_text(merid::server::store::Connection& c, std::int64_t id) {
    auto st = c.prepare("SELECT text FROM document_texts WHERE document_id = ?");
    st.bind(1, id);
    return st.step() ? st.get_text(0) : "";
}

// Logs in the two askers and then waits for the background jobs, so that questions are put to
// processed documents.
struct Fixture {
    ServerProcess server;
    std::string admin, attorney;
    Fixture() : server(true) {
        merid::server::util::crypto_init();
        for (const auto& c : server.credentials()) {
            if (c.email == kAdmin) admin = server.login(c);
            if (c.email == kEleanor) attorney = server.login(c);
        }
        wait_for_jobs(server);
    }
    // A case_id of 0 asks across the portfolio and leaves case_id out of the body. The result is
    // the "done" event, or an empty object once a failure has been recorded, so callers must check
    // for empty before they use at().
    json::object ask(const std::string& token, const std::string& q, std::int64_t case_id = 0) {
        json::object body;
        body["query"] = q;
        body["scope"] = case_id ? "within_case" : "cross_portfolio";
        body["model"] = "fast";
        body["response_mode"] = "targeted";
        body["include_brevholt"] = false;
        if (case_id) body["case_id"] = case_id;
        const auto r = server.send("POST", "/api/chat/stream", json::serialize(body), token);
        const auto ev = parse_sse(r.body);
        const auto* done = ev.find("done");
        // EXPECT is used because gtest's ASSERT macros cannot return from a function that has a
        // result. The start of the body is printed, as a refused request carries its reason there.
        EXPECT_NE(done, nullptr) << q << ": " << r.body.substr(0, 300);
        return done ? *done : json::object{};
    }
};

// The answer's lead: its "In short" paragraph.
std::string lead_of(const json::object& done) {
    const auto* t = done.if_contains("full_text");
    if (!t) return "";
    std::string text(t->as_string());
    // The marker stays in the returned text, so an empty result means that the answer has no such
    // paragraph. The paragraph runs to the first blank line or to the end of the text.
    const auto start = text.find("**In short:** ");
    if (start == std::string::npos) return "";
    const auto end = text.find("\n\n", start);
    const auto para =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string lead;
    for (std::size_t i = 0; i < para.size(); ++i) {
        if (para[i] == '\\' && i + 1 < para.size()) ++i;  // a Markdown escape: "\\#5 rebar"
        lead += para[i];
    }
    // The lead comes back in lower case, so callers must compare it with lower-case text.
    return lower(lead);
}

// Every citation quotes the document text at its range, in UTF-16 units.
void expect_exact_citations(merid::server::store::Connection& c, const json::object& done,
                            const std::string& what) {
    for (const auto& v : done.at("citations").as_array()) {
        const auto& cit = v.as_object();
        // Offsets count UTF-16 units while the database gives UTF-8: "é" is two bytes but one
        // unit, and an emoji is four bytes but two units. Slicing the raw bytes would shift each
        // quote that follows such a character.
        const auto text = utf16(document_text(c, cit.at("document_id").as_int64()));
        const auto& loc = cit.at("source_locator").as_object();
        const auto s = static_cast<std::size_t>(loc.at("char_start").as_int64());
        const auto e = static_cast<std::size_t>(loc.at("char_end").as_int64());
        // The end is exclusive, so it may equal the length. This ASSERT leaves just this helper;
        // the calling test goes on.
        ASSERT_LE(e, text.size()) << what;
        EXPECT_EQ(text.substr(s, e - s), utf16(std::string(cit.at("quote").as_string()))) << what;
    }
}

TEST(ChatAnswers, EachLeadStatesTheFactTheSeededFileHoldsAndCitesItExactly) {
    Fixture f;
    const auto cases = seeded_cases(f.server);
    // The first ten characters are the date. ISO dates sort as text in calendar order, so the
    // comparison with next_appearance below needs no parsing.
    const auto today = merid::server::store::now_iso().substr(0, 10);
    merid::server::store::Connection db(f.server.data_dir() / "merid.sqlite3");
    std::size_t asked = 0;
    for (const auto& [id, k] : cases) {
        struct Check {
            std::string question, expected, state;  // state: the hit state it must have, or ""
        };
        std::vector<Check> checks;
        if (auto v = from_documents(k, "accident_report", "Employer of injured worker");
            !v.empty()) {
            checks.push_back({"Who was the plaintiff's employer?", v, "cited"});
        }
        if (auto v = from_documents(k, "accident_report", "Height of fall or drop"); !v.empty()) {
            // The value is not empty here, so v[0] exists. "14 ft" becomes "14 feet", a bare "14"
            // also becomes "14 feet" because substr accepts npos, and a value that starts with a
            // letter expects "no fall".
            const bool number = std::isdigit(static_cast<unsigned char>(v[0]));
            checks.push_back({"How far did the plaintiff fall?",
                              number ? v.substr(0, v.find(' ')) + " feet" : "no fall", "cited"});
        }
        if (auto v = from_documents(k, "accident_report", "Equipment involved"); !v.empty()) {
            checks.push_back({"What equipment was involved?", v, "cited"});
        }
        if (auto v = from_documents(k, "medical_record", "Procedure"); !v.empty()) {
            checks.push_back({"Did the plaintiff have surgery?", v, "cited"});
        }
        // The judge and the court date come from the case row and not from a document, so the hit
        // state is left open.
        if (!k.judge.empty()) checks.push_back({"Who is the judge?", k.judge, ""});
        // An appearance already past is not the next one, so no question is asked about it.
        if (!k.next_appearance.empty() && k.next_appearance >= today) {
            checks.push_back({"When is the next court date?", long_date(k.next_appearance), ""});
        }
        // A carrier's answer acknowledges the tender it answers.
        if (k.texts.count("tender_letter") || k.texts.count("reservation_of_rights_letter") ||
            k.texts.count("disclaimer_letter")) {
            checks.push_back({"Has the defense been tendered?", "was tendered", "cited"});
        } else if (!k.texts.empty()) {
            checks.push_back({"Has the defense been tendered?", "no tender letter", "uncited"});
        }
        for (const auto& check : checks) {
            const auto what = "case " + std::to_string(id) + ": " + check.question;
            const auto done = f.ask(f.admin, check.question, id);
            // ask() has already recorded the failure; going on would make at() throw on the empty
            // object.
            if (done.empty()) continue;
            ++asked;
            EXPECT_NE(lead_of(done).find(lower(check.expected)), std::string::npos)
                << what << "\nexpected: " << check.expected << "\n"
                << done.at("full_text").as_string();
            if (!check.state.empty()) {
                EXPECT_EQ(done.at("source_hit_state").as_string(), check.state) << what;
            }
            expect_exact_citations(db, done, what);
        }
    }
    // Keeps the test from passing on too few questions, for instance when the labels no longer
    // match the documents. Ten cases need at least forty answered questions.
    EXPECT_GE(asked, cases.size() * 4);
}

TEST(ChatAnswers, APortfolioListNamesEveryMatchingCaseTheAskerSeesAndNoOther) {
    Fixture f;
    const auto cases = seeded_cases(f.server);
    merid::server::store::Connection db(f.server.data_dir() / "merid.sqlite3");
    // Runs the same question for two askers, with the expected cases cut down to what each one's
    // own case list shows.
    for (const auto* token : {&f.admin, &f.attorney}) {
        std::set<std::int64_t> visible;
        const auto list = json::parse(f.server.get("/api/cases", *token).body);
        for (const auto& row : list.at("cases").as_array()) visible.insert(row.at("id").as_int64());
        std::set<std::int64_t> ladder;
        for (const auto& [id, k] : cases) {
            if (k.hazard == "ladder" && visible.count(id)) ladder.insert(id);
        }
        // The administrator must have a match, or the loops below would prove nothing. The
        // attorney may have none, which the empty branch covers.
        if (token == &f.admin) {
            ASSERT_FALSE(ladder.empty());
        }
        const auto done = f.ask(*token, "Which cases involve falls from ladders?");
        ASSERT_FALSE(done.empty());
        std::set<std::int64_t> named;
        for (const auto& v : done.at("receipt").at("contributing_case_ids").as_array()) {
            named.insert(v.as_int64());
        }
        for (auto id : ladder) EXPECT_TRUE(named.count(id)) << "ladder case " << id << " missing";
        for (auto id : named) EXPECT_TRUE(visible.count(id)) << "case " << id << " not visible";
        const std::string text(done.at("full_text").as_string());
        if (named.empty()) {
            EXPECT_NE(text.find("none of the " + std::to_string(visible.size()) + " cases"),
                      std::string::npos)
                << text;
            continue;
        }
        // The singular "case" matches both "1 case" and "3 cases".
        EXPECT_NE(text.find(std::to_string(named.size()) + " case"), std::string::npos) << text;
        EXPECT_EQ(done.at("source_hit_state").as_string(), "cited");
        expect_exact_citations(db, done, "ladder list");
    }
}

TEST(ChatAnswers, PostureAndWhatToVerifyFirstComeFromTheRecordAndTheFacts) {
    Fixture f;
    const auto cases = seeded_cases(f.server);
    merid::server::store::Connection db(f.server.data_dir() / "merid.sqlite3");
    for (const auto& [id, k] : cases) {
        if (k.texts.empty()) continue;
        const auto posture = f.ask(f.admin, "Give me the case posture", id);
        ASSERT_FALSE(posture.empty());
        const auto lead = lead_of(posture);
        // The lead was lowered, so the expected marker is written in lower case as well.
        EXPECT_NE(lead.find("[case record"), std::string::npos) << lead;
        if (!k.judge.empty()) {
            EXPECT_NE(lead.find(lower(k.judge)), std::string::npos) << lead;
        }
        expect_exact_citations(db, posture, "posture");
        const auto verify = f.ask(f.admin, "What should I verify first?", id);
        ASSERT_FALSE(verify.empty());
        EXPECT_FALSE(lead_of(verify).empty()) << verify.at("full_text").as_string();
        // This phrase would also make a non-empty lead, so the check above is not enough to show
        // that something was found.
        EXPECT_EQ(lead_of(verify).find("i could not find"), std::string::npos);
        expect_exact_citations(db, verify, "verify first");
    }
}

}  // namespace
