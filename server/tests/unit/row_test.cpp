/*
 * Checks that store::Row finds a column by its name, not its position. One in-memory row is read
 * through two SELECT lists in opposite orders, and the same assertions run on both.
 */
#include "store/row.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace merid::server;

namespace {

TEST(Row, ReadsColumnsByTheirNameWhateverTheirPlace) {
    store::Connection c(":memory:");
    c.exec("CREATE TABLE cases (id INTEGER PRIMARY KEY, caption TEXT, score REAL)");
    c.exec("INSERT INTO cases (id, caption, score) VALUES (7, 'Smith v. Jones', NULL)");
    // The same row through SELECT lists in two orders, with a qualified column and an alias.
    for (const char* sql : {"SELECT c.id, c.caption, c.score, 1 AS flag FROM cases c",
                            "SELECT 1 AS flag, c.score, c.caption, c.id FROM cases c"}) {
        SCOPED_TRACE(sql);
        auto st = c.prepare(sql);
        // The row is built before the first step, when the statement has no values yet, so its
        // getters must read the current result later.
        const store::Row row(st);
        ASSERT_TRUE(st.step());
        EXPECT_EQ(row.integer("id"), 7);
        EXPECT_EQ(row.text("caption"), "Smith v. Jones");
        EXPECT_EQ(row.opt_real("score"), std::nullopt);
        EXPECT_TRUE(row.is_null("score"));
        EXPECT_TRUE(row.flag("flag"));
        // A misspelt column must throw, not pass for NULL.
        EXPECT_THROW(row.text("captoin"), std::logic_error);
    }
}

}  // namespace
