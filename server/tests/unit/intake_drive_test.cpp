// The Google Drive source against a loopback Drive: paged listings, subfolders and shortcuts,
// Docs-native exports, one token refresh on a refused token, Retry-After honoured, a download
// longer than declared cut off at the limit, and no credential in any log line or error text.

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "pipeline/intake/google_drive.hpp"
#include "support/fake_drive.hpp"
#include "support/server_process.hpp"

using namespace merid::server;
using namespace merid::server::pipeline::intake;
using merid::test::FakeDrive;
namespace fs = std::filesystem;

namespace {

constexpr const char* kAccount = "intake@merid-demo.iam.gserviceaccount.com";
// The one refresh token the fake server is told to accept; it also joins the strings that must
// stay out of the logs.
constexpr const char* kRefreshToken = "1//refresh-secret-0123456789";

// The private half signs the service account's assertion, and the public half goes to the fake
// server to verify it.
struct Keys {
    std::string private_pem, public_pem;
};

Keys rsa_keys() {
    auto [priv, pub] = FakeDrive::rsa_key_pair();
    return {priv, pub};
}

// Captures every log line written while it lives.
struct LogCapture {
    // Holds the latest 1000 messages; beyond that, older ones are overwritten and a search would
    // miss them.
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink =
        std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(1000);
    // Member initialisers run before the constructor body, so this keeps the old logger before it
    // is replaced.
    std::shared_ptr<spdlog::logger> previous = spdlog::default_logger();
    LogCapture() {
        auto logger = std::make_shared<spdlog::logger>("capture", sink);
        // Trace level lets messages of every severity through, so a credential in a debug line is
        // caught too.
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    // Without this, tests that run later in the process would go on logging into the captured
    // buffer.
    ~LogCapture() { spdlog::set_default_logger(previous); }
    std::string text() const {
        std::string out;
        for (const auto& l : sink->last_formatted()) out += l;
        return out;
    }
};

// GoogleTest builds a new fixture for each test, so the fake server's counts of tokens and
// assertions start afresh and can be compared exactly.
class DriveSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = merid::test::make_temp_dir("merid-drive");
        keys = rsa_keys();
        drive.expect_assertion_key(keys.public_pem);
        drive.expect_refresh_token(kRefreshToken);
        // F1 ─ a.pdf, Sub/ ─ b.pdf, a Google Doc, a shortcut to a file elsewhere, a shortcut
        // to folder F2 ─ c.pdf, and a file that declares 10 bytes but sends 5,000.
        drive.add({"F1", "Intake", "application/vnd.google-apps.folder", "", "", {}, "", "", 0});
        // The fields are id, name, MIME type, parent id, content, declared size, the shortcut
        // target's id and type, and the number of bytes to send when there is no literal content.
        drive.add({"A", "a.pdf", "application/pdf", "F1", "%PDF-a", 6, "", "", 0});
        drive.add({"SUB", "Sub", "application/vnd.google-apps.folder", "F1", "", {}, "", "", 0});
        drive.add({"B", "b.pdf", "application/pdf", "SUB", "%PDF-b", 6, "", "", 0});
        drive.add({"DOC",
                   "Site memo",
                   "application/vnd.google-apps.document",
                   "F1",
                   "%PDF-exported",
                   {},
                   "",
                   "",
                   0});
        // The target sits under a parent outside F1, so it can be reached only through this
        // shortcut. It is listed under its own name, d.pdf, at the place of the shortcut.
        drive.add({"S1",
                   "shortcut to d",
                   "application/vnd.google-apps.shortcut",
                   "F1",
                   "",
                   {},
                   "D",
                   "application/pdf",
                   0});
        drive.add({"D", "d.pdf", "application/pdf", "ELSEWHERE", "%PDF-d", 6, "", "", 0});
        // For a folder the shortcut's name counts: c.pdf is expected under "Linked", not under
        // "Other", the name of the folder itself.
        drive.add({"S2",
                   "Linked",
                   "application/vnd.google-apps.shortcut",
                   "F1",
                   "",
                   {},
                   "F2",
                   "application/vnd.google-apps.folder",
                   0});
        drive.add({"F2", "Other", "application/vnd.google-apps.folder", "", "", {}, "", "", 0});
        drive.add({"C", "c.pdf", "application/pdf", "F2", "%PDF-c", 6, "", "", 0});
        drive.add({"BIG", "big.pdf", "application/pdf", "F1", "", 10, "", "", 5000});
    }
    void TearDown() override { fs::remove_all(dir); }

    // Both addresses point at the loopback server. The retry cap of 2 seconds leaves room for the
    // 1-second Retry-After that the tests ask for.
    app::DriveSettings settings() const {
        app::DriveSettings s;
        s.api_base = drive.base();
        s.token_url = drive.token_url();
        s.max_retry_after_seconds = 2;
        return s;
    }
    GoogleDriveSource service_account() const {
        DriveCredentials c;
        c.kind = DriveCredentials::Kind::ServiceAccount;
        c.account = kAccount;
        c.private_key_pem = keys.private_pem;
        return {settings(), c};
    }
    // The refresh token is a parameter so that a test can also pass one the server does not know.
    GoogleDriveSource oauth(const std::string& refresh) const {
        DriveCredentials c;
        c.kind = DriveCredentials::Kind::OAuthClient;
        c.account = "the connected Google account";
        c.client_id = "client-1";
        c.client_secret = "client-secret-xyz";
        c.refresh_token = refresh;
        return {settings(), c};
    }
    // Downloads into a file in the fixture's directory and reads it back after finish(), while the
    // IncomingFile is still in scope. The result has two layers: an error fails the test, while a
    // successful false means the download was cut short. Only a successful true sets `whole`.
    // EXPECT is used because ASSERT cannot appear in a function that returns a value.
    std::string fetched(GoogleDriveSource& s, const SourceFile& f, std::int64_t limit,
                        bool& whole) {
        pipeline::IncomingFile out(dir);
        auto r = s.fetch("F1", f, out, limit);
        EXPECT_TRUE(r) << (r ? "" : r.error().detail);
        whole = r && *r;
        out.finish();
        std::ifstream in(out.path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir;
    Keys keys;
    FakeDrive drive;
};

// Returns a pointer into the vector, valid only while that vector lives unchanged, or null when no
// file has the name.
const SourceFile* named(const std::vector<SourceFile>& files, const std::string& name) {
    for (const auto& f : files) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

TEST_F(DriveSourceTest, ListsEveryPageSubfolderAndShortcutWithASignedAssertion) {
    auto source = service_account();
    const auto files = source.list("F1");
    ASSERT_TRUE(files) << files.error().detail;
    std::map<std::string, std::string> where;
    for (const auto& f : *files) where[f.name] = f.folder_path;
    // The paths are relative to F1, so its direct children have an empty one. The exported
    // document gains a .pdf suffix that its name in Drive lacks.
    const std::map<std::string, std::string> want = {{"a.pdf", ""},         {"b.pdf", "Sub"},
                                                     {"Site memo.pdf", ""}, {"d.pdf", ""},
                                                     {"c.pdf", "Linked"},   {"big.pdf", ""}};
    EXPECT_EQ(where, want);
    const auto* memo = named(*files, "Site memo.pdf");
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->exported);
    EXPECT_EQ(named(*files, "a.pdf")->size, 6);
    // F1 has six children: three pages of two.
    int pages = 0;
    for (const auto& line : drive.request_lines()) {
        if (line.find("pageToken=") != std::string::npos) ++pages;
    }
    // The first page of a folder is asked for without a token, so three pages give two such
    // requests; the other folders hold one file each and need no second page.
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(drive.token_requests(), 1) << "one token serves the whole listing";
    ASSERT_EQ(drive.seen_assertions().size(), 1u);
}

TEST_F(DriveSourceTest, DownloadsExportsAndCutsOffAFileLongerThanDeclared) {
    auto source = service_account();
    const auto files = source.list("F1");
    ASSERT_TRUE(files);
    bool whole = false;
    EXPECT_EQ(fetched(source, *named(*files, "a.pdf"), 1000, whole), "%PDF-a");
    EXPECT_TRUE(whole);
    EXPECT_EQ(fetched(source, *named(*files, "Site memo.pdf"), 1000, whole), "%PDF-exported");
    EXPECT_TRUE(whole);
    // The declared 10 bytes would pass a check against the limit of 1000, so the cut has to come
    // from counting the bytes that arrive.
    const auto cut = fetched(source, *named(*files, "big.pdf"), 1000, whole);
    EXPECT_FALSE(whole) << "5,000 bytes against a 1,000-byte limit, though it declared 10";
    EXPECT_LE(cut.size(), 1000u);
}

TEST_F(DriveSourceTest, RefreshesARefusedTokenOnceAndHonoursRetryAfter) {
    // Both refusals are armed before the listing, so a single list() call has to get past the two
    // of them and still return all six files.
    drive.refuse_first_token();
    drive.rate_limit_first_listing(1);
    auto source = oauth(kRefreshToken);
    const auto started = std::chrono::steady_clock::now();
    const auto files = source.list("F1");
    ASSERT_TRUE(files) << files.error().detail;
    EXPECT_EQ(files->size(), 6u);
    EXPECT_EQ(drive.token_requests(), 2) << "the refused token was replaced once";
    // The wait asked for is a full second; 900 ms leaves some slack, and the steady clock is
    // unaffected by changes to the system time.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900))
        << "the 429 was retried only after its Retry-After";
}

TEST_F(DriveSourceTest, FailuresSayWhatToDoAndNeverCarryACredential) {
    // Declared before either source, so their whole activity is captured.
    const LogCapture logs;
    drive.rate_limit_first_listing(1);
    auto sa = service_account();
    const auto unknown = sa.list("NOT-SHARED");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().code, Errc::Invalid);
    // The message has to name the account, since that is the one the folder must be shared with.
    EXPECT_NE(unknown.error().detail.find(kAccount), std::string::npos) << unknown.error().detail;
    ASSERT_TRUE(sa.list("F1"));

    auto refused = oauth("1//a-refresh-token-google-does-not-know");
    const auto no = refused.list("F1");
    ASSERT_FALSE(no);
    EXPECT_EQ(no.error().code, Errc::Unavailable);

    // Gathered after all the listings, because the tokens and assertions come into being only as
    // requests are made.
    std::vector<std::string> secrets = drive.issued_tokens();
    secrets.push_back(kRefreshToken);
    secrets.push_back("1//a-refresh-token-google-does-not-know");
    secrets.push_back("client-secret-xyz");
    // The PEM header line takes about 30 characters and the base64 lines after it hold 64, so this
    // slice lies inside the first line of key material and contains no line break.
    secrets.push_back(keys.private_pem.substr(40, 40));
    // Takes the part after the last dot, which is the signature: "h.c.s" gives "s".
    for (const auto& a : drive.seen_assertions()) secrets.push_back(a.substr(a.rfind('.') + 1));
    const auto logged = logs.text();
    // Proves that the capture works; with nothing captured, the absence checks below would pass
    // without testing anything.
    EXPECT_NE(logged.find("429"), std::string::npos) << "the retry was logged";
    for (const auto& s : secrets) {
        EXPECT_EQ(logged.find(s), std::string::npos) << "logged: " << s;
        EXPECT_EQ(unknown.error().detail.find(s), std::string::npos);
        EXPECT_EQ(no.error().detail.find(s), std::string::npos);
    }
}

}  // namespace
