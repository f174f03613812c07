/*
 * Checks the permission table that decides whether an operation may run for a caller, given as
 * window label and origin. The first test walks the real table, so a new row is covered without a
 * change here; the others pin what has to stay denied and which rows carry the read scope.
 */
#include "bridge/permissions.hpp"

#include <gtest/gtest.h>

#include <string>

namespace merid::host {
namespace {

constexpr std::string_view app_origin = "merid://app";

TEST(PermissionTable, GrantsEachOperationToWindowMainOnOurOriginOnly) {
    for (const Permission& p : permission_table) {
        SCOPED_TRACE(std::string(p.operation));
        EXPECT_EQ(p.window, "main");
        // Comparing addresses shows that the result points into the table. It also fails on a
        // duplicate operation name, since one lookup cannot return both rows.
        EXPECT_EQ(find_permission(p.operation, {"main", app_origin}, app_origin), &p);
        EXPECT_EQ(find_permission(p.operation, {"second", app_origin}, app_origin), nullptr);
        EXPECT_EQ(find_permission(p.operation, {"", app_origin}, app_origin), nullptr);
        EXPECT_EQ(find_permission(p.operation, {"main", "https://example.com"}, app_origin),
                  nullptr);
        // This origin begins with ours, so a prefix comparison would let it through.
        EXPECT_EQ(find_permission(p.operation, {"main", "merid://app.evil"}, app_origin), nullptr);
        EXPECT_EQ(find_permission(p.operation, {"main", ""}, app_origin), nullptr);
        // Two empty origins are equal as strings but still grant nothing.
        EXPECT_EQ(find_permission(p.operation, {"main", ""}, ""), nullptr);
    }
}

TEST(PermissionTable, DeniesEverythingNotListed) {
    const char* denied[] = {
        "fs.write_file",     "fs.remove",      "fs.rename",    "fs.copy_file",  "fs.mkdir",
        "fs.watch",          "shell.execute",  "shell.spawn",  "shell.kill",    "process.exit",
        "window.create",     "webview.create", "fs.READ_FILE", "fs.read_file ", "",
        "get_desktop_status"};
    // Names match exactly: another case or a trailing space is denied like an unknown name.
    for (const char* op : denied) {
        EXPECT_EQ(find_permission(op, {"main", app_origin}, app_origin), nullptr) << op;
    }
}

TEST(PermissionTable, OnlyFileSystemReadsCarryTheReadScope) {
    for (const Permission& p : permission_table) {
        const bool fs = p.operation.starts_with("fs.");
        // Tests both directions: fs rows must have the read scope, and other rows must not.
        EXPECT_EQ(p.scope == ScopeRule::read_scope, fs) << p.operation;
        if (fs) {
            // A further fs operation in the table fails here until it is added to this list.
            EXPECT_TRUE(p.operation == "fs.read_dir" || p.operation == "fs.read_file" ||
                        p.operation == "fs.stat")
                << p.operation;
        }
    }
}

TEST(PermissionTable, DevelopmentOriginIsOurOriginInTheDevelopmentBuild) {
    constexpr std::string_view dev = "http://localhost:5173";
    EXPECT_NE(find_permission("fs.read_dir", {"main", dev}, dev), nullptr);
    // The packaged origin has no rights when the development origin is the expected one.
    EXPECT_EQ(find_permission("fs.read_dir", {"main", app_origin}, dev), nullptr);
}

}  // namespace
}  // namespace merid::host
