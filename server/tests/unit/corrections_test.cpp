/*
 * Checks that New York county names end up in one canonical spelling by either of two routes: a
 * correction typed by a person, and the migration that rewrites rows stored earlier. The fixture
 * opens an empty database and leaves it without a schema, because each test chooses how far to
 * migrate before adding rows. Both then read the county column directly to see what was really
 * kept.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "cases/corrections.hpp"
#include "store/migrate.hpp"
#include "util/ny_county.hpp"

using namespace merid::server;
namespace fs = std::filesystem;

namespace {

class CountyCorrection : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so two tests of this fixture get different files
        // even within one process.
        file_ = fs::temp_directory_path() /
                ("merid-county-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".sqlite3");
        fs::remove(file_);
        conn_ = std::make_unique<store::Connection>(file_);
    }
    void TearDown() override {
        conn_.reset();
        fs::remove(file_);
    }
    std::string county_of(std::int64_t case_id) {
        // NULL is turned into a visible marker, so a missing county can be told apart from an
        // empty string.
        auto st = conn_->prepare("SELECT coalesce(county, '<null>') FROM cases WHERE id = ?");
        st.bind(1, case_id);
        EXPECT_TRUE(st.step());
        return st.get_text(0);
    }

    fs::path file_;
    std::unique_ptr<store::Connection> conn_;
};

// What a person types for the county, and what the store keeps (empty: refused).
struct CountyInput {
    const char* typed;
    const char* stored;
};

// Accepted input may vary in case, in runs of spaces or tabs, in "saint" for "St.", and by one
// trailing "County". A second "County", a borough name such as Brooklyn, a state suffix, a partial
// name or a misspelling is refused, not guessed at.
const CountyInput kCountyInputs[] = {
    {"richmond", "Richmond"},
    {"RICHMOND", "Richmond"},
    {"Richmond County", "Richmond"},
    {"richmond county", "Richmond"},
    {"Kings", "Kings"},
    {"new york", "New York"},
    {"New   York  County", "New York"},
    {"new\tyork", "New York"},
    {"st. lawrence", "St. Lawrence"},
    {"saint lawrence", "St. Lawrence"},
    {"Saint Lawrence County", "St. Lawrence"},
    {"ST LAWRENCE", "St. Lawrence"},
    {"westchester", "Westchester"},
    {"yates", "Yates"},
    {"Brooklyn", ""},
    {"Manhattan", ""},
    {"County", ""},
    {"Kings County County", ""},
    {"County of Kings", ""},
    {"Kings, NY", ""},
    {"Lawrence", ""},
    {"richmondd", ""},
    {"'; DROP TABLE cases; --", ""},
};

TEST_F(CountyCorrection, ACountyIsStoredByItsCanonicalNameAndAnythingElseIsRefused) {
    store::migrate(*conn_);
    conn_->exec(
        "INSERT INTO users (id, email, role, full_name, created_at) VALUES "
        "(1, 'ann@firm.example', 'attorney', 'Ann Lee', 't');"
        "INSERT INTO cases (id, case_caption, county, created_at, updated_at) "
        "VALUES (1, 'One', 'Queens', 't', 't')");
    // Follows the stored value through the loop, since all rows correct the same case. The first
    // row must report "Queens" as the old value and the second "Richmond"; after "yates" it stays
    // "Yates" through the refused rows, which proves a refusal changes nothing.
    std::string expected = "Queens";
    for (const auto& in : kCountyInputs) {
        cases::FieldCorrection f;
        f.field = "county";
        f.value = in.typed;
        f.source_note = "header fact card edit";
        const auto got = cases::correct_field(*conn_, 1, 1, f);
        // The name lookup is checked beside the correction, so the two cannot drift apart on what
        // counts as a county.
        EXPECT_EQ(util::canonical_ny_county(in.typed).value_or(""), in.stored) << in.typed;
        if (*in.stored == '\0') {
            ASSERT_FALSE(got.ok()) << in.typed;
            EXPECT_EQ(got.error().code, Errc::Invalid) << in.typed;
            EXPECT_EQ(got.error().detail, "\"" + std::string(in.typed) +
                                              "\" is not one of New York State's 62 counties.")
                << in.typed;
        } else {
            // The error detail is read only when the assertion fails, because GoogleTest evaluates
            // the streamed message just then. On success there is no error to read.
            ASSERT_TRUE(got.ok()) << in.typed << ": " << got.error().detail;
            EXPECT_EQ(got->new_value, in.stored) << in.typed;
            EXPECT_EQ(got->old_value, std::optional<std::string>(expected)) << in.typed;
            expected = in.stored;
        }
        EXPECT_EQ(county_of(1), expected) << in.typed;
    }
}

TEST_F(CountyCorrection, CountiesStoredAsTypedTakeTheirCanonicalNameWhenTheStoreIsUpgraded) {
    // Stops the schema just before version 6, so the rows below go in as typed. The later migrate
    // call then applies the remaining steps to existing data.
    std::vector<store::Migration> earlier;
    for (const auto& m : store::embedded_migrations()) {
        if (m.version < 6) earlier.push_back(m);
    }
    store::migrate(*conn_, earlier);
    conn_->exec(
        "INSERT INTO cases (id, case_caption, county, created_at, updated_at) VALUES "
        "(1, 'a', 'richmond', 't', 't'), (2, 'b', ' new york county ', 't', 't'), "
        "(3, 'c', 'saint lawrence', 't', 't'), (4, 'd', 'Brooklyn', 't', 't'), "
        "(5, 'e', NULL, 't', 't'), (6, 'f', 'Kings', 't', 't'), (7, 'g', 'ST LAWRENCE County', "
        "'t', 't')");
    store::migrate(*conn_);
    // The upgrade does not refuse like a correction does: "Brooklyn" matches no county and is kept
    // as it was, and a NULL stays NULL. Row 2 also shows that surrounding spaces are dropped.
    const std::pair<std::int64_t, const char*> want[] = {
        {1, "Richmond"}, {2, "New York"}, {3, "St. Lawrence"}, {4, "Brooklyn"},
        {5, "<null>"},   {6, "Kings"},    {7, "St. Lawrence"}};
    for (const auto& [id, county] : want) EXPECT_EQ(county_of(id), county) << id;
}

}  // namespace
