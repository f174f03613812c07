/*
 * Finds candidate documents with one shared query whose WHERE condition and parameter binding are
 * supplied by three thin wrappers. Documents that cannot be used are returned too, flagged, so
 * that the caller can count them.
 */
#include "chat/scope_store.hpp"

#include <functional>
#include <string>

namespace merid::server::chat {

namespace {

std::vector<ScopeDocument> scope_documents(store::Connection& c, const std::string& where,
                                           const std::function<void(store::Statement&)>& bind) {
    // The condition is joined into the SQL as text, so it must hold placeholders and never request
    // values; those go through bind. The join makes cases available as c to the condition.
    auto st = c.prepare(
        "SELECT d.id, d.is_dismissed OR d.is_junk OR d.superseded_by IS NOT NULL, "
        "d.text_extracted FROM documents d JOIN cases c ON c.id = d.case_id WHERE " +
        where);
    bind(st);
    std::vector<ScopeDocument> out;
    while (st.step()) {
        ScopeDocument d;
        d.id = st.get_int(0);
        d.non_operative = st.get_int(1) != 0;
        d.text_extracted = st.get_int(2) != 0;
        out.push_back(d);
    }
    return out;
}

}  // namespace

std::vector<ScopeDocument> scope_document(store::Connection& c, std::int64_t id) {
    return scope_documents(c, "d.id = ?", [&](store::Statement& q) { q.bind(1, id); });
}

std::vector<ScopeDocument> case_scope_documents(store::Connection& c, std::int64_t case_id) {
    return scope_documents(c, "d.case_id = ?", [&](store::Statement& q) { q.bind(1, case_id); });
}

std::vector<ScopeDocument> visible_scope_documents(store::Connection& c,
                                                   const auth::CaseScope& scope) {
    // The scope's parameters are numbered from 1 because its condition is the whole WHERE clause.
    return scope_documents(c, scope.condition, [&](store::Statement& q) { scope.bind(q, 1); });
}

}  // namespace merid::server::chat
