/*
 * Exercises document handling at three levels: files kept on disk under their content hash,
 * document records in SQLite with the rules on who may see them, and corrections of a document's
 * type. The file store test works on a directory of its own and needs no database. The others
 * share a fixture with two firms and two cases, and add records through one helper that writes no
 * file bytes, since they look only at rows.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <filesystem>

#include "documents/files.hpp"
#include "documents/retype.hpp"
#include "documents/store.hpp"
#include "documents/visible.hpp"
#include "store/migrate.hpp"
#include "util/crypto.hpp"

using namespace merid::server;
namespace fs = std::filesystem;
namespace json = boost::json;

namespace {

// The process id keeps runs at the same time apart; tests within one process must pass different
// names.
fs::path temp_path(const std::string& name) {
    return fs::temp_directory_path() / ("merid-" + name + "-" + std::to_string(::getpid()));
}

TEST(DocumentFileStore, KeepsOneCopyPerContentAndReadsWhatWasStored) {
    util::crypto_init();
    const auto root = temp_path("files");
    fs::remove_all(root);
    {
        // The inner block ends the file store's life before its directory is removed.
        const documents::FileStore files(root);
        const std::string bytes = "%PDF-1.7 the bytes of a small document";
        const auto sha = files.put(bytes);
        EXPECT_EQ(sha, util::sha256_hex(bytes));
        // A second put of equal bytes must succeed and return the same hash, so callers need not
        // check for an existing copy first.
        EXPECT_EQ(files.put(bytes), sha);
        // Files sit in a subdirectory named by the first two characters of the hash, with the full
        // hash as the file name.
        EXPECT_EQ(files.path_of(sha), root / sha.substr(0, 2) / sha);
        std::size_t stored = 0;
        // Each regular file adds one and directories add nothing, so a duplicate copy or a
        // leftover temporary would push the total above 1.
        for (const auto& e : fs::recursive_directory_iterator(root)) stored += e.is_regular_file();
        EXPECT_EQ(stored, 1u) << "identical bytes are stored once, with no temporary left over";

        EXPECT_EQ(files.read(sha), bytes);
        EXPECT_EQ(files.size_of(sha), static_cast<std::int64_t>(bytes.size()));
        // The arguments are offset and length: "%PDF-1.7 " takes up positions 0 to 8, so three
        // bytes from 9 are "the".
        EXPECT_EQ(files.read_span(sha, 9, 3), "the");
        // The text is 38 bytes long. Offset 30 lies inside it but 30 + 100 runs past the end, and
        // such a span must throw instead of coming back shortened.
        EXPECT_THROW(files.read_span(sha, 30, 100), std::runtime_error);
        std::string streamed;
        // The content may arrive in several pieces, so they are joined in order before comparing.
        // The callback returns true each time to keep the stream going.
        files.stream(sha, [&](std::string_view piece) {
            streamed += piece;
            return true;
        });
        EXPECT_EQ(streamed, bytes);

        // A well-formed hash that was never stored. Reading it or asking its size gives an empty
        // optional, not an exception, unlike a bad span.
        const std::string missing(64, 'a');
        EXPECT_EQ(files.read(missing), std::nullopt);
        EXPECT_EQ(files.size_of(missing), std::nullopt);
    }
    fs::remove_all(root);
}

// Two firms with a case each; the admin (1) sees both, the attorney of firm A (2) only case 1.
class DocumentStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = temp_path("documents.sqlite3");
        fs::remove(file_);
        conn_ = std::make_unique<store::Connection>(file_);
        store::migrate(*conn_);
        // Each firm is granted only its own case. The admin belongs to no firm, so what it sees
        // must come from its role.
        conn_->exec(R"SQL(
            INSERT INTO firms (id, name, created_at) VALUES (1, 'A', 't'), (2, 'B', 't');
            INSERT INTO users (id, email, role, org_id, created_at) VALUES
              (1, 'admin@x.example', 'admin', NULL, 't'),
              (2, 'a1@a.example', 'attorney', 1, 't');
            INSERT INTO cases (id, case_caption, created_at, updated_at) VALUES
              (1, 'One', 't', 't'), (2, 'Two', 't', 't');
            INSERT INTO firm_case_grants VALUES (1, 1), (2, 2);
        )SQL");
    }
    void TearDown() override {
        conn_.reset();
        fs::remove(file_);
    }
    // Every record gets the same made-up hash and size; tests tell them apart by the returned id,
    // the case and the date.
    std::int64_t add(std::int64_t case_id, const std::string& name,
                     std::optional<std::string> date = std::nullopt) {
        documents::NewDocument d;
        d.case_id = case_id;
        d.filename = name;
        d.original_filename = name;
        d.sha256 = std::string(64, 'b');
        d.size = 10;
        d.document_date = std::move(date);
        return documents::insert_document(*conn_, d);
    }
    fs::path file_;
    std::unique_ptr<store::Connection> conn_;
};

TEST_F(DocumentStoreTest, RecordsKeepEveryMemberWithNullForWhatIsUnknown) {
    const auto bare = add(1, "Bare.pdf");
    const auto dated = add(1, "Dated.pdf", "2099-01-02");
    // Writes the columns directly to get a value that is not valid JSON, which shows that one
    // damaged column does not stop the record from being read.
    conn_
        ->prepare(
            "UPDATE documents SET classification_alternatives = 'not json', "
            "classification_confidence = 0.5, text_extracted = 1 WHERE id = ?")
        .bind_all(dated)
        .run();
    // A document of another case, there so that the count of two below also proves the listing is
    // limited to case 1.
    add(2, "Other case.pdf");

    const auto records = documents::case_documents(*conn_, 1);
    ASSERT_EQ(records.size(), 2u);
    // The dated record was added second yet comes first, ahead of the one with no date, so
    // records[1] below is the bare one.
    EXPECT_EQ(records[0].id, dated) << "the latest document date comes first";
    // The creation time differs on each run, so it is checked for being a string and then removed
    // before the exact comparison.
    auto first = json::value_from(records[1]).as_object();
    ASSERT_TRUE(first.at("created_at").is_string());
    first.erase("created_at");
    // The id is written under two names, id and document_id. Unknown values must appear as null
    // and the missing alternatives as an empty array.
    const auto expected = json::parse(R"({
        "id": )" + std::to_string(bare) +
                                      R"(, "document_id": )" + std::to_string(bare) + R"(,
        "case_id": 1, "filename": "Bare.pdf", "original_filename": "Bare.pdf",
        "source": "Manual_Upload", "content_type": "application/pdf", "size": 10,
        "page_count": null, "skip_reason": null, "document_date": null,
        "document_date_source": null, "document_type": null, "ai_doc_class": null,
        "confirmed_document_type": null, "classification_confidence": null,
        "classification_method": null, "classification_alternatives": [],
        "text_extracted": false, "has_chunks": false, "has_intelligence": false,
        "operational_state": "pending_runnable", "ocr_confidence": null,
        "extraction_summary": null, "needs_review": false, "review_decision": null,
        "superseded_by": null, "is_dismissed": false, "is_junk": false})");
    EXPECT_EQ(json::value(first), expected);

    const auto second = json::value_from(records[0]);
    EXPECT_EQ(second.at("document_date"), "2099-01-02");
    EXPECT_EQ(second.at("classification_alternatives"), json::array())
        << "unreadable alternatives read as none";
    EXPECT_EQ(second.at("classification_confidence"), 0.5);
    EXPECT_EQ(second.at("text_extracted"), true);
}

TEST_F(DocumentStoreTest, OnlyCallersWhoSeeTheCaseSeeItsDocuments) {
    const auto own = add(1, "Own.pdf");
    const auto other = add(2, "Other.pdf");
    const http::Principal admin{1, "admin", std::nullopt, "admin@x.example"};
    const http::Principal attorney{2, "attorney", 1, "a1@a.example"};
    struct Case {
        const http::Principal* who;
        std::int64_t id;
        bool visible;
    };
    // 999999 is an id that no document has. The attorney must get the same answer for it as for
    // the other firm's document, so the reply does not reveal that the latter exists.
    const Case cases[] = {
        {&admin, own, true},       {&admin, other, true},      {&attorney, own, true},
        {&attorney, other, false}, {&attorney, 999999, false}, {&admin, 999999, false},
    };
    for (const auto& c : cases) {
        const auto r = documents::visible_document(*conn_, *c.who, c.id);
        EXPECT_EQ(r.ok(), c.visible) << c.who->email << " document " << c.id;
        // A result holds either a document or an error, so each side is read only in its own
        // branch.
        if (r) {
            EXPECT_EQ(r->id, c.id);
        } else {
            EXPECT_EQ(r.error().code, Errc::NotFound);
            EXPECT_EQ(r.error().detail, "Document not found");
        }
    }
}

TEST_F(DocumentStoreTest, ATypeCorrectionQueuesOneReprocessingWhileOneIsWaiting) {
    const auto id = add(1, "Letter.pdf");
    // Gives the first correction something to delete and an earlier type to report.
    conn_->prepare("UPDATE documents SET has_intelligence = 1, ai_doc_class = ? WHERE id = ?")
        .bind_all("tender_letter", id)
        .run();
    // This copy is taken once and passed to both corrections. The second still has to report
    // "subcontract" as the previous type, so that value must come from the database and not from
    // the copy, which predates the first change.
    const auto d = *documents::find_document(*conn_, id);

    const auto first = documents::correct_type(*conn_, d, "subcontract", 2);
    EXPECT_EQ(first.previous_type, "tender_letter");
    EXPECT_TRUE(first.intelligence_deleted);
    const auto second = documents::correct_type(*conn_, d, "insurance_policy", 2);
    EXPECT_EQ(second.previous_type, "subcontract");
    // The first correction already removed the intelligence, so nothing is left for the second to
    // delete.
    EXPECT_FALSE(second.intelligence_deleted);

    auto jobs = conn_->prepare("SELECT count(*) FROM jobs WHERE document_id = ?");
    jobs.bind(1, id);
    jobs.step();
    EXPECT_EQ(jobs.get_int(0), 1) << "the waiting run covers the second correction";
    // Resetting ends the finished read; SQLite can otherwise keep a stepped statement's read open.
    jobs.reset();
    // Jobs are merged but the history is not: two corrections leave one waiting job and two
    // events. The document id is bound as text for ref_id.
    auto events = conn_->prepare(
        "SELECT count(*) FROM case_events WHERE event_type = 'document_reclassified' AND "
        "ref_id = ?");
    events.bind(1, std::to_string(id));
    events.step();
    EXPECT_EQ(events.get_int(0), 2);
    // The latest correction wins over both the earlier one and the type first stored in
    // ai_doc_class.
    EXPECT_EQ(documents::effective_type(*conn_, id), "insurance_policy");
}

}  // namespace
