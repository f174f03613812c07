#pragma once
// Case teams and coverages in the store. Callers check case access first.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "admin/directory.hpp"
#include "cases/team.hpp"
#include "http/message.hpp"
#include "store/database.hpp"

namespace merid::server::cases {

// The case's people: leads, then case admins, then the others, each group by when assigned.
std::vector<Assignment> assignments_of(store::Connection& c, std::int64_t case_id);

// One person's assignment to the case, if any.
std::optional<Assignment> find_assignment(store::Connection& c, std::int64_t case_id,
                                          std::int64_t user_id);

// True when the user is a case admin of this case.
bool is_case_admin(store::Connection& c, std::int64_t case_id, std::int64_t user_id);

enum class UserState { Missing, Deactivated, Active };
UserState user_state(store::Connection& c, std::int64_t user_id);

// Whom `manager` may assign to the case: active users who may work it, never a `cfo`. An
// administrator may assign the people of any firm the case is granted to and the holders of a
// direct grant; anyone else (a case admin) only the people of their own firm. The assign list
// and the assignment check read this one rule.
std::vector<admin::DirectoryUser> assignable_users(store::Connection& c, std::int64_t case_id,
                                                   const http::Principal& manager);
bool may_be_assigned(store::Connection& c, std::int64_t case_id, const http::Principal& manager,
                     std::int64_t user_id);

// Assigns the user to the case, or changes the role of an existing assignment.
void upsert_assignment(store::Connection& c, std::int64_t case_id, std::int64_t user_id,
                       const std::string& role);

// Removes the assignment; false when there was none.
bool remove_assignment(store::Connection& c, std::int64_t case_id, std::int64_t user_id);

// The case's coverages in the order they were entered.
std::vector<Coverage> coverages_of(store::Connection& c, std::int64_t case_id);

}  // namespace merid::server::cases
