/*
 * Exercises the account state kept in SQLite: schema migration, refresh tokens, account links, the
 * sign-in throttle and the watch that notices commits. Each fixture test gets its own migrated
 * database file with one user in it and works through the fixture's connection. Expiry is reached
 * by writing past times or passing a negative lifetime, so no test has to wait. The refusal
 * wording is checked without a database.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "auth/links_store.hpp"
#include "auth/throttle.hpp"
#include "auth/tokens_store.hpp"
#include "auth/users_store.hpp"
#include "store/generation.hpp"
#include "store/migrate.hpp"
#include "util/crypto.hpp"

using namespace merid::server;
namespace fs = std::filesystem;

namespace {

// Sessions are issued and rotated with this one key, so a refused token in these tests cannot be
// due to a key mismatch.
constexpr std::string_view kKey = "store-test-key-0123456789abcdef0123456789";

class StoreTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, ahead of the password hashing in SetUp.
    static void SetUpTestSuite() { util::crypto_init(); }
    void SetUp() override {
        // Process id and test name together give each test its own directory, even when several
        // run at once.
        dir_ = fs::temp_directory_path() /
               ("merid-store-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The order matters: the directory must exist before the file is opened, and the tables
        // before the user is created.
        conn_ = std::make_unique<store::Connection>(dir_ / "db.sqlite3");
        store::migrate(*conn_);
        auth::NewUser u;
        u.email = "ann@firm.example";
        u.role = "attorney";
        u.password_hash = util::hash_password("a long enough password");
        user_id_ = auth::create_user(*conn_, u);
    }
    void TearDown() override {
        // The connection is closed before its files are deleted.
        conn_.reset();
        fs::remove_all(dir_);
    }
    // Reads the row anew on each call. The user must exist, since the optional is dereferenced
    // unchecked.
    auth::UserRow user() { return *auth::find_user_by_id(*conn_, user_id_); }

    fs::path dir_;
    std::unique_ptr<store::Connection> conn_;
    std::int64_t user_id_ = 0;
};

TEST_F(StoreTest, MigrationsApplyOnceAndRefuseANewerStore) {
    // SetUp has already migrated this database, so a second run has no steps left and returns 0.
    EXPECT_EQ(store::migrate(*conn_), 0) << "already current";
    const int current = store::schema_version(*conn_);
    EXPECT_GE(current, 1);
    // A version one above the current one stands for a store written by a newer program; migrate
    // must throw and not run on a schema it does not know.
    conn_->exec("PRAGMA user_version = " + std::to_string(current + 1));
    EXPECT_THROW(store::migrate(*conn_), store::DbError);
}

// Follows one token family: the first token is exchanged for a second, then the spent one is
// presented again. That replay reports Reused and takes the second token down too, although it had
// not been used.
TEST_F(StoreTest, RefreshRotatesAndReuseRevokesTheFamily) {
    auto first = auth::issue_session(*conn_, user(), kKey);
    auto second = auth::rotate_refresh_token(*conn_, first.refresh_token, kKey);
    ASSERT_EQ(second.outcome, auth::RefreshOutcome::Rotated);
    EXPECT_NE(second.tokens.refresh_token, first.refresh_token);

    // The old token again: the whole sign-in is revoked, including the newest token.
    EXPECT_EQ(auth::rotate_refresh_token(*conn_, first.refresh_token, kKey).outcome,
              auth::RefreshOutcome::Reused);
    EXPECT_EQ(auth::rotate_refresh_token(*conn_, second.tokens.refresh_token, kKey).outcome,
              auth::RefreshOutcome::Revoked);

    // Another sign-in of the same user is untouched.
    auto other = auth::issue_session(*conn_, user(), kKey);
    // A separate sign-in starts its own family, so the revocation above must not reach it.
    EXPECT_EQ(auth::rotate_refresh_token(*conn_, other.refresh_token, kKey).outcome,
              auth::RefreshOutcome::Rotated);
    EXPECT_EQ(auth::rotate_refresh_token(*conn_, "no-such-token", kKey).outcome,
              auth::RefreshOutcome::Unknown);
}

TEST_F(StoreTest, ExpiredAndDeactivatedRefreshTokensFail) {
    auto s = auth::issue_session(*conn_, user(), kKey);
    // There is no WHERE clause, so every refresh token expires; only the first session exists at
    // this point.
    conn_->prepare("UPDATE refresh_tokens SET expires_at = ?")
        .bind_all(store::iso_from_now(-1))
        .run();
    EXPECT_EQ(auth::rotate_refresh_token(*conn_, s.refresh_token, kKey).outcome,
              auth::RefreshOutcome::Expired);

    // Issued after the update, so this token has not expired and the refusal below can only come
    // from the deactivated account.
    auto t = auth::issue_session(*conn_, user(), kKey);
    conn_->prepare("UPDATE users SET is_active = 0 WHERE id = ?").bind_all(user_id_).run();
    EXPECT_EQ(auth::rotate_refresh_token(*conn_, t.refresh_token, kKey).outcome,
              auth::RefreshOutcome::Revoked);
}

TEST_F(StoreTest, AccountLinksAreSingleUseAndExpire) {
    auto token = auth::create_link(*conn_, user_id_, "invite", auth::kInviteLinkSeconds);
    auto link = auth::find_valid_link(*conn_, token);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->purpose, "invite");
    EXPECT_EQ(link->email, "ann@firm.example");
    // Lookup takes the token, while consuming takes the link's id. The first call returns true,
    // the second false, and after that the token no longer finds the link.
    EXPECT_TRUE(auth::consume_link(*conn_, link->link_id));
    EXPECT_FALSE(auth::consume_link(*conn_, link->link_id)) << "second use";
    EXPECT_FALSE(auth::find_valid_link(*conn_, token));

    // A negative lifetime puts the expiry five seconds in the past.
    auto stale = auth::create_link(*conn_, user_id_, "password_reset", -5);
    EXPECT_FALSE(auth::find_valid_link(*conn_, stale)) << "expired";
    EXPECT_FALSE(auth::find_valid_link(*conn_, "")) << "empty";

    // Only the hash is stored.
    auto st = conn_->prepare("SELECT COUNT(*) FROM account_links WHERE token_hash = ?");
    // Binds the plain token against the hash column: a store that kept tokens as they are would
    // count 1 here.
    st.bind_all(token);
    st.step();
    EXPECT_EQ(st.get_int(0), 0);
}

TEST_F(StoreTest, ThrottleCountsPerAccountAndPerAddress) {
    // Three failures block an account and five block an address, within a window of 900 seconds.
    auth::SignInThrottle throttle({3, 5, 900});
    for (int i = 0; i < 3; ++i) {
        // Checked before each failure is recorded, with 0, 1 and 2 on the books, so all three
        // attempts are still allowed.
        EXPECT_FALSE(throttle.blocked(*conn_, "ann@firm.example", "10.0.0.1"));
        throttle.record_failure(*conn_, "ann@firm.example", "10.0.0.1");
    }
    // A different address is used, so only the account's three failures can cause the block.
    EXPECT_TRUE(throttle.blocked(*conn_, "ann@firm.example", "10.0.0.2")) << "account limit";
    EXPECT_FALSE(throttle.blocked(*conn_, "bob@firm.example", "10.0.0.2"));
    throttle.record_failure(*conn_, "bob@firm.example", "10.0.0.1");
    throttle.record_failure(*conn_, "cy@firm.example", "10.0.0.1");
    // The address now has 3 + 1 + 1 = 5 failures, which blocks an account that has none of its
    // own.
    EXPECT_TRUE(throttle.blocked(*conn_, "dee@firm.example", "10.0.0.1")) << "address limit";
    throttle.clear_account(*conn_, "ann@firm.example");
    EXPECT_FALSE(throttle.blocked(*conn_, "ann@firm.example", "10.0.0.3"));
}

TEST_F(StoreTest, ThrottleWaitsUntilTheFailureThatHoldsTheLimitLeavesTheWindow) {
    // The address limit of 50 is out of reach, which leaves the account limit of 3 to decide.
    auth::SignInThrottle throttle({3, 50, 900});
    // Writes the row directly so that a failure can be dated in the past.
    auto failed_ago = [&](std::int64_t seconds) {
        conn_->prepare("INSERT INTO sign_in_failures (scope, subject, at) VALUES (?, ?, ?)")
            .bind_all("account", "ann@firm.example", store::iso_from_now(-seconds))
            .run();
    };
    failed_ago(1000);  // already outside the window
    failed_ago(600);
    failed_ago(300);
    // Only the failures 600 and 300 seconds old count, one short of the limit, so there is no
    // wait.
    EXPECT_FALSE(throttle.retry_after(*conn_, "ann@firm.example", "10.0.0.1"));
    failed_ago(10);
    // The oldest failure in the window leaves it 300 seconds from now.
    const auto wait = throttle.retry_after(*conn_, "ann@firm.example", "10.0.0.1");
    ASSERT_TRUE(wait);
    // The failure 600 seconds old leaves after 900 - 600 = 300 seconds. The range allows for a
    // second passing between the insert and the query.
    EXPECT_GE(*wait, 299);
    EXPECT_LE(*wait, 300);
    failed_ago(5);
    // One more over the limit: two must leave, the second of them at 600 seconds from now.
    const auto longer = throttle.retry_after(*conn_, "ann@firm.example", "10.0.0.1");
    ASSERT_TRUE(longer);
    // Of four failures in the window two must go to get below 3. The second oldest, 300 seconds
    // old, leaves after 900 - 300 = 600 seconds.
    EXPECT_GE(*longer, 599);
    EXPECT_LE(*longer, 600);
}

// Below a minute the wait is given in seconds; from 60 on it is rounded up to whole minutes, so 61
// gives 2 and 899 gives 15. Rounding down would invite a retry that is still blocked.
TEST(Throttle, TheRefusalSaysWhenToTryAgain) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {1, "Try again in 1 second."},    {45, "Try again in 45 seconds."},
        {60, "Try again in 1 minute."},   {61, "Try again in 2 minutes."},
        {240, "Try again in 4 minutes."}, {899, "Try again in 15 minutes."},
    };
    for (const auto& [seconds, tail] : cases) {
        EXPECT_EQ(auth::blocked_detail(seconds),
                  std::string("Too many failed sign-in attempts. ") + tail);
    }
}

// A usable address is trimmed and lower-cased. One without a local part, without a dot in its
// domain, with an inner space or with a second @ gives an empty string.
TEST_F(StoreTest, EmailNormalisation) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  Ann@Firm.Example ", "ann@firm.example"},
        {"ann", ""},
        {"@firm.example", ""},
        {"ann@", ""},
        {"ann@firm", ""},
        {"a b@firm.example", ""},
        {"a@b@firm.example", ""},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(auth::normalise_email(in), want) << in;
}

TEST_F(StoreTest, TheWriteWatchMovesOnEveryCommitAndOnNothingElse) {
    // The watch opens the file by its path, apart from the connection that writes, and its
    // starting value is taken after SetUp's own commits.
    store::WriteWatch watch(dir_ / "db.sqlite3");
    const auto start = watch.generation();
    auto count_users = [&] {
        auto st = conn_->prepare("SELECT count(*) FROM users");
        // The query runs only when it is stepped; preparing it would not read the table.
        st.step();
        return st.get_int(0);
    };
    EXPECT_EQ(count_users(), 1);
    EXPECT_EQ(watch.generation(), start) << "a read";
    {
        // The transaction goes out of scope without commit(), which rolls the update back.
        store::Transaction t(*conn_);
        conn_->prepare("UPDATE users SET email = 'x@firm.example'").run();
    }
    EXPECT_EQ(watch.generation(), start) << "a rolled-back write";

    // No transaction is open, so SQLite commits this statement on its own.
    conn_->prepare("UPDATE users SET email = 'bea@firm.example'").run();
    const auto after_one = watch.generation();
    EXPECT_NE(after_one, start) << "a committed statement";
    {
        store::Transaction t(*conn_);
        conn_->prepare("UPDATE users SET email = 'cy@firm.example'").run();
        t.commit();
    }
    // Compared with the value after the first commit, not with the start, so this commit has to
    // move it again.
    EXPECT_NE(watch.generation(), after_one) << "a committed transaction";
}

}  // namespace
