/*
 * Holds the table of tools the gateway offers and the functions that run them. A handler checks
 * its arguments first, throwing InvalidArguments on bad ones, then works with what ctx.who may see
 * and returns one JSON object; other refusals go through raise. Handlers do not look at the key's
 * scopes or at the roles in the table, so may_call has to be asked before a tool is run. Searching
 * and asking share scope_for, which settles the cases they draw on.
 */
#include "agents/tools.hpp"

#include <algorithm>
#include <stdexcept>

#include "agents/gateway_description.hpp"
#include "agents/pages_store.hpp"
#include "auth/access.hpp"
#include "cases/detail.hpp"
#include "cases/store.hpp"
#include "chat/context.hpp"
#include "chat/receipt.hpp"
#include "chat/retrieve.hpp"
#include "chat/scope.hpp"
#include "chat/write.hpp"
#include "documents/store.hpp"
#include "documents/visible.hpp"
#include "http/router.hpp"
#include "intelligence/text_span.hpp"
#include "util/result.hpp"

namespace merid::server::agents {

namespace json = boost::json;
using http::Role;

namespace {

// The message in text_arg and the maxLength in the schemas repeat this number, so change them
// together.
constexpr std::size_t kMaxQuery = 2000;
// Also written as the page_count maximum in the read_document schema.
constexpr int kMaxPages = 10;

// Folds roles into one mask, which may_call tests with a bitwise AND; this needs each Role value
// to be a bit of its own.
unsigned bits(std::initializer_list<Role> roles) {
    unsigned out = 0;
    for (auto r : roles) out |= static_cast<unsigned>(r);
    return out;
}

// A missing, null or non-text value is refused alike, and so is one of blanks only. The text comes
// back untrimmed.
std::string text_arg(const json::object& args, const char* name) {
    auto it = args.find(name);
    if (it == args.end() || !it->value().is_string()) {
        throw InvalidArguments{std::string("`") + name + "` must be text."};
    }
    std::string v(it->value().as_string());
    if (v.find_first_not_of(" \t\r\n") == std::string::npos) {
        throw InvalidArguments{std::string("`") + name + "` must not be empty."};
    }
    if (v.size() > kMaxQuery) {
        throw InvalidArguments{std::string("`") + name + "` must be at most 2000 characters."};
    }
    return v;
}

// Missing or null gives nullopt, so the caller picks the default; a value that is present but
// wrong throws instead of falling back. With a range of 1 to 20, 8 and 8.0 both give 8, while 0,
// 21 and 8.5 are refused.
std::optional<std::int64_t> int_arg(const json::object& args, const char* name, std::int64_t lo,
                                    std::int64_t hi) {
    auto it = args.find(name);
    if (it == args.end() || it->value().is_null()) return std::nullopt;
    const auto& v = it->value();
    std::optional<std::int64_t> n;
    if (v.is_int64()) n = v.as_int64();
    // Comparing as unsigned before the cast keeps a huge value from turning negative; one above hi
    // leaves n empty and ends in the range error.
    if (v.is_uint64() && v.as_uint64() <= static_cast<std::uint64_t>(hi)) {
        n = static_cast<std::int64_t>(v.as_uint64());
    }
    if (v.is_double() &&
        v.as_double() == static_cast<double>(static_cast<std::int64_t>(v.as_double()))) {
        n = static_cast<std::int64_t>(v.as_double());
    }
    if (!n || *n < lo || *n > hi) {
        throw InvalidArguments{std::string("`") + name + "` must be a whole number from " +
                               std::to_string(lo) + " to " + std::to_string(hi) + "."};
    }
    return n;
}

std::int64_t id_arg(const json::object& args, const char* name) {
    auto v = int_arg(args, name, 1, INT64_MAX);
    if (!v) throw InvalidArguments{std::string("`") + name + "` is required."};
    return *v;
}

// A malformed literal makes the parse throw, which shows up when the table is first built.
json::object schema(const char* text) {
    return json::parse(text).as_object();
}

// ---- list_cases ----

json::object run_list_cases(ToolContext& ctx, const json::object& args) {
    cases::CaseListFilter f;
    f.limit = int_arg(args, "limit", 1, 500).value_or(500);
    if (auto it = args.find("search"); it != args.end() && !it->value().is_null()) {
        f.search = text_arg(args, "search");
    }
    json::object out;
    out["cases"] = json::value_from(cases::list_cases(ctx.conn, ctx.who, f));
    return out;
}

// ---- get_case ----

json::object run_get_case(ToolContext& ctx, const json::object& args) {
    const auto id = id_arg(args, "case_id");
    // Must come before the loading calls below, which take only the case id and know nothing of
    // the user. A case the user may not see is answered as not found, so the refusal does not
    // confirm that it exists.
    if (!auth::can_see_case(ctx.conn, ctx.who, id)) raise(Errc::NotFound, "Case not found");
    auto detail = cases::case_detail(ctx.conn, id);
    if (!detail) raise(detail.error().code, detail.error().detail);
    json::object out;
    out["case"] = json::value_from(*detail);
    out["documents"] = json::value_from(documents::case_documents(ctx.conn, id));
    return out;
}

// The scope an assistant question over `case_id` (or the whole visible portfolio) draws on.
chat::ResolvedScope scope_for(ToolContext& ctx, const std::string& query,
                              std::optional<std::int64_t> case_id) {
    chat::ChatRequest r;
    r.query = query;
    r.case_id = case_id;
    // The scope follows from the case id alone; run_ask applies the same rule to its own request,
    // and the two must stay in step.
    r.scope = case_id ? "within_case" : "cross_portfolio";
    auto scope = chat::resolve_scope(ctx.conn, ctx.who, r);
    if (!scope) raise(scope.error().code, scope.error().detail);
    return std::move(*scope);
}

// ---- search_documents ----

json::object run_search(ToolContext& ctx, const json::object& args) {
    const auto query = text_arg(args, "query");
    const auto case_id = int_arg(args, "case_id", 1, INT64_MAX);
    const auto limit = int_arg(args, "limit", 1, 20).value_or(8);
    const auto scope = scope_for(ctx, query, case_id);
    chat::RetrieveOptions ro;
    ro.keep = static_cast<std::size_t>(limit);
    ro.per_document = 2;  // as the assistant's targeted answers draw
    // Decided from the resolved scope, not the request: both a portfolio-wide scope and the admin
    // role are needed, so an admin searching one case keeps to that case's scope.
    ro.all_documents = scope.response_scope == "cross_portfolio" && ctx.who.role == "admin";
    const auto found =
        chat::retrieve(ctx.conn, chat::expand_terms(chat::query_terms(query)), scope.effective, ro);
    json::array passages;
    for (const auto& p : found) {
        json::object o;
        o["document_id"] = p.document_id;
        o["case_id"] = p.case_id;
        o["page"] = p.page;
        o["char_start"] = p.char_start;
        o["char_end"] = p.char_end;
        o["score"] = p.score;
        o["text"] = p.text;
        // A document that can no longer be found leaves the passage in place without a filename.
        if (auto d = documents::find_document(ctx.conn, p.document_id)) o["filename"] = d->filename;
        passages.push_back(std::move(o));
    }
    json::object out;
    out["passages"] = std::move(passages);
    return out;
}

// ---- read_document ----

json::object run_read(ToolContext& ctx, const json::object& args) {
    const auto id = id_arg(args, "document_id");
    const auto first = int_arg(args, "start_page", 1, 100000).value_or(1);
    const auto count = int_arg(args, "page_count", 1, kMaxPages).value_or(3);
    // The visibility check has to precede the page and text reads, which take only the document
    // id.
    auto doc = documents::visible_document(ctx.conn, ctx.who, id);
    if (!doc) raise(doc.error().code, doc.error().detail);
    const auto pages = document_pages(ctx.conn, id);
    const auto text = documents::document_text(ctx.conn, id).value_or("");
    json::array out_pages;
    std::optional<std::int64_t> next;
    for (const auto& p : pages) {
        if (p.page < first) continue;
        // Pages arrive in order, so the first one past the window ends the loop and becomes
        // next_start_page. With start 4 and count 3, pages 4 to 6 are returned and page 7 is next.
        // Numbers are compared, not positions, so after a gap next is the page that exists.
        if (p.page >= first + count) {
            next = p.page;
            break;
        }
        json::object o;
        o["page"] = p.page;
        o["char_start"] = p.char_start;
        o["char_end"] = p.char_end;
        // The offsets count UTF-16 units, not bytes, so a plain substr would cut wrongly after any
        // non-ASCII character: é is one unit but two bytes in UTF-8. A range that cannot be cut
        // gives empty text.
        o["text"] = intelligence::slice_utf16(text, p.char_start, p.char_end).value_or("");
        out_pages.push_back(std::move(o));
    }
    json::object out;
    out["document_id"] = id;
    out["case_id"] = doc->case_id;
    out["filename"] = doc->filename;
    // The document's total number of pages, unlike the argument of the same name, which sets how
    // many to return.
    out["page_count"] = static_cast<std::int64_t>(pages.size());
    out["pages"] = std::move(out_pages);
    out["next_start_page"] = next ? json::value(*next) : json::value(nullptr);
    return out;
}

// ---- ask_question ----

// The writer's events have no listener here: the answer is returned whole.
class Discard : public chat::EventSink {
public:
    bool emit(const std::string&, const json::object&) override { return true; }
};

json::object run_ask(ToolContext& ctx, const json::object& args) {
    chat::ChatRequest r;
    r.query = text_arg(args, "question");
    r.case_id = int_arg(args, "case_id", 1, INT64_MAX);
    r.scope = r.case_id ? "within_case" : "cross_portfolio";
    // Scope, context, written answer and receipt build on one another in this order; the receipt
    // needs both the passages gathered and the answer composed from them.
    const auto scope = scope_for(ctx, r.query, r.case_id);
    Discard sink;
    const auto context = chat::gather_context(ctx.conn, ctx.who, r, scope, sink);
    // Failures here and in the writer become Unavailable with a fixed text, whereas scope_for
    // passes on its own code and detail.
    if (!context) raise(Errc::Unavailable, "The answer could not be prepared.");
    const auto written =
        chat::write_answer(ctx.services, ctx.conn, ctx.who,
                           chat::compose_input(ctx.conn, ctx.who, r, scope, *context), sink, 0);
    if (!written) raise(Errc::Unavailable, "The model provider stopped before the answer ended.");
    const auto receipt = chat::make_receipt(scope, context->passages, written->composed);
    json::object out;
    out["answer"] = written->composed.markdown;
    out["model"] = written->model;
    out["route"] = written->route;
    out["citations"] = json::value_from(written->composed.citations);
    out["receipt"] = json::value_from(receipt);
    out["stored"] = false;
    return out;
}

std::vector<Tool> build() {
    // Scopes the tools ask for are all within the user set of scopes_for, so it is the role that
    // bars a viewer from ask_question.
    const auto readers = bits({Role::Admin, Role::Attorney, Role::Viewer});
    const auto askers = bits({Role::Admin, Role::Attorney});
    std::vector<Tool> t{
        {"list_cases",
         readers,
         {"mcp:read"},
         schema(R"({"type":"object","properties":{
            "search":{"type":"string","description":"Words that must all occur in the case's names."},
            "limit":{"type":"integer","minimum":1,"maximum":500}},"additionalProperties":false})"),
         run_list_cases},
        {"get_case",
         readers,
         {"mcp:read"},
         schema(R"({"type":"object","properties":{"case_id":{"type":"integer","minimum":1}},
            "required":["case_id"],"additionalProperties":false})"),
         run_get_case},
        {"search_documents",
         readers,
         {"mcp:read", "mcp:documents"},
         schema(R"({"type":"object","properties":{
            "query":{"type":"string","maxLength":2000},
            "case_id":{"type":"integer","minimum":1,"description":"Search one case; omit for every case the key may see."},
            "limit":{"type":"integer","minimum":1,"maximum":20}},
            "required":["query"],"additionalProperties":false})"),
         run_search},
        {"read_document",
         readers,
         {"mcp:read", "mcp:documents"},
         schema(R"({"type":"object","properties":{
            "document_id":{"type":"integer","minimum":1},
            "start_page":{"type":"integer","minimum":1},
            "page_count":{"type":"integer","minimum":1,"maximum":10}},
            "required":["document_id"],"additionalProperties":false})"),
         run_read},
        {"ask_question",
         askers,
         {"mcp:read", "mcp:documents"},
         schema(R"({"type":"object","properties":{
            "question":{"type":"string","maxLength":2000},
            "case_id":{"type":"integer","minimum":1,"description":"Ask about one case; omit for every case the key may see."}},
            "required":["question"],"additionalProperties":false})"),
         run_ask},
    };
    const auto& described = gateway_description().tools;
    // Names are compared position by position, so the description must list the same tools in the
    // same order, and adding or moving one means editing both. The size is compared first, which
    // keeps described[i] within range.
    bool same = described.size() == t.size();
    for (std::size_t i = 0; same && i < t.size(); ++i) same = described[i].name == t[i].name;
    if (!same) throw std::logic_error("data/agent-gateway.json and the tool table disagree");
    return t;
}

}  // namespace

const std::vector<Tool>& tools() {
    // Built on the first call and shared from then on, so the reference stays valid. If build
    // throws, the static stays unset and the next call tries again.
    static const std::vector<Tool> t = build();
    return t;
}

bool may_call(const Tool& t, const std::string& role, const std::vector<std::string>& scopes) {
    // An unknown role is refused whatever the scopes.
    const auto r = http::parse_role(role);
    if (!r || !(t.roles & static_cast<unsigned>(*r))) return false;
    // The key must hold every scope the tool lists: with mcp:read alone, get_case passes and
    // read_document does not.
    return std::all_of(t.scopes.begin(), t.scopes.end(), [&](const std::string& s) {
        return std::find(scopes.begin(), scopes.end(), s) != scopes.end();
    });
}

}  // namespace merid::server::agents
