/*
 * Tests one case against a scope in a single query; the case id takes placeholder 1, so the
 * scope's values start at 2.
 */
#include "auth/access_store.hpp"

namespace merid::server::auth {

bool case_in_scope(store::Connection& c, const CaseScope& scope, std::int64_t case_id) {
    auto st = c.prepare("SELECT 1 FROM cases c WHERE c.id = ? AND " + scope.condition);
    st.bind(1, case_id);
    scope.bind(st, 2);
    return st.step();
}

}  // namespace merid::server::auth
