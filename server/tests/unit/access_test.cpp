/*
 * Checks that two ways of deciding case visibility agree: can_see_case() asks about a single case,
 * while case_scope() supplies a condition for a listing query. Both run for each user in a table
 * and must produce the same expected ids. The fixture migrates and fills a new database file
 * before the test and deletes it afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "auth/access.hpp"
#include "store/migrate.hpp"

using namespace merid::server;
namespace fs = std::filesystem;

namespace {

// Two firms, four cases: 1 and 2 granted to firm A, 3 to firm B, 4 to nobody. User 5 (firm B)
// is granted case 1 directly; user 6 (no firm) is assigned to case 4.
class AccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time from sharing a file; a
        // leftover under the same name is removed first.
        file_ =
            fs::temp_directory_path() / ("merid-access-" + std::to_string(::getpid()) + ".sqlite3");
        fs::remove(file_);
        conn_ = std::make_unique<store::Connection>(file_);
        store::migrate(*conn_);
        conn_->exec(R"SQL(
            INSERT INTO firms (id, name, created_at) VALUES (1, 'A', 't'), (2, 'B', 't');
            INSERT INTO users (id, email, role, org_id, created_at) VALUES
              (1, 'admin@x.example', 'admin', NULL, 't'),
              (2, 'a1@a.example', 'attorney', 1, 't'),
              (3, 'av@a.example', 'viewer', 1, 't'),
              (4, 'b1@b.example', 'attorney', 2, 't'),
              (5, 'b2@b.example', 'attorney', 2, 't'),
              (6, 'solo@x.example', 'attorney', NULL, 't');
            INSERT INTO cases (id, case_caption, created_at, updated_at) VALUES
              (1, 'One', 't', 't'), (2, 'Two', 't', 't'), (3, 'Three', 't', 't'), (4, 'Four', 't', 't');
            INSERT INTO firm_case_grants VALUES (1, 1), (1, 2), (2, 3);
            INSERT INTO user_case_grants VALUES (5, 1);
            INSERT INTO case_assignments VALUES (4, 6, 'lead', 't');
        )SQL");
    }
    void TearDown() override {
        // The connection is closed before its file is deleted.
        conn_.reset();
        fs::remove(file_);
    }
    fs::path file_;
    std::unique_ptr<store::Connection> conn_;
};

TEST_F(AccessTest, EachUserSeesExactlyTheirCases) {
    struct Row {
        http::Principal who;
        std::vector<int> visible;
    };
    // The admin also sees case 4, which no firm was granted. User 5 gets the union of firm B's
    // case 3 and the direct grant of case 1. User 7 has no row in the database and must see
    // nothing.
    const std::vector<Row> rows = {
        {{1, "admin", std::nullopt, ""}, {1, 2, 3, 4}},
        {{2, "attorney", 1, ""}, {1, 2}},
        {{3, "viewer", 1, ""}, {1, 2}},
        {{4, "attorney", 2, ""}, {3}},
        {{5, "attorney", 2, ""}, {1, 3}},
        {{6, "attorney", std::nullopt, ""}, {4}},
        {{7, "attorney", std::nullopt, ""}, {}},
    };
    for (const auto& row : rows) {
        std::vector<int> seen;
        // Id 5 matches no case, so even the admin must be refused it.
        for (int id = 1; id <= 5; ++id) {
            if (auth::can_see_case(*conn_, row.who, id)) seen.push_back(id);
        }
        EXPECT_EQ(seen, row.visible) << "user " << row.who.user_id;

        auto scope = auth::case_scope(row.who);
        // The condition goes into the query as text and its values are bound separately. The
        // ordering lets the result be compared directly with the ascending expected ids.
        auto st =
            conn_->prepare("SELECT c.id FROM cases c WHERE " + scope.condition + " ORDER BY c.id");
        scope.bind(st, 1);
        std::vector<int> listed;
        while (st.step()) listed.push_back(static_cast<int>(st.get_int(0)));
        EXPECT_EQ(listed, row.visible) << "list of user " << row.who.user_id;
    }
}

}  // namespace
