/*
 * Gathers the passages for a question and packs them for a writer. gather_context turns the query
 * into terms, retrieves the scope's best matches, then lets each active armed silo append its
 * finds for the same terms. Both steps fill one Context whose passage list only grows, so the
 * general matches stay ahead of the silos' finds. compose_input runs afterwards and adds the facts
 * of the documents those passages come from.
 */
#include "chat/context.hpp"

#include <algorithm>

#include "chat/retrieval_store.hpp"
#include "chat/silos.hpp"
#include "documents/store.hpp"

namespace merid::server::chat {

namespace json = boost::json;

namespace {

// Searches the silo's kinds of documents within the scope and adds the passages not found yet;
// false when the asker left.
bool search_silo(store::Connection& c, const Silo& silo, const std::set<std::int64_t>& scope,
                 Context& context, EventSink& sink) {
    json::object act;
    act["silo"] = silo.slug;
    act["tool"] = "search_" + silo.slug;
    act["status"] = "running";
    act["summary"] = "Searching " + silo.description;
    if (!sink.emit("silo_activity", act)) return false;
    std::set<std::int64_t> docs;
    // Narrows the scope to the documents whose effective type the silo covers; one without an
    // effective type is left out.
    for (auto id : scope) {
        const auto type = documents::effective_type(c, id);
        if (type && silo.document_types.count(*type)) docs.insert(id);
    }
    RetrieveOptions so;
    so.keep = 3;
    so.per_document = 1;
    auto found = retrieve(c, context.terms, docs, so);
    std::set<std::int64_t> from;
    for (auto& f : found) {
        // Read before the move below, and recorded for duplicates too: the closing summary tells
        // what the silo found, not what it added, so three finds with one already listed still
        // read as "3 passages".
        from.insert(f.document_id);
        const bool dup = std::any_of(context.passages.begin(), context.passages.end(),
                                     [&](const Candidate& p) { return p.chunk_id == f.chunk_id; });
        if (!dup) context.passages.push_back(std::move(f));
    }
    act["status"] = "done";
    act["summary"] = std::to_string(found.size()) + (found.size() == 1 ? " passage" : " passages") +
                     " from " + std::to_string(from.size()) +
                     (from.size() == 1 ? " document" : " documents");
    return sink.emit("silo_activity", act);
}

}  // namespace

std::optional<Context> gather_context(store::Connection& c, const http::Principal& who,
                                      const ChatRequest& r, const ResolvedScope& scope,
                                      EventSink& sink) {
    Context context;
    context.terms = expand_terms(query_terms(r.query));
    const bool full = r.response_mode == "full";
    RetrieveOptions ro;
    ro.keep = full ? 10 : 5;
    ro.per_document = full ? 3 : 2;
    // Takes both the portfolio scope and the admin role; the silo searches below leave this option
    // unset.
    ro.all_documents = scope.response_scope == "cross_portfolio" && who.role == "admin";
    context.passages = retrieve(c, context.terms, scope.effective, ro);

    for (const auto& slug : r.armed_silos) {
        const auto* silo = find_silo(slug);
        if (!silo || !silo->active) continue;
        // A failed emit ends the whole gathering, and the passages collected so far are dropped.
        if (!search_silo(c, *silo, scope.effective, context, sink)) return std::nullopt;
        context.silos_used.push_back(silo->name);
    }

    std::int64_t chars = 0;
    for (const auto& p : context.passages) chars += static_cast<std::int64_t>(p.text.size());
    // Four bytes to a token, rounded down: 4,003 bytes of text give 1,000.
    context.context_tokens = chars / 4;
    return context;
}

ComposeInput compose_input(store::Connection& c, const ChatRequest& r, const ResolvedScope& scope,
                           const Context& context) {
    ComposeInput in;
    in.question = r.query;
    in.terms = context.terms;
    in.full = r.response_mode == "full";
    in.name_cases = scope.response_scope == "cross_portfolio";
    in.context_tokens = context.context_tokens;
    std::set<std::int64_t> used;
    for (const auto& p : context.passages) used.insert(p.document_id);
    in.documents = document_info(c, used);
    in.passages = context.passages;
    return in;
}

}  // namespace merid::server::chat
