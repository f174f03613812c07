/*
 * Tests what is derived from an answer's citations: proposals to correct a case record, and the
 * receipt stating what the answer rested on. The proposal test runs against a temporary SQLite
 * database whose four cases record their judge and county differently, and the reading of county
 * names is also tested by itself on plain text. The receipt test needs no database and combines
 * hand-built scopes, passages and answers. Each test is mainly a table of rows, with the row's
 * label or text printed on failure.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "chat/proposals.hpp"
#include "chat/receipt.hpp"
#include "store/migrate.hpp"

using namespace merid::server;
namespace fs = std::filesystem;

namespace {

// The fixed file name reappears in the rationale expected further down, so the two must change
// together.
chat::Citation quoting(std::int64_t document_id, const std::string& quote) {
    chat::Citation c;
    c.document_id = document_id;
    c.filename = "Decision.pdf";
    c.quote = quote;
    return c;
}

TEST(CorrectionProposals, OnlyACitedValueThatContradictsTheRecordIsProposedOncePerField) {
    // The process id keeps test processes running side by side apart. A file left by an earlier
    // process with the same id is removed, because its rows would clash with the ids inserted
    // below.
    const auto file =
        fs::temp_directory_path() / ("merid-proposals-" + std::to_string(::getpid()) + ".sqlite3");
    fs::remove(file);
    {
        store::Connection c(file);
        store::migrate(c);
        // Case 1 records both values, case 2 neither, and case 3 only a county, one of two words.
        // Case 4 holds the values of case 1 with other capitals, a double space and an added
        // "county", so a plain string comparison would see contradictions where there are none.
        c.exec(
            "INSERT INTO cases (id, case_caption, assigned_judge, county, created_at, updated_at) "
            "VALUES (1, 'Recorded', 'Hon. Ann B. Carter', 'Kings', 't', 't'), "
            "(2, 'Unrecorded', NULL, NULL, 't', 't'), "
            "(3, 'Manhattan', NULL, 'New York', 't', 't'), "
            "(4, 'Spelled', 'HON. ANN B.  CARTER', 'kings county', 't', 't')");
        // The title after the comma is not part of the name: the proposal expected from this quote
        // is "Hon. Maria T. Lopez".
        const auto judge = quoting(7, "Before Hon. Maria T. Lopez, J.S.C.");
        // "NEW YORK" comes first but belongs to the state. The county has to be read from the
        // words after "COUNTY OF".
        const auto county = quoting(8, "SUPREME COURT OF THE STATE OF NEW YORK COUNTY OF QUEENS");
        const auto same = quoting(9, "Hon. Ann B. Carter presiding, COUNTY OF KINGS");
        struct Case {
            const char* what;
            std::int64_t case_id;
            std::vector<chat::Citation> citations;
            std::vector<std::pair<std::string, std::string>> want;  // field, corrected value
        };
        // Proposals are compared by position, so the judge must come before the county. In "first
        // citation wins", document 8 says Queens and document 10 says Bronx; one proposal is
        // expected for the field, with Queens. A record without a value is not contradicted, and
        // an unknown case id gives an empty list, not an error.
        const std::vector<Case> cases = {
            {"both contradicted",
             1,
             {judge, county},
             {{"assigned_judge", "Hon. Maria T. Lopez"}, {"county", "Queens"}}},
            {"agreeing values", 1, {same}, {}},
            {"first citation wins",
             1,
             {county, quoting(10, "COUNTY OF BRONX")},
             {{"county", "Queens"}}},
            {"nothing recorded to contradict", 2, {judge, county}, {}},
            {"a two-word county that agrees",
             3,
             {quoting(11, "STATE OF NEW YORK, COUNTY OF NEW YORK, ss.:")},
             {}},
            {"a county named with a period",
             1,
             {quoting(12, "SUPREME COURT OF THE STATE OF NEW YORK COUNTY OF ST. LAWRENCE")},
             {{"county", "St. Lawrence"}}},
            {"a place that is no county", 1, {quoting(13, "COUNTY OF GOTHAM")}, {}},
            {"unknown case", 99, {judge}, {}},
            {"spellings of the recorded values agree", 4, {same}, {}},
            {"a county written after its name",
             1,
             {quoting(15, "Supreme Court, Queens County")},
             {{"county", "Queens"}}},
            {"a lower-case heading",
             3,
             {quoting(16, "county of richmond")},
             {{"county", "Richmond"}}},
        };
        for (const auto& k : cases) {
            const auto got = chat::correction_proposals(c, k.case_id, k.citations);
            // Stops here on a different count, since the loop below indexes both lists.
            ASSERT_EQ(got.size(), k.want.size()) << k.what;
            for (std::size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].field, k.want[i].first) << k.what;
                EXPECT_EQ(got[i].corrected_value, k.want[i].second) << k.what;
                EXPECT_FALSE(got[i].proposal_id.empty());
            }
        }
        // One proposal checked in full: it carries the recorded value beside the new one, and the
        // id and exact quote of the document that supports the change.
        const auto p = chat::correction_proposals(c, 1, {judge}).at(0);
        EXPECT_EQ(p.current_value, "Hon. Ann B. Carter");
        EXPECT_EQ(p.source_document_id, 7);
        EXPECT_EQ(p.source_quote, judge.quote);
        EXPECT_EQ(p.rationale,
                  "The cited Decision.pdf gives Hon. Maria T. Lopez, but the case record says "
                  "Hon. Ann B. Carter.");
    }
    // The inner block has ended, so the connection is destroyed before its file is removed.
    fs::remove(file);
}

// The county may follow "COUNTY OF" or stand before "County", and comes back in its usual
// capitals. Only a known and complete name counts: "COUNTY OF NEW" stops short of "New York" and
// "COUNTY OF GOTHAM" names no county, so both give nothing.
TEST(CorrectionProposals, CountyNamedInText) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"COUNTY OF NEW YORK", "New York"},
        {"STATE OF NEW YORK, COUNTY OF NEW YORK, ss.:", "New York"},
        {"SUPREME COURT OF THE STATE OF NEW YORK COUNTY OF KINGS\nINDEX NO.", "Kings"},
        {"Kings County", "Kings"},
        {"Supreme Court of the State of New York, New York County", "New York"},
        {"county of richmond", "Richmond"},
        {"COUNTY OF ST. LAWRENCE", "St. Lawrence"},
        {"COUNTY OF NEW", std::nullopt},
        {"COUNTY OF GOTHAM", std::nullopt},
        {"the county clerk", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(chat::county_in_text(text), want) << text;
}

// Sets only the two ids, which link a document to its case; the other fields keep their defaults.
chat::Candidate passage(std::int64_t document_id, std::int64_t case_id) {
    chat::Candidate p;
    p.document_id = document_id;
    p.case_id = case_id;
    return p;
}

TEST(Receipt, StatesTheHitStateAndTheCasesThatContributed) {
    // The two answers differ in their citations: one cites document 11, the other nothing.
    chat::Composed cited;
    cited.markdown = "An answer.";
    cited.citations = {quoting(11, "x")};
    cited.cited_document_ids = {11};
    chat::Composed uncited;
    uncited.markdown = "No answer.";

    // The first scope is tied to case 3, while the second sets no case id, so its cases have to be
    // worked out from the documents.
    chat::ResolvedScope within;
    within.response_scope = "within_case";
    within.case_id = 3;
    within.effective = {11, 12};
    chat::ResolvedScope portfolio;
    portfolio.response_scope = "cross_portfolio";
    portfolio.effective = {11, 21};

    // Document 11 belongs to case 3 and document 21 to case 5. Across the portfolio an answer
    // citing only 11 yields {3}: case 5 was found but contributed nothing.
    const std::vector<chat::Candidate> found = {passage(11, 3), passage(21, 5)};
    struct Case {
        const char* what;
        // Pointers let the rows share the objects above, which must outlive the table.
        const chat::ResolvedScope* scope;
        std::vector<chat::Candidate> passages;
        const chat::Composed* composed;
        std::string hit_state;
        std::vector<std::int64_t> contributing;
    };
    // Within a case, that case is listed even when nothing is cited. With no passages at all the
    // state is "no_usable_sources", which is kept apart from "uncited", where passages were found
    // but not used.
    const std::vector<Case> cases = {
        {"a case answer names its case", &within, found, &cited, "cited", {3}},
        {"even uncited", &within, found, &uncited, "uncited", {3}},
        {"across the portfolio: the cited documents' cases",
         &portfolio,
         found,
         &cited,
         "cited",
         {3}},
        {"nothing cited, nothing contributed", &portfolio, found, &uncited, "uncited", {}},
        {"no passages", &portfolio, {}, &uncited, "no_usable_sources", {}},
    };
    for (const auto& k : cases) {
        const auto r = chat::make_receipt(*k.scope, k.passages, *k.composed);
        EXPECT_EQ(r.source_hit_state, k.hit_state) << k.what;
        EXPECT_EQ(r.contributing_case_ids, k.contributing) << k.what;
        // The receipt lists the documents in the order in which the scope iterates them.
        EXPECT_EQ(r.effective_document_ids,
                  std::vector<std::int64_t>(k.scope->effective.begin(), k.scope->effective.end()))
            << k.what;
        // A SHA-256 digest has 32 bytes, so 64 characters in hexadecimal.
        EXPECT_EQ(r.answer_sha256.size(), 64u);
    }
}

}  // namespace
