/*
 * Expresses case visibility as a SQL condition with its values, so lists and single lookups can
 * apply the same rule. case_scope builds the condition, and visible_case_id uses it to guard a
 * request that names a case.
 */
#include "auth/access.hpp"

#include "auth/access_store.hpp"
#include "http/params.hpp"
#include "util/result.hpp"

namespace merid::server::auth {

int CaseScope::bind(store::Statement& st, int first_index) const {
    int i = first_index;
    for (auto v : params) st.bind(i++, v);
    return i;
}

// The alias is joined into the SQL text, so it must come from code and never from a request.
CaseScope case_scope(const http::Principal& who, const std::string& alias) {
    // Always true, so callers can still append it after AND.
    if (who.role == "admin") return {"1 = 1", {}};
    CaseScope s;
    const std::string id = alias + ".id";
    s.condition = "(" + id + " IN (SELECT case_id FROM user_case_grants WHERE user_id = ?) OR " +
                  id + " IN (SELECT case_id FROM case_assignments WHERE user_id = ?)";
    // Same order as the placeholders: user 7 in firm 3 gives 7, 7, 3, and bind from index 2
    // returns 5.
    s.params = {who.user_id, who.user_id};
    if (who.org_id) {
        s.condition += " OR " + id + " IN (SELECT case_id FROM firm_case_grants WHERE firm_id = ?)";
        s.params.push_back(*who.org_id);
    }
    // The brackets keep the ORs together when the condition follows an AND.
    s.condition += ")";
    return s;
}

bool can_see_case(store::Connection& c, const http::Principal& who, std::int64_t case_id) {
    return case_in_scope(c, case_scope(who), case_id);
}

std::int64_t visible_case_id(store::Connection& c, const http::Request& req) {
    static constexpr const char* kCaseNotFound = "Case not found";
    const auto id = http::path_id(req, "case_id", kCaseNotFound);
    if (!can_see_case(c, *req.principal, id)) raise(Errc::NotFound, kCaseNotFound);
    return id;
}

}  // namespace merid::server::auth
