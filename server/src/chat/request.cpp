/*
 * Turns the body of a chat request into a ChatRequest, filling in defaults and checking each field
 * as it is read. Rules that join two fields come last, once both are known. The code relies on
 * http::fail not returning, because the lines after a check use the value it guards.
 */
#include "chat/request.hpp"

#include "http/json.hpp"
#include "http/params.hpp"

namespace merid::server::chat {

namespace {

// Counted in bytes, as size() does: a question written wholly in two-byte UTF-8 letters reaches
// the limit at 2000 letters.
constexpr std::size_t kMaxQuery = 4000;
constexpr std::size_t kMaxSelected = 200;

}  // namespace

ChatRequest parse_chat_request(std::string_view body) {
    auto o = http::parse_object_body(body);
    ChatRequest r;
    r.query = http::require_string(o, "query");
    // A question of spaces, tabs and line ends alone counts as empty; otherwise the text is kept
    // as sent, with its outer spaces.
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
    // Null is treated like a missing field and leaves the list empty.
    if (auto* v = o.if_contains("armed_silos"); v && !v->is_null()) {
        if (!v->is_array()) http::fail(422, "`armed_silos` must be a list.");
        for (const auto& s : v->as_array()) {
            if (!s.is_string()) http::fail(422, "`armed_silos` must hold silo names.");
            r.armed_silos.emplace_back(s.as_string());
        }
    }
    if (auto* v = o.if_contains("case_id"); v && !v->is_null()) {
        std::optional<std::int64_t> id;
        // Both 42 and "42" are accepted. A number that is zero, negative or fractional leaves `id`
        // empty and is refused below.
        if (v->is_int64() && v->as_int64() > 0) id = v->as_int64();
        if (v->is_string()) id = http::parse_positive_id(v->as_string());
        if (!id) http::fail(422, "`case_id` must be a case id.");
        r.case_id = id;
    }
    r.conversation_id = http::optional_string(o, "conversation_id").value_or("");
    if (auto* v = o.if_contains("document_ids"); v && !v->is_null()) {
        if (!v->is_array()) http::fail(422, "`document_ids` must be a list.");
        // The size is checked before the loop, so an oversized list is refused without being
        // walked. Exactly 200 ids pass.
        if (v->as_array().size() > kMaxSelected) http::fail(422, "Too many selected documents.");
        for (const auto& d : v->as_array()) {
            // Stricter than `case_id`: ids here must be JSON numbers, and "42" is refused. Repeats
            // are kept as sent.
            if (!d.is_int64() || d.as_int64() <= 0)
                http::fail(422, "`document_ids` must hold document ids.");
            r.document_ids.push_back(d.as_int64());
        }
    }
    if (r.scope == "within_case" && !r.case_id) http::fail(422, "A case question needs `case_id`.");
    // Applies to either scope, so a cross_portfolio question that selects documents must name
    // their case too.
    if (!r.document_ids.empty() && !r.case_id)
        http::fail(422, "Selected documents need `case_id`.");
    return r;
}

}  // namespace merid::server::chat
