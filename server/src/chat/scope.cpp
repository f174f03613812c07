/*
 * Sorts the documents a question asks for into usable ones, ones without extracted text, and a
 * count of non-operative ones. Access to the conversation and the case is checked before any
 * document is looked up. Selected documents then win over `scope`, and any scope but "within_case"
 * falls through to the whole visible portfolio.
 */
#include "chat/scope.hpp"

#include "auth/access.hpp"
#include "chat/conversation.hpp"
#include "chat/scope_store.hpp"
#include "chat/store.hpp"
#include "documents/store.hpp"

namespace merid::server::chat {

Result<ResolvedScope> resolve_scope(store::Connection& c, const http::Principal& who,
                                    const ChatRequest& r) {
    ResolvedScope s;
    if (!r.conversation_id.empty() && !may_read_conversation(c, who, r.conversation_id)) {
        return Error{Errc::NotFound, "Conversation not found"};
    }
    auto add_docs = [&](const std::vector<ScopeDocument>& docs) {
        for (const auto& d : docs) {
            // Tested first, so a non-operative document without text is only counted and does not
            // appear in empty_text.
            if (d.non_operative) {
                ++s.non_operative_count;
            } else if (!d.text_extracted) {
                s.empty_text.push_back(d.id);
            } else {
                s.effective.insert(d.id);
            }
        }
    };
    if (r.case_id) {
        if (!auth::can_see_case(c, who, *r.case_id)) return Error{Errc::NotFound, "Case not found"};
        s.case_id = r.case_id;
    }
    // This branch and the within_case one dereference `case_id`, so such a request must carry a
    // case.
    if (!r.document_ids.empty()) {
        s.response_scope = "selected_documents";
        s.scoped = r.document_ids;
        std::vector<std::int64_t> accepted;
        for (auto id : r.document_ids) {
            if (documents::belongs_to_case(c, id, *r.case_id)) {
                accepted.push_back(id);
            } else {
                ++s.rejected_count;
            }
        }
        for (auto id : accepted) add_docs(scope_document(c, id));
    } else if (r.scope == "within_case") {
        s.response_scope = "within_case";
        add_docs(case_scope_documents(c, *r.case_id));
    } else {
        s.response_scope = "cross_portfolio";
        add_docs(visible_scope_documents(c, auth::case_scope(who)));
    }
    return s;
}

}  // namespace merid::server::chat
