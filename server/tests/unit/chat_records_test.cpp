/*
 * Checks two things: the exact JSON that citations and receipts turn into, and how conversation
 * turns are kept in a SQLite store. The JSON tests fill plain structs in memory and compare them
 * with whole parsed documents, so a member that goes missing, is added or is renamed fails them.
 * The store tests run on a freshly migrated database that the fixture seeds with users, a case and
 * a document. One sample citation serves both halves: its JSON is checked by itself, then stored
 * as a turn's citations and read back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <filesystem>

#include "chat/citation.hpp"
#include "chat/conversation.hpp"
#include "chat/receipt.hpp"
#include "chat/store.hpp"
#include "store/migrate.hpp"
#include "util/crypto.hpp"

using namespace merid::server;
namespace fs = std::filesystem;
namespace json = boost::json;

namespace {

// The values agree with each other: the locator's range 120 to 128 is 8 characters, the length of
// "He fell.", and its page 4 is also the citation's page. Change one and the others, plus the
// expected JSON below, must follow.
chat::Citation sample_citation() {
    chat::Citation c;
    c.document_id = 12;
    c.chunk_index = 3;
    c.page = 4;
    c.chunk_id = 77;
    c.filename = "EBT.pdf";
    c.document_type = "ebt_plaintiff";
    c.quote = "He fell.";
    c.snippet = "Q. What happened? A. He fell.";
    c.locator = {4, 120, 128};
    c.rerank_score = 0.712;
    c.retrieval_confidence = 0.8;
    c.run = {"local", "merid-extractive-1", "local_extractive", 250};
    c.assertion = "He fell.";
    return c;
}

TEST(ChatRecords, ACitationCarriesItsPlaceAndItsTrace) {
    auto c = sample_citation();
    // The locator holds a single page, so 4 is expected as both page_start and page_end. The
    // result is spliced into the expected document twice, because the same place appears at the
    // top level and again inside the trace.
    const auto loc = json::parse(
        R"({"page_start":4,"page_end":4,"char_start":120,"char_end":128,
            "confidence":{"page_numbers":"exact","char_offsets":"exact"}})");
    // Several members are derived. The cite text "Doc #12 ch.3 p.4" is put together from
    // document_id, chunk_index and page, while chunk_id 77 shows up only as row_id. Both scores
    // appear twice, under different names inside the trace. Object comparison in Boost.JSON
    // ignores member order, so only names and values matter.
    const auto expected = json::parse(R"({
        "document_id":12,"chunk_index":3,"page":4,"filename":"EBT.pdf",
        "document_type":"ebt_plaintiff","document_date":null,"quote":"He fell.",
        "snippet":"Q. What happened? A. He fell.","source_locator":)" +
                                      json::serialize(loc) + R"(,
        "rerank_score":0.712,"retrieval_confidence":0.8,
        "evidence_trace":{"trace_status":"chunk_explicit",
            "confidence":{"rerank_score":0.712,"retrieval":0.8},
            "extraction_refs":[{"table":"chunks","row_id":77,"cite":"Doc #12 ch.3 p.4"}],
            "model_run":{"provider":"local","model":"merid-extractive-1",
                         "route":"local_extractive","context_tokens":250},
            "assertion_text":"He fell.","source":{"source_location":)" +
                                      json::serialize(loc) + R"(}}})");
    EXPECT_EQ(json::value_from(c), expected);
    // The date was left unset until now and had to appear as an explicit null; once set it must
    // come out as the plain string.
    c.document_date = "2022-05-02";
    EXPECT_EQ(json::value_from(c).at("document_date"), "2022-05-02");
}

TEST(ChatRecords, AReceiptListsWhatTheAnswerDrewOnWithNullForNoCase) {
    chat::Receipt r;
    r.response_scope = "cross_portfolio";
    r.source_hit_state = "cited";
    r.contributing_case_ids = {3};
    r.effective_document_ids = {12, 13};
    r.cited_document_ids = {12};
    // The third number is the page the answer claimed, and it is written as claimed_page rather
    // than page.
    r.locators = {{12, 3, 4}};
    r.answer_sha256 = "abc";
    // Only three of the disclosure's parts are given. The omitted list must still be written, as
    // an empty array, so readers can rely on the member being there.
    r.disclosure = {1, 2, {14}};
    const auto expected = json::parse(R"({
        "schema":"chat_provenance.v1","record_type":"modeled",
        "response_scope":"cross_portfolio","source_hit_state":"cited","case_id":null,
        "contributing_case_ids":[3],"effective_document_ids":[12,13],"cited_document_ids":[12],
        "locators":[{"document_id":12,"chunk_index":3,"claimed_page":4}],"answer_sha256":"abc",
        "scope_disclosure":{"rejected_count":1,"non_operative_count":2,
            "empty_text_document_ids":[14],"budget_omitted_document_ids":[]}})");
    EXPECT_EQ(json::value_from(r), expected);
    // With no case the member is null, not absent; with one it is a number.
    r.case_id = 3;
    EXPECT_EQ(json::value_from(r).at("case_id"), 3);
}

class ConversationStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        util::crypto_init();
        file_ = fs::temp_directory_path() /
                ("merid-conversations-" + std::to_string(::getpid()) + ".sqlite3");
        // Process ids get reused, so a file left by an earlier run that crashed could carry the
        // same name. Removing it makes the migration start from nothing.
        fs::remove(file_);
        conn_ = std::make_unique<store::Connection>(file_);
        store::migrate(*conn_);
        // Parents are inserted before the rows that refer to them. Both users are attorneys of
        // firm 1, which has the grant on the case, so firm membership cannot explain a difference
        // in what they may read. Document 12 is the one sample_citation() names.
        conn_->exec(R"SQL(
            INSERT INTO firms (id, name, created_at) VALUES (1, 'A', 't');
            INSERT INTO users (id, email, role, org_id, created_at) VALUES
              (1, 'a@x.example', 'attorney', 1, 't'), (2, 'b@x.example', 'attorney', 1, 't');
            INSERT INTO cases (id, case_caption, created_at, updated_at) VALUES (1, 'One', 't', 't');
            INSERT INTO firm_case_grants VALUES (1, 1);
            INSERT INTO blobs VALUES ('b', 10, 'b', 't');
            INSERT INTO documents (id, case_id, filename, original_filename, content_type, sha256,
                                   size, created_at)
              VALUES (12, 1, 'a.pdf', 'a.pdf', 'application/pdf', 'b', 10, 't');
        )SQL");
    }
    static http::Principal user(std::int64_t id) {
        http::Principal p;
        p.user_id = id;
        p.role = "attorney";
        p.org_id = 1;
        return p;
    }
    void TearDown() override {
        // The connection goes before its file, so SQLite is not left holding a deleted database.
        conn_.reset();
        fs::remove(file_);
    }
    fs::path file_;
    std::unique_ptr<store::Connection> conn_;
};

TEST_F(ConversationStoreTest, TurnsReadBackInOrderToTheirOwnerOnly) {
    chat::StoredTurn t;
    t.user_id = 1;
    t.scope = "cross_portfolio";
    t.question = "Who fell?";
    t.answer = "He fell. [Doc #12 ch.3 p.4]";
    t.model = "merid-extractive-1";
    t.route = "local_extractive";
    // Citations are handed to the store already serialized, as a JSON array even when there is
    // just one.
    t.citations_json = json::serialize(json::value_from(std::vector{sample_citation()}));
    t.receipt_json = R"({"schema":"chat_provenance.v1"})";
    const auto [conversation, first_answer] = chat::store_turn(*conn_, t);
    // The first call had no conversation id and got a new one back. Passing that id in makes the
    // second call append to the same conversation, which is why only the answer id may differ.
    t.conversation_id = conversation;
    t.question = "And when?";
    const auto [same, second_answer] = chat::store_turn(*conn_, t);
    EXPECT_EQ(same, conversation);
    EXPECT_NE(second_answer, first_answer);

    // Another user's conversation and an unknown id both give an empty result, so a caller cannot
    // tell from it whether the id exists.
    EXPECT_FALSE(chat::load_conversation(*conn_, user(2), conversation)) << "not the owner";
    EXPECT_FALSE(chat::load_conversation(*conn_, user(1), "no-such-id"));
    const auto found = chat::load_conversation(*conn_, user(1), conversation);
    ASSERT_TRUE(found);
    const auto read = json::value_from(*found);
    EXPECT_EQ(read.at("conversation_id"), conversation.c_str());
    const auto& messages = read.at("messages").as_array();
    // Each stored turn reads back as two messages, the question and then its answer, so two turns
    // give four: questions at 0 and 2, answers at 1 and 3.
    ASSERT_EQ(messages.size(), 4u);
    const auto question = json::parse(R"({"role":"user","content":"Who fell?","model":null,
                                          "citations":[],"receipt":null})");
    // The question's id is made when the turn is stored and is not returned by store_turn, so it
    // is dropped from a copy before the whole object is compared. What remains shows that a
    // question carries no model, citations or receipt.
    auto first = messages[0].as_object();
    first.erase("id");
    EXPECT_EQ(json::value(first), question);
    EXPECT_EQ(messages[1].at("id"), first_answer.c_str());
    EXPECT_EQ(messages[1].at("model"), "merid-extractive-1");
    EXPECT_EQ(messages[1].at("citations"), json::parse(t.citations_json));
    EXPECT_EQ(messages[1].at("receipt").at("schema"), "chat_provenance.v1");
    EXPECT_EQ(messages[2].at("content"), "And when?");
    EXPECT_EQ(messages[3].at("id"), second_answer.c_str());
}

}  // namespace
