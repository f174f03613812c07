/*
 * Runs documents through the extraction pipeline against a SQLite database and a file store in a
 * temporary directory, then checks what the tables hold. A test files bytes with add, which writes
 * the store and the documents row but queues nothing; it then calls process_document itself, or
 * queues a job and lets a JobRunner drain the queue, or claims the job by hand. The runner works
 * through services_, while the checks read through conn_, a separate connection to the same
 * database file. Each test starts from a fresh directory and a single case.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/services.hpp"
#include "documents/content.hpp"
#include "documents/files.hpp"
#include "documents/store.hpp"
#include "pipeline/extract/docx.hpp"
#include "pipeline/extract/spawn.hpp"
#include "pipeline/jobs.hpp"
#include "pipeline/jobs_store.hpp"
#include "pipeline/process.hpp"
#include "store/migrate.hpp"
#include "unit/extract_fixtures.hpp"
#include "util/crypto.hpp"

using namespace merid::server;
namespace fs = std::filesystem;
using merid::test::collapsed;

namespace {

// The tests share case number 1, which SetUp inserts with a fixed id; add and the calls to
// queue_processing name it as a literal.
class ExtractPipelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        util::crypto_init();
        // The process id in the name keeps test processes that run at once from sharing a
        // database.
        dir_ = fs::temp_directory_path() / ("merid-extract-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        services_.db = std::make_unique<store::Pool>(dir_ / "t.sqlite3", 3);
        services_.documents = std::make_unique<documents::FileStore>(dir_ / "documents");
        conn_ = std::make_unique<store::Connection>(dir_ / "t.sqlite3");
        // Creates the tables in the file the pool opens too. It has to come before the case row
        // below and before a test calls the pipeline.
        store::migrate(*conn_);
        conn_->exec(
            "INSERT INTO cases (id, case_caption, created_at, updated_at) "
            "VALUES (1, 'One', 't', 't')");
    }
    // The test's connection and the pool are closed before the directory goes, so the database
    // file is not deleted while they hold it open.
    void TearDown() override {
        conn_.reset();
        services_.db.reset();
        fs::remove_all(dir_);
    }
    // The bytes go into the store first, because the row refers to them by the hash that put
    // returns. The type is recorded as given and need not match the bytes; without a date the
    // column is left for processing to fill.
    std::int64_t add(const std::string& name, const std::string& bytes,
                     const std::string& type = "application/pdf",
                     std::optional<std::string> date = std::nullopt) {
        documents::NewDocument d;
        d.case_id = 1;
        d.filename = name;
        d.original_filename = name;
        d.content_type = type;
        d.sha256 = services_.documents->put(bytes);
        d.size = static_cast<std::int64_t>(bytes.size());
        d.document_date = std::move(date);
        return documents::insert_document(*conn_, d);
    }
    // A missing row and a null column both come back as "<null>", so either one shows up as
    // readable text in a failed comparison.
    std::string text_of(const std::string& sql, std::int64_t id) {
        auto st = conn_->prepare(sql);
        st.bind(1, id);
        if (!st.step() || st.is_null(0)) return "<null>";
        return st.get_text(0);
    }
    // Reads the first row without asking whether there is one, so the query has to yield a row:
    // count(*) and coalesce(max(id), 0) do so even when nothing matches.
    std::int64_t int_of(const std::string& sql, std::int64_t id) {
        auto st = conn_->prepare(sql);
        st.bind(1, id);
        st.step();
        return st.get_int(0);
    }

    fs::path dir_;
    app::Services services_;
    std::unique_ptr<store::Connection> conn_;
};

// The PDF holds only a picture of rendered text, so the words found afterwards must come from OCR.
// Two copies are filed to compare a document that has no date with one that has.
TEST_F(ExtractPipelineTest, AScanIsReadByOcrAndServedAsItsSearchableRendition) {
    const auto page = merid::test::render_first_page(
        merid::test::text_pdf({"Notice of claim served on", "the general contractor."}));
    const auto scan = merid::test::image_pdf(merid::test::png_bytes(page.get()), 432, 216);
    const auto id = add("2024-03-05 Notice scan.pdf", scan);
    // The blank added at the end gives this copy a hash of its own. Its name also starts with
    // 2024-03-05, which must not replace the date set here.
    const auto dated =
        add("2024-03-05 Notice copy.pdf", scan + " ", "application/pdf", std::string("2023-12-01"));

    for (const auto doc : {id, dated}) {
        const auto r = pipeline::process_document(*conn_, *services_.documents, doc);
        ASSERT_TRUE(r) << r.error().detail;
        EXPECT_EQ(r->outcome, "indexed");
        EXPECT_GT(r->passages, 0);
    }
    const auto text = documents::document_text(*conn_, id).value_or("");
    EXPECT_NE(collapsed(text).find("Notice of claim served on the general contractor."),
              std::string::npos)
        << text;
    EXPECT_GT(std::stod(text_of("SELECT ocr_confidence FROM documents WHERE id = ?", id)), 0.7);
    EXPECT_EQ(text_of("SELECT operational_state FROM documents WHERE id = ?", id), "complete");
    // No date was given on filing and the page shows none, so this one comes from the file name.
    EXPECT_EQ(text_of("SELECT document_date FROM documents WHERE id = ?", id), "2024-03-05");
    EXPECT_EQ(text_of("SELECT document_date FROM documents WHERE id = ?", dated), "2023-12-01")
        << "a date already set stays";

    const auto ref = documents::find_document(*conn_, id);
    // The row and its rendition hash are both dereferenced below.
    ASSERT_TRUE(ref && ref->rendition_sha256);
    const auto served = documents::served_file(*ref);
    EXPECT_EQ(served.content_type, "application/pdf");
    EXPECT_EQ(served.filename, "2024-03-05 Notice scan.pdf");
    // The request carries no headers, so the whole file is expected and its body can be compared
    // with the stored rendition byte for byte.
    const auto res = documents::content_response(*services_.documents, *ref, http::Request{});
    EXPECT_EQ(res.status, 200);
    EXPECT_EQ(res.body, services_.documents->read(*ref->rendition_sha256).value_or(""));
    EXPECT_NE(res.body, scan) << "the rendition, not the upload, is what the viewer opens";
}

// Each of the three files must leave the same traces: a failed job with one attempt, the reason in
// the job's error and in the document's extraction_summary, and a document that asks for
// attention.
TEST_F(ExtractPipelineTest, FilesThatCannotBeReadFailOnceWithTheirReason) {
    const auto plain = dir_ / "plain.pdf";
    const auto locked = dir_ / "locked.pdf";
    {
        // The enclosing braces close the stream, and so write the file out, before qpdf reads it.
        std::ofstream out(plain, std::ios::binary);
        out << merid::test::text_pdf({"Confidential settlement memo"});
    }
    // The first password is needed to open the file, the second is the owner's, and 256 is the key
    // length. qpdf is named by its full path because run_program does no PATH lookup.
    const auto qpdf = pipeline::extract::run_program(
        {"/usr/bin/qpdf", "--encrypt", "open-sesame", "owner-pass", "256", "--", plain, locked});
    ASSERT_EQ(qpdf.exit_code, 0) << qpdf.err;
    std::ifstream in(locked, std::ios::binary);
    const std::string encrypted{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};

    // A Word package whose document part inflates past the limit.
    std::string huge = R"(<w:document xmlns:w="x"><w:body><w:p><w:r><w:t>)";
    // A long run of one letter deflates to very little, so the package stays small although its
    // XML inflates to over 1024 bytes more than the limit.
    huge.append(pipeline::extract::kDocxXmlLimit + 1024, 'a');
    huge += "</w:t></w:r></w:p></w:body></w:document>";
    const auto bomb = merid::test::zip_of({{"word/document.xml", huge}});
    // The inflated text is given back once the package is built, before the pipeline starts.
    huge.clear();
    huge.shrink_to_fit();

    struct Case {
        const char* name;
        std::int64_t id;
        const char* reason;
    };
    // The reasons are fragments looked for inside the stored messages, not the full wording.
    const Case cases[] = {
        {"encrypted PDF", add("Memo.pdf", encrypted), "password-protected"},
        {"zip bomb", add("Bomb.docx", bomb, "application/msword"), "zip bomb"},
        {"damaged PDF", add("Torn.pdf", "%PDF-1.7\n1 0 obj garbage"), "damaged"},
    };
    for (const auto& c : cases) pipeline::queue_processing(*conn_, 1, c.id, "{}");
    pipeline::JobRunner runner(services_, {1, 120});
    // Three jobs run for three files; a retry would show in the attempts checked below.
    EXPECT_EQ(runner.drain(), 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text_of("SELECT state FROM jobs WHERE document_id = ?", c.id), "failed");
        EXPECT_EQ(int_of("SELECT attempts FROM jobs WHERE document_id = ?", c.id), 1)
            << "no retry of a file that cannot be read";
        EXPECT_NE(text_of("SELECT error FROM jobs WHERE document_id = ?", c.id).find(c.reason),
                  std::string::npos);
        EXPECT_EQ(text_of("SELECT operational_state FROM documents WHERE id = ?", c.id),
                  "attention_required");
        EXPECT_NE(
            text_of("SELECT extraction_summary FROM documents WHERE id = ?", c.id).find(c.reason),
            std::string::npos);
    }
}

// Processing the message files its attachment as a document of the same case, linked through
// attached_to, and queues a job for it. One drain therefore handles both, although the test queues
// only the message.
TEST_F(ExtractPipelineTest, AnEmailsAttachmentIsFiledAsACaseDocumentAndProcessed) {
    merid::test::MsgFixture m;
    m.from_name = "Dana Reyes";
    m.from_address = "dana.reyes@example.com";
    m.to = "Claims Desk";
    m.subject = "Tender of defense";
    m.body = "The tender letter is attached. Please acknowledge receipt.";
    m.attachment_name = "Tender Letter.pdf";
    m.attachment_bytes =
        merid::test::text_pdf({"We tender the defense of this action", "to your carrier."});
    const auto mail = add("Tender.msg", merid::test::msg_of(m), "application/vnd.ms-outlook");
    pipeline::queue_processing(*conn_, 1, mail, "{}");
    // Queueing alone already moves the document to active, before a worker has touched it.
    EXPECT_EQ(text_of("SELECT operational_state FROM documents WHERE id = ?", mail), "active");

    pipeline::JobRunner runner(services_, {1, 120});
    EXPECT_EQ(runner.drain(), 2) << "the e-mail, then its attachment";
    EXPECT_NE(
        documents::document_text(*conn_, mail).value_or("").find("Subject: Tender of defense"),
        std::string::npos);
    // Without an attachment this is 0, which the next check turns into a clear failure.
    const auto attachment =
        int_of("SELECT coalesce(max(id), 0) FROM documents WHERE attached_to = ?", mail);
    ASSERT_GT(attachment, 0);
    EXPECT_EQ(text_of("SELECT filename || ' ' || content_type || ' ' || case_id FROM documents "
                      "WHERE id = ?",
                      attachment),
              "Tender Letter.pdf application/pdf 1");
    EXPECT_EQ(text_of("SELECT state FROM jobs WHERE document_id = ?", attachment), "complete");
    EXPECT_NE(documents::document_text(*conn_, attachment).value_or("").find("tender the defense"),
              std::string::npos);

    // Processes the same message again, this time directly and not through a job. The count of
    // rows below confirms that the first attachment is still the only one.
    const auto again = pipeline::process_document(*conn_, *services_.documents, mail);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->attachments_filed, 0) << "an attachment on file is not filed twice";
    EXPECT_EQ(int_of("SELECT count(*) FROM documents WHERE attached_to = ?", mail), 1);
}

// The files here are readable but hold no words. Such a run counts as a success with the outcome
// "skipped"; the kind of file and its content decide the reason, and no chunks are stored.
TEST_F(ExtractPipelineTest, NothingToReadIsSkippedOrSetAsideByKind) {
    pipeline::extract::PixPtr blank(pixCreate(900, 600, 8));
    // In an 8-bit grey image 255 is white.
    pixSetAllArbitrary(blank.get(), 255);
    const auto white = merid::test::png_bytes(blank.get());
    // A picture without writing: grey bands and a dark block, like a photograph of a site.
    pipeline::extract::PixPtr photo(pixCreate(900, 600, 8));
    // The grey level rises by one every 3 columns and every 5 rows and wraps at 256: the corner at
    // 0, 0 is 0, and at 899, 599 it is 299 + 119 = 418, which wraps to 162.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 900; ++x)
            pixSetPixel(photo.get(), x, y, static_cast<l_uint32>((x / 3 + y / 5) % 256));
    // Clears a rectangle 250 wide and 180 high, its corner at 300, 200, to 0, which is black.
    pixRasterop(photo.get(), 300, 200, 250, 180, PIX_CLR, nullptr, 0, 0);
    const auto site = merid::test::png_bytes(photo.get());
    struct Case {
        const char* name;
        std::int64_t id;
        const char* outcome;
        const char* reason;
        const char* state;
        const char* type = nullptr;  // the type filed, when the outcome decides it
    };
    // The Word file is filed with add's default type, application/pdf, and must still end as a
    // document without text, not as a damaged PDF.
    const Case cases[] = {
        {"blank image", add("white.png", white, "image/png"), "skipped", "blank",
         "accepted_terminal"},
        {"photograph", add("IMG_2041.png", site, "image/png"), "skipped", "photograph",
         "accepted_terminal", "photograph"},
        {"empty Word file",
         add("empty.docx",
             merid::test::zip_of(
                 {{"word/document.xml",
                   R"(<w:document xmlns:w="x"><w:body><w:p/></w:body></w:document>)"}})),
         "skipped", "no_text_found", "accepted_terminal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = pipeline::process_document(*conn_, *services_.documents, c.id);
        ASSERT_TRUE(r) << r.error().detail;
        EXPECT_EQ(r->outcome, c.outcome);
        EXPECT_EQ(text_of("SELECT skip_reason FROM documents WHERE id = ?", c.id), c.reason);
        EXPECT_EQ(text_of("SELECT operational_state FROM documents WHERE id = ?", c.id), c.state);
        EXPECT_EQ(int_of("SELECT count(*) FROM chunks WHERE document_id = ?", c.id), 0);
        if (c.type) {
            EXPECT_EQ(text_of("SELECT document_type FROM documents WHERE id = ?", c.id), c.type);
        }
    }
}

// A lease belongs to the worker that claimed the job. The order matters: b's renewal is refused
// while a still holds the job, a then renews, and only after that does b try to claim.
TEST_F(ExtractPipelineTest, ARenewedLeaseKeepsAJobFromASecondWorker) {
    const auto id = add("Note.txt", "a short note", "text/plain");
    pipeline::queue_processing(*conn_, 1, id, "{}");
    // A negative length puts the end of the lease in the past from the start, so the last check
    // rests on the renewal and not on time left over from this claim.
    const auto a = pipeline::claim_processing(*conn_, "a", -1);  // as if about to run out
    ASSERT_TRUE(a);
    EXPECT_FALSE(pipeline::renew_lease(*conn_, a->id, "b", 60)) << "only the holder renews";
    EXPECT_TRUE(pipeline::renew_lease(*conn_, a->id, "a", 60));
    EXPECT_FALSE(pipeline::claim_processing(*conn_, "b", 60)) << "the renewed lease holds";
}

}  // namespace
