// The silo health probe against the real service: every active silo is looked up through the
// local index, with its material counted, and one whose documents wait for processing says so.

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "support/demo_users.hpp"
#include "support/jobs.hpp"
#include "support/server_process.hpp"

using namespace merid::test;
namespace json = boost::json;

namespace {

json::object health(const ServerProcess& server) {
    const auto token = server.login(server.user_with_role("admin"));
    const auto r = server.get("/api/admin/silos/health", token);
    EXPECT_EQ(r.status, 200) << r.body;
    return json::parse(r.body).as_object();
}

TEST(SiloHealthHttp, ProcessedMaterialAnswersAndWaitingMaterialWarns) {
    struct Case {
        const char* label;
        std::vector<std::string> args;
        bool processed;
    };
    for (const auto& c : {Case{"processed", {}, true},
                          Case{"nothing processed yet", {"--job-workers", "0"}, false}}) {
        ServerProcess server(true, c.args);
        if (c.processed) wait_for_jobs(server);
        const auto h = health(server);
        const auto& silos = h.at("silos").as_array();
        EXPECT_EQ(h.at("checked").as_int64(), static_cast<std::int64_t>(silos.size())) << c.label;
        EXPECT_EQ(silos.size(), 5u) << c.label << ": the inactive silos are skipped";
        std::int64_t healthy = 0;
        for (const auto& v : silos) {
            const auto& s = v.as_object();
            const std::string slug(s.at("slug").as_string());
            EXPECT_NE(slug, "brevholt");
            EXPECT_NE(slug, "docket");
            EXPECT_EQ(s.at("connector"), "local index (SQLite FTS5)");
            const auto& detail = s.at("detail").as_object();
            EXPECT_TRUE(detail.contains("latency_ms")) << slug;
            healthy += s.at("ok").as_bool() ? 1 : 0;
            if (s.at("ok").as_bool()) {
                EXPECT_GT(detail.at("passages").as_int64(), 0) << slug;
            }
            // Without workers most documents wait (the seed itself reads a few of them): the
            // silo says how many are not yet indexed, whether or not its index answers.
            if (!c.processed && detail.at("documents").as_int64() > 0) {
                EXPECT_NE(std::string(s.at("warning").as_string()).find("not yet indexed"),
                          std::string::npos)
                    << slug;
            }
            if (detail.at("documents").as_int64() == 0) {
                EXPECT_FALSE(s.at("ok").as_bool()) << slug;
                EXPECT_EQ(s.at("warning"), "No material: no documents of its types are on file.");
            }
        }
        EXPECT_EQ(h.at("healthy").as_int64(), healthy) << c.label;
        if (c.processed) {
            EXPECT_GT(healthy, 0) << "the demo's medical records answer";
        }
    }
}

}  // namespace
