/*
 * Reads and writes the case_assignments and coverages tables and decides whom a manager may put on
 * a case. assignable_condition builds that decision as SQL text plus its parameters, and both
 * assignable_users and may_be_assigned splice it into their query, so the offered list and the
 * check cannot drift apart. Nothing here checks that the caller may see or manage the case.
 * Placeholders are bound by position, so the order of parameters must follow the text.
 */
#include "cases/team_store.hpp"

#include "admin/store.hpp"
#include "store/row.hpp"

namespace merid::server::cases {

namespace {

// Ends inside the WHERE clause with the case id as its first placeholder; callers append an ORDER
// BY or a further AND.
constexpr const char* kAssignmentSelect =
    "SELECT a.user_id, a.role, u.full_name, u.email, u.color FROM case_assignments a "
    "JOIN users u ON u.id = a.user_id WHERE a.case_id = ?";

// The condition over a `users` row aliased `u` for the assignment rule, with its parameters.
struct Condition {
    std::string sql;
    std::vector<std::int64_t> params;
};

Condition assignable_condition(std::int64_t case_id, const http::Principal& manager) {
    Condition c{"u.is_active = 1 AND u.role <> 'cfo' AND ", {}};
    if (manager.role == "admin") {
        // The two grant tests stand in parentheses because AND binds tighter than OR; without them
        // the active and cfo tests would apply to the first one alone.
        c.sql +=
            "(u.org_id IN (SELECT firm_id FROM firm_case_grants WHERE case_id = ?) OR "
            "u.id IN (SELECT user_id FROM user_case_grants WHERE case_id = ?))";
        c.params = {case_id, case_id};
    } else if (manager.org_id) {
        c.sql += "u.org_id = ?";
        c.params = {*manager.org_id};
    } else {
        c.sql += "0";  // a manager outside any firm has no colleagues to assign
    }
    return c;
}

// Values are matched to Assignment's fields by position, so a reordered struct needs the same
// change here.
Assignment read_assignment(const store::Row& row) {
    return {row.integer("user_id"), row.text("role"), row.text("full_name"), row.text("email"),
            row.opt_text("color")};
}

}  // namespace

std::vector<Assignment> assignments_of(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(std::string(kAssignmentSelect) +
                        " ORDER BY CASE a.role WHEN 'lead' THEN 0 WHEN 'case_admin' THEN 1 "
                        "ELSE 2 END, a.created_at, a.user_id");
    st.bind(1, case_id);
    const store::Row row(st);
    std::vector<Assignment> out;
    while (st.step()) out.push_back(read_assignment(row));
    return out;
}

std::optional<Assignment> find_assignment(store::Connection& c, std::int64_t case_id,
                                          std::int64_t user_id) {
    auto st = c.prepare(std::string(kAssignmentSelect) + " AND a.user_id = ?");
    st.bind_all(case_id, user_id);
    if (!st.step()) return std::nullopt;
    return read_assignment(store::Row(st));
}

bool is_case_admin(store::Connection& c, std::int64_t case_id, std::int64_t user_id) {
    auto st = c.prepare(
        "SELECT 1 FROM case_assignments WHERE case_id = ? AND user_id = ? AND role = 'case_admin'");
    st.bind_all(case_id, user_id);
    return st.step();
}

UserState user_state(store::Connection& c, std::int64_t user_id) {
    auto st = c.prepare("SELECT is_active FROM users WHERE id = ?");
    st.bind(1, user_id);
    if (!st.step()) return UserState::Missing;
    return st.get_int(0) == 0 ? UserState::Deactivated : UserState::Active;
}

std::vector<admin::DirectoryUser> assignable_users(store::Connection& c, std::int64_t case_id,
                                                   const http::Principal& manager) {
    const auto rule = assignable_condition(case_id, manager);
    // Sorted by name, or by email for a user without one, ignoring case; the id settles equal
    // names.
    auto st = c.prepare(std::string("SELECT ") + admin::kDirectoryColumns + " FROM users u WHERE " +
                        rule.sql + " ORDER BY lower(coalesce(u.full_name, u.email)), u.id");
    int i = 1;
    for (auto v : rule.params) st.bind(i++, v);
    const store::Row row(st);
    std::vector<admin::DirectoryUser> out;
    while (st.step()) out.push_back(admin::read_directory_user(row));
    return out;
}

bool may_be_assigned(store::Connection& c, std::int64_t case_id, const http::Principal& manager,
                     std::int64_t user_id) {
    const auto rule = assignable_condition(case_id, manager);
    auto st = c.prepare("SELECT 1 FROM users u WHERE u.id = ? AND " + rule.sql);
    // The user id is bound first because its placeholder precedes the rule's. An administrator
    // asking about user 42 on case 7 binds 42, 7, 7; a case admin of firm 3 binds 42, 3.
    int i = 1;
    st.bind(i++, user_id);
    for (auto v : rule.params) st.bind(i++, v);
    return st.step();
}

// ON CONFLICT needs a unique key on (case_id, user_id). A repeat changes the role alone:
// created_at keeps its first value, so the person's order among those of the same role in
// assignments_of still follows the first assignment.
void upsert_assignment(store::Connection& c, std::int64_t case_id, std::int64_t user_id,
                       const std::string& role) {
    c.prepare(
         "INSERT INTO case_assignments (case_id, user_id, role, created_at) VALUES (?, ?, ?, ?) "
         "ON CONFLICT(case_id, user_id) DO UPDATE SET role = excluded.role")
        .bind_all(case_id, user_id, role, store::now_iso())
        .run();
}

bool remove_assignment(store::Connection& c, std::int64_t case_id, std::int64_t user_id) {
    c.prepare("DELETE FROM case_assignments WHERE case_id = ? AND user_id = ?")
        .bind_all(case_id, user_id)
        .run();
    // Read right after the delete: another write on this connection would replace the count.
    return c.changes() > 0;
}

std::vector<Coverage> coverages_of(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT id, coverage_basis, coverage_status, carrier, policy_number, policy_start, "
        "policy_end, per_occurrence_limit, aggregate_limit, deductible FROM coverages "
        "WHERE case_id = ? ORDER BY id");
    st.bind(1, case_id);
    const store::Row row(st);
    std::vector<Coverage> out;
    while (st.step()) {
        // Also matched by position. The neighbouring limits share one type, so swapping them here
        // would still compile and show the wrong amounts.
        out.push_back({row.integer("id"), row.opt_text("coverage_basis"),
                       row.opt_text("coverage_status"), row.opt_text("carrier"),
                       row.opt_text("policy_number"), row.opt_text("policy_start"),
                       row.opt_text("policy_end"), row.opt_integer("per_occurrence_limit"),
                       row.opt_integer("aggregate_limit"), row.opt_integer("deductible")});
    }
    return out;
}

}  // namespace merid::server::cases
