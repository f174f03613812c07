/*
 * Follows text from the pages of a document to a cited answer: assembling pages, cutting passages,
 * classifying documents, turning a question into search terms, ranking passages and quoting them.
 * Two kinds of offset run side by side: byte offsets index the UTF-8 string and char offsets count
 * UTF-16 units, as a browser does. Several tests check that both select the same text. Only the
 * scope test opens a database; the others work on strings in memory.
 */
#include <gtest/gtest.h>

#include "chat/compose.hpp"
#include "chat/retrieve.hpp"
#include "pipeline/classify.hpp"
#include "pipeline/text_layout.hpp"
#include "store/database.hpp"
#include "store/migrate.hpp"

#include <unistd.h>

#include <filesystem>
#include <set>
#include "support/utf16.hpp"

using namespace merid::server;
using merid::test::utf16;

namespace {

// Decodes UTF-8 to UTF-16 the way a browser holds strings.

TEST(TextLayout, CountsUtf16UnitsLikeABrowser) {
    // The emoji lies outside the basic plane and takes two UTF-16 units, so "x😀y" counts 4 though
    // it has three characters and six bytes. The dash and the section sign take one unit each but
    // several bytes.
    const std::vector<std::pair<std::string, std::int64_t>> table = {
        {"", 0}, {"abc", 3}, {"§ 240(1)", 8}, {"a — b", 5}, {"“quote”", 7}, {"x😀y", 4}};
    for (const auto& [text, units] : table) {
        EXPECT_EQ(pipeline::utf16_units(text), units) << text;
        // The test's own decoder must agree too, because later tests rely on it to check offsets.
        EXPECT_EQ(static_cast<std::int64_t>(utf16(text).size()), units) << text;
    }
}

TEST(TextLayout, DropsRunningHeadsAndKeepsPassagesOnTheirPageWithExactOffsets) {
    std::vector<pipeline::PageText> pages;
    for (int p = 1; p <= 3; ++p) {
        std::string body;
        for (int s = 0; s < 30; ++s) {
            // Each dash is three bytes in UTF-8 but one UTF-16 unit. Byte and char offsets drift
            // apart along the page, so mixing them up would show.
            body += "Sentence " + std::to_string(s) + " on page " + std::to_string(p) +
                    " says the ladder — unsecured — kicked out at its base.\n";
            if (s % 5 == 0) body += "A. Yes.\n";  // repeats on every page, but is testimony
        }
        // Both heading lines recur on every page, but the second changes its page number, so
        // comparing whole lines for equality would miss it.
        pages.push_back({p, "Smith v. Jones Index No. 1234/2021\nDeposition — Page " +
                                std::to_string(p) + " of 3\n" + body});
    }
    const auto doc = pipeline::assemble(pages);
    EXPECT_EQ(doc.text.find("Index No."), std::string::npos);
    EXPECT_EQ(doc.text.find("Page 2 of 3"), std::string::npos);
    // Repetition alone must not remove a line: this answer occurs six times on each page and has
    // to stay.
    EXPECT_NE(doc.text.find("A. Yes."), std::string::npos);
    ASSERT_EQ(doc.pages.size(), 3u);

    const auto passages = pipeline::cut_passages(doc, 700, 1200);
    ASSERT_GT(passages.size(), 3u);
    const auto whole = utf16(doc.text);
    for (const auto& p : passages) {
        // The byte range must give back the passage exactly, with no trimming or joining after the
        // cut.
        EXPECT_EQ(doc.text.substr(p.byte_start, p.byte_end - p.byte_start), p.text);
        // The upper limit of 1200 is measured here in bytes, not characters.
        EXPECT_LE(p.text.size(), 1200u);
        // Page numbers start at 1 and the vector at 0.
        const auto& page = doc.pages.at(static_cast<std::size_t>(p.page - 1));
        // A passage stays within one page, so a citation can name a single page for it.
        EXPECT_GE(p.byte_start, page.byte_start);
        EXPECT_LE(p.byte_end, page.byte_end);
        // The UTF-16 offsets select the same text in the browser's view of the document.
        EXPECT_EQ(whole.substr(static_cast<std::size_t>(p.char_start),
                               static_cast<std::size_t>(p.char_end - p.char_start)),
                  utf16(p.text));
    }
}

TEST(Retrieval, QueryTermsAndTheFullTextQueryCannotCarrySyntax) {
    // Terms come out in lower case and without punctuation; common words such as "what", "did" and
    // "about" are dropped.
    EXPECT_EQ(chat::query_terms("What did the SUPERINTENDENT say about the ladder?"),
              (std::vector<std::string>{"superintendent", "say", "ladder"}));
    // Quotes and operators in a question stay inside quoted terms.
    const auto q = chat::fts_query(chat::query_terms(R"(ladder" OR NEAR(x) * -harness)"));
    EXPECT_EQ(q, R"("ladder" OR "near" OR "harness")");
    // The original term stays in front and related words follow it, so a caller can tell the
    // question's own words by their position.
    const auto expanded = chat::expand_terms({"accident"});
    EXPECT_EQ(expanded.front(), "accident");
    EXPECT_NE(std::find(expanded.begin(), expanded.end(), "fell"), expanded.end());
}

TEST(Classification, RulesNameTaxonomyTypesWithConfidence) {
    struct Case {
        const char* filename;
        const char* text;
        const char* type;
    };
    // Several rows mention the key phrase of another type in their text, and the file name or
    // heading has to outweigh it. scan001.pdf has a name that says nothing, so its text decides
    // alone.
    const std::vector<Case> table = {
        {"2023-04-11 Verified Bill of Particulars - Ramirez.pdf", "VERIFIED BILL OF PARTICULARS",
         "bill_of_particulars"},
        {"scan001.pdf", "DECISION AND ORDER\nORDERED that the motion is granted",
         "decision_and_order"},
        // An order that directs a bill of particulars is the order, as acquired from the docket.
        {"581334-2019 NYSCEF Doc 10 - PRELIMINARY CONFERENCE ORDER.pdf",
         "PRELIMINARY CONFERENCE ORDER\nUpon the preliminary conference held this day, it is "
         "ORDERED that the plaintiff serve a verified bill of particulars within thirty days",
         "preliminary_conference_order"},
        {"2019-08-01 Verified Bill of Particulars - Wozniak.pdf",
         "VERIFIED BILL OF PARTICULARS\nserved pursuant to the preliminary conference order",
         "bill_of_particulars"},
        {"letter.pdf", "Re: Reservation of Rights\nWe write to reserve",
         "reservation_of_rights_letter"},
        {"notes.pdf", "Grocery list: eggs, milk", "unclassified"},
        // A phrase broken across lines of the page still counts.
        {"EBT Transcript of R. Baptiste.pdf",
         "EXAMINATION BEFORE TRIAL of RAFAEL BAPTISTE, the Plaintiff\nherein, taken by the "
         "Defendants",
         "ebt_plaintiff"},
        {"EBT Transcript of D. Zielinski.pdf",
         "EXAMINATION BEFORE TRIAL of DELROY ZIELINSKI, a witness produced\nby Defendant "
         "Lighthouse",
         "ebt_defendant"},
        // A tender letter discussing the subcontract is still a tender letter.
        {"Tender Letter to Northgate.pdf",
         "We write to tender the defense and indemnification of our clients under the subcontract "
         "agreement, whose subcontract requires the subcontractor to indemnify and hold harmless",
         "tender_letter"},
    };
    for (const auto& c : table) {
        const auto g = pipeline::classify_document(c.filename, c.text);
        EXPECT_EQ(g.document_type, c.type) << c.filename;
        EXPECT_EQ(g.method, "rule");
        // The confidence bounds hold only for a recognised type; an unclassified result is not
        // checked against them. Even a strong match stays at or below 0.95.
        if (g.document_type != "unclassified") {
            EXPECT_GT(g.confidence, 0.35);
            EXPECT_LE(g.confidence, 0.95);
        }
    }
}

TEST(Compose, QuotesAreExactTextAtTheirOffsetsAndEveryPointCitesItsSource) {
    chat::Candidate k;
    k.chunk_id = 9;
    k.document_id = 12;
    k.case_id = 3;
    k.chunk_index = 2;
    k.page = 4;
    // A start other than zero makes offsets that are relative to the passage, not the document,
    // fail the checks below.
    k.char_start = 100;
    k.text =
        "Q. Where were you?\nA. On the ladder — the top step.\nThe ladder kicked out at its base "
        "and he fell ten feet to the floor.";
    // The end must be counted in UTF-16 units; the byte length would be two too large because of
    // the dash.
    k.char_end = k.char_start + pipeline::utf16_units(k.text);
    k.score = 3;
    chat::ComposeInput in;
    in.question = "How did the fall happen?";
    // The passage says "fell" and not "fall", so the question's terms are expanded before they are
    // passed in.
    in.terms = chat::expand_terms(chat::query_terms(in.question));
    in.passages = {k};
    // Details of a document are looked up by its id, so the key must equal the candidate's
    // document_id.
    in.documents[12] = {"EBT.pdf", "ebt_plaintiff", "2022-05-02", "Smith v. Jones"};
    const auto out = chat::compose_answer(in);
    ASSERT_EQ(out.citations.size(), 1u);
    // The citation is checked in its JSON form, so the key names are tested along with the values.
    const auto record = boost::json::value_from(out.citations[0]);
    const auto& c = record.as_object();
    const std::string quote(c.at("quote").as_string());
    EXPECT_EQ(quote, "The ladder kicked out at its base and he fell ten feet to the floor.");
    const auto& loc = c.at("source_locator").as_object();
    // The text before the quote is 52 UTF-16 units but 54 bytes long, as the dash takes three
    // bytes. The quote must therefore start at 100 + 52 = 152.
    const auto offset = pipeline::utf16_units(k.text.substr(0, k.text.find(quote)));
    EXPECT_EQ(loc.at("char_start").as_int64(), k.char_start + offset);
    EXPECT_EQ(loc.at("char_end").as_int64() - loc.at("char_start").as_int64(),
              pipeline::utf16_units(quote));
    // The marker is built from the candidate's document_id 12, chunk_index 2 and page 4.
    EXPECT_NE(out.markdown.find("[Doc #12 ch.2 p.4]"), std::string::npos);
    EXPECT_EQ(out.cited_document_ids, (std::vector<std::int64_t>{12}));

    chat::ComposeInput none = in;
    // With nothing retrieved the answer must say so and cite nothing, even though the document
    // details are still supplied.
    none.passages.clear();
    const auto empty = chat::compose_answer(none);
    EXPECT_TRUE(empty.citations.empty());
    EXPECT_NE(empty.markdown.find("could not find"), std::string::npos);
}

}  // namespace

namespace {

// Every plan (all documents, a small scope, a large scope) must return the best passages of
// exactly the documents in scope: the same as ranking everything and keeping the scope's.
std::set<std::int64_t> chunk_ids(const std::vector<chat::Candidate>& found) {
    // A set drops repeated ids, so a result with more entries than this set holds some passage
    // twice.
    std::set<std::int64_t> out;
    for (const auto& k : found) out.insert(k.chunk_id);
    return out;
}

}  // namespace

TEST(Retrieval, EveryScopePlanKeepsExactlyTheScopesBestPassages) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("merid-retrieve-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        // The inner block ends the connection and its statements before the directory is removed.
        store::Connection c(dir / "t.sqlite3");
        store::migrate(c);
        // The passages point to documents and a case that have no rows here, which foreign key
        // checks would refuse.
        c.exec("PRAGMA foreign_keys = OFF");
        auto chunk = c.prepare(
            "INSERT INTO chunks (id, document_id, case_id, chunk_index, page, char_start, "
            "char_end, text) "
            "VALUES (?, ?, 1, ?, 1, 0, 10, ?)");
        // The search index is filled by hand, and its rowid must equal the passage's id so that a
        // hit leads back to its row in chunks.
        auto index = c.prepare("INSERT INTO chunk_index (rowid, text) VALUES (?, ?)");
        for (int i = 1; i <= 1200; ++i) {
            // "scaffold" appears 1-4 times in every third passage, with filler of varying length.
            std::string text = "the site log of day " + std::to_string(i);
            if (i % 3 == 0) {
                // Passage 3 gets 1 + 3 = 4 repeats and passage 12 gets 1 + 0 = 1. Together with
                // the filler this spreads the rank values.
                for (int r = 0; r < 1 + i % 4; ++r) text += " scaffold";
            }
            for (int f = 0; f < i % 7; ++f) text += " concrete pour";
            const int doc = (i - 1) / 2 + 1;  // 600 documents of 2 passages
            chunk.bind_all(i, doc, (i - 1) % 2, text).run();
            // A statement that has been run must be reset before SQLite accepts new bindings for
            // the next passage.
            chunk.reset();
            index.bind_all(i, text).run();
            index.reset();
        }
        std::set<std::int64_t> all, small, large;
        for (int d = 1; d <= 600; ++d) {
            all.insert(d);
            if (d % 7 == 0) small.insert(d);  // 85 documents: the per-passage plan
            if (d % 2 == 1) large.insert(d);  // 300 documents: the read-in-rank-order plan
        }
        chat::RetrieveOptions o;
        o.fetch = 30;
        o.keep = 30;
        // Each document has only two passages, so a limit of five per document cannot remove one
        // and blur the comparison.
        o.per_document = 5;
        const std::vector<std::string> terms = {"scaffold"};
        chat::RetrieveOptions everything = o;
        // This reference run is as wide as the table, so its fetch and keep limits cut nothing
        // off.
        everything.fetch = 1200;
        everything.keep = 1200;
        everything.all_documents = true;
        const auto ranked = chat::retrieve(c, terms, all, everything);
        // Every third of the 1200 passages holds the word: 1200 / 3 = 400.
        ASSERT_EQ(ranked.size(), 400u);
        for (const auto* scope : {&small, &large}) {
            // The expected set: the scope's passages among the overall ranking, best `fetch` by
            // BM25.
            std::vector<chat::Candidate> in_scope;
            for (const auto& k : ranked) {
                if (scope->count(k.document_id)) in_scope.push_back(k);
            }
            // A lower BM25 value is a better match in SQLite, hence the ascending sort. It is
            // sorted again here so as not to rely on the order retrieve returns.
            std::stable_sort(in_scope.begin(), in_scope.end(),
                             [](const auto& a, const auto& b) { return a.bm25 < b.bm25; });
            // The rank value of the 30th best passage in scope; at() throws if the scope has fewer
            // matches than that.
            const double cutoff = in_scope.at(o.fetch - 1).bm25;
            const auto got = chat::retrieve(c, terms, *scope, o);
            ASSERT_EQ(got.size(), o.keep) << scope->size();
            for (const auto& k : got) {
                EXPECT_TRUE(scope->count(k.document_id))
                    << "passage of a document outside the scope";
                // Compared by value and not by id, because passages with equal rank at the cut may
                // be chosen either way. The small margin absorbs floating-point differences.
                EXPECT_LE(k.bm25, cutoff + 1e-9) << "not among the scope's best by rank";
            }
            // Thirty distinct passages, all in scope and none ranked below the cut, are a best set
            // for that scope.
            EXPECT_EQ(chunk_ids(got).size(), got.size());
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(Compose, SentencesRunThroughAbbreviationsAndTheQuestionsOwnWordsLead) {
    const std::string text =
        "At approximately 1:50 p.m. on September 15, 2021, Mr. Villanueva of Crescent Inc. slipped "
        "on oil. The foreman, J. Osei, had left the site before the shift ended that afternoon. "
        "Type of incident Slip, trip or fall";
    // The result is a byte range, start and end. The periods in "p.m.", "Mr." and "Inc." must not
    // end the sentence, or the quote would begin or stop in the middle.
    const auto [s, e] = chat::best_sentence(text, {"slipped"});
    EXPECT_EQ(text.substr(s, e - s),
              "At approximately 1:50 p.m. on September 15, 2021, Mr. Villanueva of Crescent Inc. "
              "slipped on oil.");
    const auto [s2, e2] = chat::best_sentence(text, {"foreman"});
    EXPECT_EQ(text.substr(s2, e2 - s2),
              "The foreman, J. Osei, had left the site before the shift ended that afternoon.");
    // "left" is the question's word; "fall" and "trip" were only added for it.
    const auto [s3, e3] = chat::best_sentence(text, {"left", "fall", "trip"}, std::string::npos, 1);
    EXPECT_EQ(text.substr(s3, e3 - s3),
              "The foreman, J. Osei, had left the site before the shift ended that afternoon.");
}
