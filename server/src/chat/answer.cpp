#include "chat/answer.hpp"

#include <spdlog/spdlog.h>
#include <algorithm>
#include <chrono>
#include <map>
#include <regex>
#include <thread>

#include "auth/access.hpp"
#include "auth/crypto.hpp"
#include "chat/cite.hpp"
#include "chat/compose.hpp"
#include "chat/grounded.hpp"
#include "chat/provider_keys.hpp"
#include "chat/receipt.hpp"
#include "chat/retrieval_store.hpp"
#include "chat/retrieve.hpp"
#include "chat/scope_store.hpp"
#include "chat/silos.hpp"
#include "chat/store.hpp"
#include "chat/suggestions.hpp"
#include "documents/store.hpp"
#include "http/json.hpp"
#include "http/params.hpp"

namespace merid::server::chat {

namespace json = boost::json;

namespace {

constexpr std::size_t kMaxQuery = 4000;
constexpr std::size_t kMaxSelected = 200;

// Pieces of a few words, whitespace kept, so the reader sees the answer arrive.
std::vector<std::string> pieces_of(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    int words = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        cur += text[i];
        if (text[i] == ' ' || text[i] == '\n') {
            if (++words >= 3) {
                out.push_back(std::move(cur));
                cur.clear();
                words = 0;
            }
        }
    }
    if (!cur.empty()) out.push_back(std::move(cur));
    return out;
}

// Case fields a cited passage can contradict, found by pattern.
struct FieldPattern {
    const char* field;
    std::regex pattern;
};

std::vector<json::object> correction_proposals(store::Connection& c, std::int64_t case_id,
                                               const std::vector<Citation>& citations) {
    static const std::vector<FieldPattern> patterns = {
        {"assigned_judge", std::regex(R"(Hon\. [A-Z][a-z]+(?: [A-Z]\.)? [A-Z][A-Za-z'\-]+)")},
        {"county", std::regex(R"(COUNTY OF ([A-Z][A-Z]+))")},
    };
    const auto facts = case_facts(c, case_id);
    if (!facts) return {};
    std::map<std::string, std::string> current = {
        {"assigned_judge", facts->assigned_judge.value_or("")},
        {"county", facts->county.value_or("")}};
    std::vector<json::object> out;
    std::set<std::string> proposed;
    for (const auto& cit : citations) {
        const std::string& quote = cit.quote;
        for (const auto& p : patterns) {
            std::smatch m;
            if (proposed.count(p.field) || !std::regex_search(quote, m, p.pattern)) continue;
            std::string value = m.size() > 1 && m[1].matched ? m[1].str() : m[0].str();
            if (std::string(p.field) == "county") {
                for (std::size_t i = 1; i < value.size(); ++i) {
                    value[i] =
                        static_cast<char>(std::tolower(static_cast<unsigned char>(value[i])));
                }
            }
            const auto& now = current[p.field];
            if (now.empty() || now == value) continue;
            json::object o;
            o["proposal_id"] = auth::uuid_v4();
            o["field"] = p.field;
            o["current_value"] = now;
            o["corrected_value"] = value;
            o["source_document_id"] = cit.document_id;
            o["source_quote"] = quote;
            o["rationale"] = "The cited " + cit.filename + " gives " + value +
                             ", but the case record says " + now + ".";
            out.push_back(std::move(o));
            proposed.insert(p.field);
        }
    }
    return out;
}

}  // namespace

ChatRequest parse_chat_request(std::string_view body) {
    auto o = http::parse_object_body(body);
    ChatRequest r;
    r.query = http::require_string(o, "query");
    if (r.query.find_first_not_of(" \t\r\n") == std::string::npos)
        http::fail(422, "The question is empty.");
    if (r.query.size() > kMaxQuery) http::fail(422, "The question is too long.");
    r.scope = http::optional_string(o, "scope").value_or("cross_portfolio");
    if (r.scope != "cross_portfolio" && r.scope != "within_case") {
        http::fail(422, "`scope` must be cross_portfolio or within_case.");
    }
    r.model = http::optional_string(o, "model").value_or("fast");
    r.response_mode = http::optional_string(o, "response_mode").value_or("targeted");
    if (r.response_mode != "targeted" && r.response_mode != "full") {
        http::fail(422, "`response_mode` must be targeted or full.");
    }
    if (auto* v = o.if_contains("armed_silos"); v && !v->is_null()) {
        if (!v->is_array()) http::fail(422, "`armed_silos` must be a list.");
        for (const auto& s : v->as_array()) {
            if (!s.is_string()) http::fail(422, "`armed_silos` must hold silo names.");
            r.armed_silos.emplace_back(s.as_string());
        }
    }
    if (auto* v = o.if_contains("case_id"); v && !v->is_null()) {
        std::optional<std::int64_t> id;
        if (v->is_int64() && v->as_int64() > 0) id = v->as_int64();
        if (v->is_string()) id = http::parse_positive_id(v->as_string());
        if (!id) http::fail(422, "`case_id` must be a case id.");
        r.case_id = id;
    }
    r.conversation_id = http::optional_string(o, "conversation_id").value_or("");
    if (auto* v = o.if_contains("document_ids"); v && !v->is_null()) {
        if (!v->is_array()) http::fail(422, "`document_ids` must be a list.");
        if (v->as_array().size() > kMaxSelected) http::fail(422, "Too many selected documents.");
        for (const auto& d : v->as_array()) {
            if (!d.is_int64() || d.as_int64() <= 0)
                http::fail(422, "`document_ids` must hold document ids.");
            r.document_ids.push_back(d.as_int64());
        }
    }
    if (r.scope == "within_case" && !r.case_id) http::fail(422, "A case question needs `case_id`.");
    if (!r.document_ids.empty() && !r.case_id)
        http::fail(422, "Selected documents need `case_id`.");
    return r;
}

ResolvedScope resolve_scope(store::Connection& c, const http::Principal& who,
                            const ChatRequest& r) {
    ResolvedScope s;
    if (!r.conversation_id.empty() && !owns_conversation(c, r.conversation_id, who.user_id)) {
        http::fail(404, "Conversation not found");
    }
    auto add_docs = [&](const std::vector<ScopeDocument>& docs) {
        for (const auto& d : docs) {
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
        if (!auth::can_see_case(c, who, *r.case_id)) http::fail(404, "Case not found");
        s.case_id = r.case_id;
    }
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

void answer_question(app::Services& s, const http::Principal& who, const ChatRequest& r,
                     const ResolvedScope& scope, EventSink& sink, const AnswerOptions& options) {
    auto conn = s.db->lease();
    json::object status;
    status["stage"] = "assembling_context";
    if (!sink.emit("status", status)) return;

    const auto terms = expand_terms(query_terms(r.query));
    const bool full = r.response_mode == "full";
    RetrieveOptions ro;
    ro.keep = full ? 10 : 5;
    ro.per_document = full ? 3 : 2;
    ro.all_documents = scope.response_scope == "cross_portfolio" && who.role == "admin";
    auto passages = retrieve(*conn, terms, scope.effective, ro);

    // Armed silos search their own material within the scope and add what they find.
    std::vector<std::string> silos_used;
    for (const auto& slug : r.armed_silos) {
        const auto* silo = find_silo(slug);
        if (!silo || !silo->active) continue;
        json::object act;
        act["silo"] = silo->slug;
        act["tool"] = "search_" + silo->slug;
        act["status"] = "running";
        act["summary"] = "Searching " + silo->description;
        if (!sink.emit("silo_activity", act)) return;
        std::set<std::int64_t> docs;
        for (auto id : scope.effective) {
            const auto type = documents::effective_type(*conn, id);
            if (type && silo->document_types.count(*type)) docs.insert(id);
        }
        RetrieveOptions so;
        so.keep = 3;
        so.per_document = 1;
        auto found = retrieve(*conn, terms, docs, so);
        std::set<std::int64_t> from;
        for (auto& f : found) {
            from.insert(f.document_id);
            const bool dup = std::any_of(passages.begin(), passages.end(), [&](const Candidate& p) {
                return p.chunk_id == f.chunk_id;
            });
            if (!dup) passages.push_back(std::move(f));
        }
        act["status"] = "done";
        act["summary"] = std::to_string(found.size()) +
                         (found.size() == 1 ? " passage" : " passages") + " from " +
                         std::to_string(from.size()) +
                         (from.size() == 1 ? " document" : " documents");
        if (!sink.emit("silo_activity", act)) return;
        silos_used.push_back(silo->name);
    }

    std::int64_t context_chars = 0;
    for (const auto& p : passages) context_chars += static_cast<std::int64_t>(p.text.size());
    const std::int64_t context_tokens = context_chars / 4;
    status["stage"] = "querying_model";
    status["context_tokens"] = context_tokens;
    if (!sink.emit("status", status)) return;

    ComposeInput in;
    in.question = r.query;
    in.terms = terms;
    in.full = full;
    in.name_cases = scope.response_scope == "cross_portfolio";
    in.context_tokens = context_tokens;
    std::set<std::int64_t> used_docs;
    for (const auto& p : passages) used_docs.insert(p.document_id);
    in.documents = document_info(*conn, used_docs);
    in.passages = passages;
    auto emit_route = [&] {
        json::object route;
        route["route"] = in.route;
        route["provider"] = in.provider;
        route["model"] = in.model;
        if (!sink.emit("route", route)) return false;
        json::object streaming;
        streaming["stage"] = "streaming_response";
        streaming["context_tokens"] = context_tokens;
        return sink.emit("status", streaming);
    };

    // With a provider key, the provider writes the answer from the same passages; without one,
    // or when the provider fails before writing anything, the local writer does.
    std::optional<Composed> written;
    std::optional<ProviderEndpoint> endpoint;
    if (!passages.empty()) endpoint = provider_for(*conn, s, who.user_id);
    if (endpoint) {
        const ComposeInput local = in;
        in.provider = endpoint->provider;
        in.model = endpoint->model;
        in.route = "provider_grounded";
        auto provider = options.provider_factory ? options.provider_factory(*endpoint)
                                                 : make_chat_completions_provider(*endpoint);
        std::string text;
        bool started = false, gone = false;
        try {
            provider->stream(grounded_prompt(in), 0.1, [&](std::string_view piece) {
                if (!started) {
                    started = true;
                    if (!emit_route()) return !(gone = true);
                }
                text += piece;
                json::object t;
                t["text"] = std::string(piece);
                if (!sink.emit("token", t)) return !(gone = true);
                return true;
            });
        } catch (const ProviderError& e) {
            spdlog::warn("chat: the model provider failed for user {}: {}", who.user_id, e.what());
            if (started) {
                if (!gone) {
                    json::object err;
                    err["message"] =
                        "The model provider stopped before the answer was complete. Please retry.";
                    sink.emit("error", err);
                }
                return;
            }
        }
        if (gone) return;
        if (started) {
            written = cite_answer(text, in);
        } else {
            in = local;  // nothing written: the local writer answers
        }
    }
    if (!written) {
        if (!emit_route()) return;
        written = compose_answer(in);
        for (const auto& piece : pieces_of(written->markdown)) {
            json::object t;
            t["text"] = piece;
            if (!sink.emit("token", t)) return;
            if (options.token_pace_ms > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(options.token_pace_ms));
            }
        }
    }
    const Composed& composed = *written;
    if (scope.case_id) {
        for (auto& p : correction_proposals(*conn, *scope.case_id, composed.citations)) {
            if (!sink.emit("correction_proposal", p)) return;
        }
    }

    const std::string hit_state = passages.empty()             ? "no_usable_sources"
                                  : composed.citations.empty() ? "uncited"
                                                               : "cited";
    std::vector<std::int64_t> effective(scope.effective.begin(), scope.effective.end());
    std::set<std::int64_t> contributing;
    if (scope.case_id && scope.response_scope != "cross_portfolio") {
        contributing.insert(*scope.case_id);
    } else {
        for (const auto& p : passages) {
            for (auto id : composed.cited_document_ids) {
                if (id == p.document_id) contributing.insert(p.case_id);
            }
        }
    }
    Receipt receipt;
    receipt.response_scope = scope.response_scope;
    receipt.source_hit_state = hit_state;
    receipt.case_id = scope.case_id;
    receipt.contributing_case_ids.assign(contributing.begin(), contributing.end());
    receipt.effective_document_ids = effective;
    receipt.cited_document_ids = composed.cited_document_ids;
    receipt.locators = composed.locators;
    receipt.answer_sha256 = auth::sha256_hex(composed.markdown);
    receipt.disclosure.rejected_count = scope.rejected_count;
    receipt.disclosure.non_operative_count = scope.non_operative_count;
    receipt.disclosure.empty_text_document_ids = scope.empty_text;
    const auto receipt_json = json::value_from(receipt);
    const auto citations_json = json::value_from(composed.citations);

    StoredTurn turn;
    turn.conversation_id = r.conversation_id;
    turn.user_id = who.user_id;
    turn.case_id = scope.case_id;
    turn.scope = scope.response_scope;
    turn.question = r.query;
    turn.answer = composed.markdown;
    turn.model = in.model;
    turn.route = in.route;
    turn.citations_json = json::serialize(citations_json);
    turn.receipt_json = json::serialize(receipt_json);
    const auto [conversation_id, message_id] = store_turn(*conn, turn);

    json::object done;
    done["full_text"] = composed.markdown;
    done["model"] = in.model;
    done["route"] = in.route;
    done["citations"] = citations_json;
    json::array used;
    for (const auto& n : silos_used) used.emplace_back(n);
    done["silos_used"] = std::move(used);
    done["scoped_document_ids"] = json::value_from(scope.scoped);
    done["response_scope"] = scope.response_scope;
    done["effective_document_ids"] = json::value_from(effective);
    done["source_hit_state"] = hit_state;
    done["scope_disclosure"] = receipt_json.at("scope_disclosure");
    done["receipt"] = receipt_json;
    done["conversation_id"] = conversation_id;
    done["assistant_message_id"] = message_id;
    done["follow_up_suggestions"] =
        follow_up_suggestions(*conn, scope.effective, r.query, scope.case_id);
    done["context_tokens"] = context_tokens;
    sink.emit("done", done);
}

}  // namespace merid::server::chat
