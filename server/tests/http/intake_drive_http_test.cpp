// A Google Drive intake through the service against a loopback Drive, with a service account's
// key file from the settings: the source is offered, a folder not shared is refused naming the
// account to share it with, and a run files what it takes as Google_Drive documents, cutting off
// a download that runs past 100 MB whatever size it declared.

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <thread>

#include "demo/files/builders.hpp"
#include "store/database.hpp"
#include "support/demo_users.hpp"
#include "support/fake_drive.hpp"
#include "support/jobs.hpp"
#include "support/server_process.hpp"

using namespace merid::test;
namespace json = boost::json;
namespace fs = std::filesystem;
namespace files = merid::server::demo::files;

namespace {

// Goes into the key file and is then looked for in the refusals, which ties the message to the
// configured account.
constexpr const char* kAccount = "intake@merid-demo.iam.gserviceaccount.com";

// The fake Drive and the key file have to exist before the service starts, because their addresses
// and path are passed on its command line.
TEST(IntakeDriveHttp, ADriveFolderIsListedAndTakenInThroughTheService) {
    FakeDrive drive;
    // The private half goes into the key file the service reads, the public half to the fake
    // Drive, so the two sides hold a matching pair.
    const auto [private_pem, public_pem] = FakeDrive::rsa_key_pair();
    drive.expect_assertion_key(public_pem);
    const fs::path dir = make_temp_dir("merid-drive-key");
    const auto key_file = dir / "service-account.json";
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // flushed and closed before the service can read it.
    std::ofstream(key_file) << json::serialize(json::object{
        {"type", "service_account"}, {"client_email", kAccount}, {"private_key", private_pem}});

    // F1 is the folder taken in. A, DOC, X and BIG lie directly in it, while B lies in SUB below
    // it, so filing B needs a walk into subfolders.
    drive.add({"F1", "Intake", "application/vnd.google-apps.folder", "", "", {}, "", "", 0});
    const auto notice = files::text_pdf({"NOTICE OF CLAIM", "Claimant: Rosa Delgado"});
    drive.add({"A", "Notice of claim.pdf", "application/pdf", "F1", notice,
               static_cast<std::int64_t>(notice.size()), "", "", 0});
    drive.add({"SUB", "Medical", "application/vnd.google-apps.folder", "F1", "", {}, "", "", 0});
    const auto letter = files::docx_of({"Letter from the treating surgeon about Rosa Delgado."});
    drive.add({"B", "Surgeon letter.docx",
               "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "SUB",
               letter, static_cast<std::int64_t>(letter.size()), "", "", 0});
    // A document in Google's own format: it declares no size and its name has no extension. The
    // query further down finds it as "Site memo.pdf".
    drive.add({"DOC",
               "Site memo",
               "application/vnd.google-apps.document",
               "F1",
               files::text_pdf({"SITE MEMO", "Guardrail missing on level 3."}),
               {},
               "",
               "",
               0});
    drive.add({"X", "Specials.xlsx", "application/vnd.ms-excel", "F1", "PK", 2, "", "", 0});
    // Declares 2,048 bytes but is set to 101 * 1024 * 1024 = 105,906,176. A check of the declared
    // size lets it pass, so it has to be stopped while it downloads.
    drive.add({"BIG", "Camera export.pdf", "application/pdf", "F1", "", 2048, "", "",
               101LL * 1024 * 1024});

    ServerProcess server(true,
                         {"--drive-api-base", drive.base(), "--drive-token-url", drive.token_url(),
                          "--drive-service-account-key", key_file.string()});
    const auto token = server.login(server.user_with_role("attorney"));
    const auto sources = json::parse(server.get("/api/pipeline/intake/sources", token).body);
    EXPECT_TRUE(sources.at(0).at("enabled").as_bool());

    const auto cases = json::parse(server.get("/api/cases", token).body);
    const auto case_id = cases.at("cases").at(0).at("id").as_int64();
    // Preview and run are sent the same fields, so what the manifest counts can be compared with
    // what the run does.
    auto body = [&](const std::string& folder) {
        return json::serialize(
            json::object{{"source", "google_drive"}, {"folder_ref", folder}, {"case_id", case_id}});
    };
    // No folder F404 was added to the fake Drive. The answer must name the account, as that is
    // what the user needs in order to share the folder.
    const auto unshared = server.send("POST", "/api/pipeline/intake/manifest", body("F404"), token);
    EXPECT_EQ(unshared.status, 422);
    EXPECT_NE(unshared.body.find(kAccount), std::string::npos) << unshared.body;

    const auto manifest =
        json::parse(server.send("POST", "/api/pipeline/intake/manifest", body("F1"), token).body);
    // Five files are A, B, DOC, X and BIG; the two folders are not counted. X is the one that is
    // not supported, which leaves four.
    EXPECT_EQ(manifest.at("file_count").as_int64(), 5);
    EXPECT_EQ(manifest.at("supported_count").as_int64(), 4) << "the big file declares 2 KB";

    const auto started =
        json::parse(server.send("POST", "/api/pipeline/intake/run", body("F1"), token).body);
    const auto path =
        "/api/pipeline/intake/run/" + std::string(started.at("workflow_id").as_string());
    json::value run;
    // Up to 600 polls 200 ms apart, so at least two minutes. If the run is still going then, the
    // status check below fails and prints it.
    for (int i = 0; i < 600; ++i) {
        run = json::parse(server.get(path, token).body);
        if (run.at("status").as_string() != "RUNNING") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_EQ(run.at("status").as_string(), "COMPLETED") << json::serialize(run);
    // Filed are A, B and DOC. Skipped are X, for its type, and BIG, which the manifest had still
    // counted as supported.
    EXPECT_EQ(run.at("counts").at("filed").as_int64(), 3);
    EXPECT_EQ(run.at("counts").at("skipped").as_int64(), 2);

    // Opens the service's own database while it runs, to check the stored rows and not just the
    // counts it reports.
    merid::server::store::Connection db(server.data_dir() / "merid.sqlite3");
    auto st = db.prepare(
        "SELECT count(*) FROM documents WHERE case_id = ? AND source = 'Google_Drive' AND "
        "filename IN ('Notice of claim.pdf', 'Surgeon letter.docx', 'Site memo.pdf')");
    st.bind(1, case_id);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.get_int(0), 3);
    auto cut = db.prepare("SELECT reason FROM intake_files WHERE source_file_id = 'BIG'");
    ASSERT_TRUE(cut.step());
    EXPECT_NE(cut.get_text(0).find("cut off"), std::string::npos) << cut.get_text(0);

    // A run whose folder cannot be listed fails as a whole, saying why.
    const auto lost =
        json::parse(server.send("POST", "/api/pipeline/intake/run", body("F404"), token).body);
    // The manifest refused this folder at once, but here the start still returns a workflow id,
    // and the refusal shows up as the run's error.
    const auto lost_path =
        "/api/pipeline/intake/run/" + std::string(lost.at("workflow_id").as_string());
    // `run` still holds the finished first run until the first pass overwrites it. The wait is at
    // least 30 seconds.
    for (int i = 0; i < 300; ++i) {
        run = json::parse(server.get(lost_path, token).body);
        if (run.at("status").as_string() != "RUNNING") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(run.at("status").as_string(), "FAILED");
    EXPECT_NE(run.at("error").as_string().find(kAccount), std::string::npos) << run;
    fs::remove_all(dir);
}

}  // namespace
