// The docket's pure rules: what a row's texts say about it, how its acquisition reads, the
// candidate digest, and the provider's wire answers.

#include <gtest/gtest.h>

#include "docket/entry.hpp"
#include "docket/reconcile.hpp"
#include "docket/wire.hpp"

using namespace merid::server::docket;

TEST(DocketRules, PriorityAndMotionSequenceComeFromTheTexts) {
    struct Row {
        std::string text;
        std::string priority;
        std::optional<std::int64_t> motion;
    };
    // Pairs of similar texts mark the boundaries. A preliminary conference order is high while a
    // conference merely held is standard, and a motion number alone does not raise priority, as
    // "Mot. Seq. No. 3" shows. The number is read as an integer, so "#002" gives 2, and the 3211
    // after "CPLR" is not taken for a motion sequence.
    const std::vector<Row> rows = {
        {"DECISION AND ORDER ON MOTION", "high", std::nullopt},
        {"PRELIMINARY CONFERENCE ORDER", "high", std::nullopt},
        {"NOTICE OF MOTION (MOTION #002) summary judgment", "high", 2},
        {"Affirmation in support, Mot. Seq. No. 3", "standard", 3},
        {"Motion Sequence 12 withdrawn", "standard", 12},
        {"NOTE OF ISSUE", "high", std::nullopt},
        {"VERIFIED BILL OF PARTICULARS", "high", std::nullopt},
        {"Transcript of EBT of plaintiff", "high", std::nullopt},
        {"Motion to dismiss pursuant to CPLR 3211", "high", std::nullopt},
        {"VERIFIED ANSWER", "standard", std::nullopt},
        {"Preliminary conference held", "standard", std::nullopt},
        {"AFFIDAVIT OF SERVICE", "standard", std::nullopt},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(priority_of_title(r.text), r.priority) << r.text;
        EXPECT_EQ(motion_sequence_in(r.text), r.motion) << r.text;
    }
}

TEST(DocketRules, TheNyscefNumberIsReadFromFileNamesAndStamps) {
    // The number counts only when it follows a NYSCEF marker, in any case and with "Doc", "DOC.
    // NO." or "Document #" between. Index numbers and dates nearby are passed over: the stamp
    // holds 04/11/2023 and 152341/2022 and still yields 42. "Doc 17.pdf" lacks the marker and
    // yields nothing.
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> rows = {
        {"152341-2022 NYSCEF Doc 17 - Verified Bill of Particulars.pdf", 17},
        {"FILED: KINGS COUNTY CLERK 04/11/2023 NYSCEF DOC. NO. 42 INDEX NO. 152341/2022", 42},
        {"nyscef doc no 7.pdf", 7},
        {"NYSCEF Document #9", 9},
        {"Ramirez Bill of Particulars.pdf", std::nullopt},
        {"Doc 17.pdf", std::nullopt},
    };
    for (const auto& [text, want] : rows) EXPECT_EQ(nyscef_number_in(text), want) << text;
}

// Three readings come from the same few fields, so each row fixes all of them together.
TEST(DocketRules, AnEntryReadsItsAcquisitionFromItsLinkAndLatestWorkflow) {
    struct Row {
        const char* label;
        std::optional<std::string> state;
        std::optional<std::int64_t> linked;
        std::optional<std::string> origin;
        std::string status;
        std::optional<std::string> queue;
        bool can;
    };
    // The link outweighs the workflow: a linked row is "linked" or "acquired" by its origin, and
    // an acquired workflow whose link is gone reads as available and may be asked for again.
    // Downloading and processing share the status "fetching", and the queue reading keeps them
    // apart. Failed and quota-blocked rows can be retried, while those still under way cannot,
    // which prevents a second request.
    const std::vector<Row> rows = {
        {"never asked", std::nullopt, std::nullopt, std::nullopt, "available", std::nullopt, true},
        {"queued", "queued", std::nullopt, std::nullopt, "queued", "queued", false},
        {"downloading", "downloading", std::nullopt, std::nullopt, "fetching", "downloading",
         false},
        {"processing", "processing", std::nullopt, std::nullopt, "fetching", "processing", false},
        {"failed", "failed", std::nullopt, std::nullopt, "failed", "failed", true},
        {"quota", "quota_blocked", std::nullopt, std::nullopt, "quota_blocked", std::nullopt, true},
        {"acquired", "acquired", 7, "acquired", "acquired", std::nullopt, false},
        {"matched", std::nullopt, 7, "matched", "linked", std::nullopt, false},
        {"acquired, since unlinked", "acquired", std::nullopt, std::nullopt, "available",
         std::nullopt, true},
    };
    for (const auto& r : rows) {
        DocketEntry e;
        e.entry_kind = "document";
        e.provider_document_id = "d-1";
        e.acquisition_state = r.state;
        e.linked_document_id = r.linked;
        e.link_origin = r.origin;
        EXPECT_EQ(e.acquisition_status(), r.status) << r.label;
        EXPECT_EQ(e.queue_status(), r.queue) << r.label;
        EXPECT_EQ(e.can_acquire(), r.can) << r.label;
    }
    // An event has no document behind it, so it is unavailable rather than merely not yet asked
    // for.
    DocketEntry event;
    event.entry_kind = "event";
    EXPECT_FALSE(event.can_acquire());
    EXPECT_EQ(event.acquisition_status(), "unavailable");
}

TEST(DocketRules, TheCandidateKeyChangesWithEveryFieldSentBack) {
    CandidateEcho base{5, std::nullopt, 17, "152341/2022", "2023-04-11", "VERIFIED ANSWER", "d-1"};
    const auto key = candidate_key(9, base);
    // The same input must give the same key on a second call, otherwise the inequality checks
    // below would prove nothing.
    EXPECT_EQ(candidate_key(9, base), key);
    // Six copies of the base, each altered in exactly one field, so a field left out of the digest
    // makes its own copy collide with the base key. The last one clears the document id, which
    // shows that an absent value counts as a difference too.
    std::vector<CandidateEcho> changed(6, base);
    changed[0].document_id = 6;
    changed[1].docket_number = 18;
    changed[2].source_case_number = "152341/2022-TP";
    changed[3].docket_filed_date = "2023-04-12";
    changed[4].docket_title = "AMENDED VERIFIED ANSWER";
    changed[5].unicourt_document_id = std::nullopt;
    for (const auto& c : changed) EXPECT_NE(candidate_key(9, c), key);
    // The first argument is part of the digest as well, so identical fields under 9 and 10 do not
    // share a key.
    EXPECT_NE(candidate_key(10, base), key);
}

TEST(DocketWire, AnswersAreReadAndMalformedOnesRefused) {
    // The adjacent raw strings join into one JSON text. The second entry leaves out the docket
    // number, date and document id, so reading it shows that those members are optional.
    const auto page = wire::read_entries(
        R"({"entries":[{"id":"e1","docket_number":3,"filed_date":"2023-01-02","name":"ANSWER",)"
        R"("type":"document","document_id":"d-3","requires_order":true},)"
        R"({"id":"e2","name":"Conference held","type":"event"}],"next_page":"2"})");
    ASSERT_EQ(page.entries.size(), 2u);
    EXPECT_EQ(page.entries[0].docket_number, 3);
    EXPECT_TRUE(page.entries[0].is_document);
    EXPECT_TRUE(page.entries[0].requires_order);
    EXPECT_EQ(page.entries[0].provider_document_id, "d-3");
    EXPECT_FALSE(page.entries[1].is_document);
    EXPECT_EQ(page.next_page, "2");
    // A null next_page becomes an empty optional, which is how the last page is told from one with
    // more to follow.
    EXPECT_FALSE(wire::read_entries(R"({"entries":[],"next_page":null})").next_page);
    // The primary case comes second in the answer and has no case_number, yet it must be returned
    // first.
    const auto cases = wire::read_cases(
        R"({"cases":[{"id":"r","case_number":"1/2","primary":false},{"id":"p","primary":true}]})");
    ASSERT_EQ(cases.size(), 2u);
    EXPECT_EQ(cases[0].provider_case_id, "p") << "the case's own record first";
    // An HTML page in place of JSON is reported as ProviderError, so callers handle one error type
    // instead of a parser's own.
    EXPECT_THROW(wire::read_entries("<html>"), ProviderError);
    // Values are percent-encoded before they join the query. Left as it is, the "&" in the court's
    // name would end that parameter early; the slash becomes %2F and a space %20, not a plus sign.
    EXPECT_EQ(wire::cases_path("152341/2022", std::string("Kings & Co")),
              "/cases?index_number=152341%2F2022&court=Kings%20%26%20Co");
    // The provider's word "complete" maps to the Ready stage.
    EXPECT_EQ(wire::read_order_state(R"({"status":"complete","document_id":"d"})").stage,
              OrderState::Stage::Ready);
}
