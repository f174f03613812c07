// Docket link reconciliation against a feed written for the test: each evidence tier found for
// the row built to show it, declines remembered across syncs, stale candidates refused with a
// word the interface recognises, and unlinking reopening a match.

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <fstream>
#include <map>

#include "support/docket_helpers.hpp"
#include "support/jobs.hpp"
#include "support/server_process.hpp"
#include "unit/extract_fixtures.hpp"

using namespace merid::test;
namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

// Writes a docket feed file, lets the server sync it and checks which links between docket rows
// and the case's documents are then offered. ReconcileWorld picks a case and lists its documents,
// and the tests build rows that share chosen evidence with them. A written feed takes effect only
// after resync(). A candidate read from the server is sent back through echo_of when it is linked
// or declined, which lets the server notice that the row has changed. The first test is one long
// sequence in which each step builds on the links and decisions before it.
struct Doc {
    std::int64_t id;
    std::string filename, date, source;
};

// Holds a seeded server, an admin session and one case. docs is filled once in the constructor, so
// it lacks documents acquired later, and pointers into it stay valid.
class ReconcileWorld {
public:
    ServerProcess server{true};
    std::string token;
    std::int64_t case_id = 0;
    std::string index;
    std::vector<Doc> docs;

    ReconcileWorld() {
        // Waits first, so that the list of documents is not read while jobs are still working on
        // them.
        wait_for_jobs(server);
        token = server.login(server.user_with_role("admin"));
        const auto cases = json::parse(server.get("/api/cases", token).body).at("cases");
        for (const auto& c : cases.as_array()) {
            const auto* idx = c.as_object().if_contains("nyscef_index_number");
            // The index number is needed to name the feed file, and the count picks a case that
            // already has docket rows.
            if (idx && idx->is_string() && c.at("docket_entry_count").as_int64() > 0) {
                case_id = c.at("id").as_int64();
                index = std::string(idx->as_string());
                break;
            }
        }
        const auto detail =
            json::parse(server.get("/api/cases/" + std::to_string(case_id), token).body);
        for (const auto& d : detail.at("documents").as_array()) {
            // A document may have no date. It is kept as an empty string, which the first test
            // skips when it looks for a dated paper.
            const auto& date = d.at("document_date");
            docs.push_back({d.at("id").as_int64(), std::string(d.at("filename").as_string()),
                            date.is_string() ? std::string(date.as_string()) : "",
                            std::string(d.at("source").as_string())});
        }
    }
    std::string base() const { return "/api/cases/" + std::to_string(case_id) + "/docket"; }
    HttpResult post(const std::string& path, const std::string& body = "") const {
        return server.send("POST", base() + path, body, token);
    }
    // Asks the server anew on each call, so the result reflects the links, declines and syncs made
    // so far.
    json::array candidates() const {
        return json::parse(server.get(base() + "/reconcile", token).body)
            .at("candidates")
            .as_array();
    }
    json::object docket() const { return json::parse(server.get(base(), token).body).as_object(); }
    // Replaces the whole feed: a row left out here is gone from the docket after the next sync.
    // The related source takes the case's index number with "-TP" added.
    void write_feed(const json::array& primary, const json::array& related) const {
        // The file is named after the index number, with a hyphen for each character that is not a
        // letter, digit or hyphen: "123456/2024" would become "123456-2024".
        std::string stem = index;
        for (auto& ch : stem) {
            // The cast matters because isalnum is undefined for negative char values.
            if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-') ch = '-';
        }
        json::object own{{"case_id", "main"},
                         {"case_number", index},
                         {"caption", "Own record"},
                         {"primary", true},
                         {"entries", primary}};
        json::object tp{{"case_id", "tp"},
                        {"case_number", index + "-TP"},
                        {"caption", "Third-party action"},
                        {"primary", false},
                        {"entries", related}};
        json::object feed{{"records", json::array{own, tp}}};
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before a resync reads it.
        std::ofstream(server.data_dir() / "docket-feed" / (stem + ".json"))
            << json::serialize(feed);
    }
    // Waits for "complete" alone, so a sync that ends any other way fails the test here.
    void resync() const {
        ASSERT_EQ(post("/refresh").status, 202);
        ASSERT_TRUE(eventually([&] { return docket().at("refresh").at("status") == "complete"; }));
    }
    // Gives 0 for a missing row, which the first test uses to show that a row has left the docket.
    std::int64_t entry_id(const std::string& name) const {
        const auto e = entry_named(docket(), name);
        return e ? e->at("id").as_int64() : 0;
    }
};

// Builds one feed row, with the same day as filing and entry date. Without a number the field is
// left out altogether, not set to null.
json::object row(const std::string& id, std::optional<int> number, const std::string& filed,
                 const std::string& name, const std::string& document_id = "") {
    json::object e{{"entry_id", id},
                   {"filed_date", filed},
                   {"entry_date", filed},
                   {"document_name", name},
                   {"kind", "document"}};
    if (number) e["docket_number"] = *number;
    // Without a document id the row gets one made from its own id, such as "none#n1", so rows with
    // different ids do not share one by accident.
    e["document_id"] = document_id.empty() ? "none#" + id : document_id;
    return e;
}

// Copies the listed fields of a candidate unchanged, nulls included. at() throws on a missing
// field or on a candidate that was not found and is still null.
std::string echo_of(const json::value& k) {
    json::object body;
    for (const char* f : {"document_id", "candidate_key", "docket_number", "source_case_number",
                          "docket_filed_date", "docket_title", "unicourt_document_id"})
        body[f] = k.at(f);
    return json::serialize(body);
}

}  // namespace

// The ids of n1, t1 and m1 are kept to the end, even after a row has changed or been replaced: the
// later steps need to send requests for a row as it used to be.
TEST(DocketReconcileHttp, EachTierIsFoundDeclinesLastAndStaleMatchesAreRefused) {
    ReconcileWorld w;
    ASSERT_GT(w.case_id, 0);
    // The documents the rows are built against: a NYSCEF paper (its number in the file name)
    // and a dated paper from elsewhere.
    const Doc* nyscef = nullptr;
    const Doc* dated = nullptr;
    int number = 0;
    for (const auto& d : w.docs) {
        const auto at = d.filename.find("NYSCEF Doc ");
        if (!nyscef && at != std::string::npos) {
            nyscef = &d;
            // 11 is the length of "NYSCEF Doc ", and stoi stops at the first character after the
            // digits, so "NYSCEF Doc 12 Exhibit.pdf" gives 12.
            number = std::stoi(d.filename.substr(at + 11));
        } else if (!dated && d.source != "NYSCEF" && !d.date.empty() &&
                   d.filename.find("Accident Report") != std::string::npos) {
            // A paper from another source is wanted here, so that its row can be tied to it by
            // title and date.
            dated = &d;
        }
    }
    ASSERT_TRUE(nyscef && dated) << "the demo case holds a NYSCEF paper and an accident report";

    // n1 carries the number read from the file name. t1 has no number at all, so it cannot match
    // by one.
    json::array primary{
        row("n1", number, "2001-01-01", "EXHIBIT A"),             // number only: doc_number
        row("t1", std::nullopt, dated->date, "ACCIDENT REPORT"),  // title and date
        row("x1", 900, "2001-02-02", "AFFIDAVIT OF SERVICE"),     // nothing on file
    };
    // Same name and filing date as n1, under another entry id and in the other source.
    json::array related{
        row("m1", 1, "2001-01-01", "EXHIBIT A"),  // twin of n1 in the related source
    };
    w.write_feed(primary, related);
    w.resync();

    // Maps each row's id to its tier and document. It asks the server on each call, so it can be
    // repeated after each change.
    auto tiers = [&] {
        std::map<std::int64_t, std::pair<std::string, std::int64_t>> out;
        for (const auto& k : w.candidates()) {
            out[k.at("docket_entry_id").as_int64()] = {std::string(k.at("tier").as_string()),
                                                       k.at("document_id").as_int64()};
        }
        return out;
    };
    const auto n1 = w.entry_id("EXHIBIT A");
    const auto t1 = w.entry_id("ACCIDENT REPORT");
    const auto x1 = w.entry_id("AFFIDAVIT OF SERVICE");
    auto found = tiers();
    // Indexing a missing row gives an empty tier and document 0, so an absent match fails the
    // comparison without ending the test.
    EXPECT_EQ(found[n1], std::make_pair(std::string("doc_number"), nyscef->id));
    EXPECT_EQ(found[t1], std::make_pair(std::string("title+date"), dated->id));
    EXPECT_FALSE(found.count(x1));

    // Linking the numbered row turns its related-source twin into a mirror match.
    json::value n1_candidate, t1_candidate;
    // Whole candidates are kept, because linking and declining have to send their fields back.
    for (const auto& k : w.candidates()) {
        if (k.at("docket_entry_id").as_int64() == n1) n1_candidate = k;
        if (k.at("docket_entry_id").as_int64() == t1) t1_candidate = k;
    }
    const auto linked = w.post("/" + std::to_string(n1) + "/link", echo_of(n1_candidate));
    ASSERT_EQ(linked.status, 200) << linked.body;
    EXPECT_EQ(json::parse(linked.body).at("docket_entry_id").as_int64(), n1);
    // Linking again answers the same.
    EXPECT_EQ(w.post("/" + std::to_string(n1) + "/link", echo_of(n1_candidate)).status, 200);
    found = tiers();
    // A linked row is no longer offered.
    EXPECT_FALSE(found.count(n1));
    std::int64_t m1 = 0;
    const auto mirrored = w.docket();
    for (const auto& e : mirrored.at("entries").as_array()) {
        // Found by its source and not by its name, which n1 has too. The feed holds a single
        // related row, so there is one hit.
        if (!e.at("source_is_primary").as_bool()) m1 = e.at("id").as_int64();
    }
    EXPECT_EQ(found[m1], std::make_pair(std::string("mirror"), nyscef->id));

    // A declined pair never comes back, not even after a sync.
    json::object decline = json::parse(echo_of(t1_candidate)).as_object();
    // A decline carries the same fields as a link, plus the reason.
    decline["reason"] = "incorrect_match";
    ASSERT_EQ(w.post("/" + std::to_string(t1) + "/decline", json::serialize(decline)).status, 200);
    EXPECT_FALSE(tiers().count(t1));
    w.resync();
    EXPECT_FALSE(tiers().count(t1));
    // Nor after the row left the docket and came back as a new row.
    json::array without{primary[0], primary[2]};
    w.write_feed(without, related);
    w.resync();
    // Confirms that the row really went, so that its return below creates a new one.
    EXPECT_EQ(w.entry_id("ACCIDENT REPORT"), 0);
    w.write_feed(primary, related);
    w.resync();
    const auto t1_back = w.entry_id("ACCIDENT REPORT");
    ASSERT_GT(t1_back, 0);
    // The new id shows that the earlier decline cannot be holding through the row's id alone.
    EXPECT_NE(t1_back, t1);
    EXPECT_FALSE(tiers().count(t1_back));

    // The mirror row changes under its candidate: the old one is refused as changed.
    json::value m1_candidate;
    for (const auto& k : w.candidates()) {
        if (k.at("docket_entry_id").as_int64() == m1) m1_candidate = k;
    }
    // Taken before the feed changes below, so that it describes the row as it was.
    ASSERT_TRUE(m1_candidate.is_object());
    // Name and number change but the entry id does not, so the request below still reaches the
    // same row.
    related[0].as_object()["document_name"] = "EXHIBIT A (CORRECTED)";
    related[0].as_object()["docket_number"] = 2;
    w.write_feed(primary, related);
    w.resync();
    const auto stale = w.post("/" + std::to_string(m1) + "/link", echo_of(m1_candidate));
    EXPECT_EQ(stale.status, 409) << stale.body;
    EXPECT_NE(json::parse(stale.body).at("detail").as_string().find("changed"), std::string::npos)
        << stale.body;

    // Unlinking reopens the numbered row's match; the decisions say who and when.
    ASSERT_EQ(w.post("/" + std::to_string(n1) + "/unlink").status, 200);
    // The same evidence counts again, now that neither the row nor its document is tied up by that
    // link.
    EXPECT_EQ(tiers()[n1].first, "doc_number");
    merid::server::store::Connection db(w.server.data_dir() / "merid.sqlite3");
    // Sorting by id gives the decisions in the order they were made. The IS NOT NULL column comes
    // back as 1 when a user is recorded.
    auto st = db.prepare(
        "SELECT decision, decided_by IS NOT NULL, decided_at FROM docket_decisions WHERE "
        "case_id = ? ORDER BY id");
    st.bind(1, w.case_id);
    std::vector<std::string> decisions;
    while (st.step()) {
        decisions.push_back(st.get_text(0));
        EXPECT_EQ(st.get_int(1), 1);
        EXPECT_FALSE(st.get_text(2).empty());
    }
    // Only the last three are compared, so earlier decisions on the case do not matter, but there
    // have to be at least three. A record of the refused link would sit between "declined" and
    // "unlinked" and break the match.
    const std::vector<std::string> tail(decisions.end() - 3, decisions.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"linked", "declined", "unlinked"}));

    // The provider re-keys the numbered row: a link sent for the old row links the row that
    // now carries the same candidate, and answers its id.
    json::value reopened;
    for (const auto& k : w.candidates()) {
        if (k.at("docket_entry_id").as_int64() == n1) reopened = k;
    }
    ASSERT_TRUE(reopened.is_object());
    // Only the entry id changes. The document id stays "none#n1", and number, name and date stay
    // too, so the saved candidate still describes the row.
    primary[0].as_object()["entry_id"] = "n1-rekeyed";
    w.write_feed(primary, related);
    w.resync();
    const auto twin = w.post("/" + std::to_string(n1) + "/link", echo_of(reopened));
    ASSERT_EQ(twin.status, 200) << twin.body;
    const auto answered = json::parse(twin.body).at("docket_entry_id").as_int64();
    EXPECT_NE(answered, n1);
    // m1 is now called "EXHIBIT A (CORRECTED)", which leaves the plain name to the re-keyed row.
    EXPECT_EQ(answered, w.entry_id("EXHIBIT A"));
    EXPECT_EQ(entry_named(w.docket(), "EXHIBIT A")->at("linked_document_id").as_int64(),
              nyscef->id);
}

// Acquiring links the downloaded document to its row. Once that link is undone, the source's
// document id is what leads back to it.
TEST(DocketReconcileHttp, AnAcquiredDocumentIsOfferedBackBySourceIdOnceUnlinked) {
    ReconcileWorld w;
    ASSERT_GT(w.case_id, 0);
    // Has to follow the same rule as write_feed, since the row's document id below starts with the
    // feed file's stem.
    std::string stem = w.index;
    for (auto& ch : stem) {
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-') ch = '-';
    }
    // The row's file: a PDF with text that the case does not hold.
    const auto feed_dir = w.server.data_dir() / "docket-feed";
    // Written in binary mode so that no byte is altered, and closed at the end of the statement,
    // before the acquire needs it.
    std::ofstream(feed_dir / "files" / "stipulation.pdf", std::ios::binary)
        << text_pdf({"STIPULATION OF ADJOURNMENT", "The parties agree to adjourn the conference."});
    auto entry = row("a1", 800, "2001-03-03", "STIPULATION OF ADJOURNMENT", stem + "#a1");
    // Names the PDF inside the feed's "files" directory.
    entry["file"] = "stipulation.pdf";
    w.write_feed(json::array{entry}, json::array{});
    w.resync();
    const auto id = w.entry_id("STIPULATION OF ADJOURNMENT");
    ASSERT_GT(id, 0);
    ASSERT_EQ(w.post("/" + std::to_string(id) + "/acquire").status, 202);
    std::int64_t document_id = 0;
    ASSERT_TRUE(eventually([&] {
        const auto e = entry_named(w.docket(), "STIPULATION OF ADJOURNMENT");
        // The linked document is read only in this state, because as_int64 throws if the field is
        // still null.
        if (e->at("acquisition_status") != "acquired") return false;
        document_id = e->at("linked_document_id").as_int64();
        return true;
    }));
    // The row is linked now, so it should not head the list. The test for an empty list comes
    // first, as at(0) throws on one.
    EXPECT_TRUE(w.candidates().empty() ||
                w.candidates().at(0).at("docket_entry_id").as_int64() != id);
    ASSERT_EQ(w.post("/" + std::to_string(id) + "/unlink").status, 200);
    const auto after = entry_named(w.docket(), "STIPULATION OF ADJOURNMENT");
    EXPECT_TRUE(after->at("can_acquire").as_bool());
    bool offered = false;
    for (const auto& k : w.candidates()) {
        if (k.at("docket_entry_id").as_int64() == id && k.at("tier") == "source_id") {
            // The right row and tier are not enough: the candidate has to lead to the very
            // document that was downloaded.
            offered = k.at("document_id").as_int64() == document_id;
        }
    }
    EXPECT_TRUE(offered);
}
