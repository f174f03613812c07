/*
 * Builds the request paths of the docket provider's API and turns its JSON answers into the
 * mirror's own types. The readers share two helpers: `parse` rejects a body that is not a JSON
 * object, and `text` reads single fields leniently. Missing or oddly typed fields therefore mostly
 * become empty values or defaults, and list items without a usable shape are skipped. Nothing here
 * does any I/O or keeps state.
 */
#include "docket/wire.hpp"

#include <boost/json.hpp>
#include <boost/url/encode.hpp>
#include <boost/url/rfc/unreserved_chars.hpp>

namespace merid::server::docket::wire {

namespace json = boost::json;

namespace {

// Escapes everything but unreserved characters, so a value cannot spill into another path segment
// or parameter: "12/2024" becomes "12%2F2024".
std::string enc(const std::string& s) {
    return boost::urls::encode(s, boost::urls::unreserved_chars);
}

// Malformed JSON and valid JSON of another type, such as an array, raise the same Unavailable
// error, a kind run_refresh retries after a backoff.
json::object parse(const std::string& body) {
    boost::system::error_code ec;
    auto v = json::parse(body, ec);
    if (ec || !v.is_object()) {
        throw ProviderError(ProviderError::Kind::Unavailable,
                            "The court docket provider sent an answer that could not be read.");
    }
    return std::move(v.as_object());
}

// An empty string counts as absent, and an integer becomes its decimal text, so an id sent as 42
// or as "42" reads the same. Null, booleans and fractions give nothing.
std::optional<std::string> text(const json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    if (v && v->is_string() && !v->as_string().empty()) return std::string(v->as_string());
    if (v && v->is_int64()) return std::to_string(v->as_int64());
    return std::nullopt;
}

}  // namespace

std::string cases_path(const std::string& index_number, const std::optional<std::string>& court) {
    std::string p = "/cases?index_number=" + enc(index_number);
    if (court) p += "&court=" + enc(*court);
    return p;
}

std::string entries_path(const std::string& case_id, const std::optional<std::string>& page) {
    std::string p = "/cases/" + enc(case_id) + "/entries";
    if (page) p += "?page=" + enc(*page);
    return p;
}

std::string download_path(const std::string& document_id) {
    return "/documents/" + enc(document_id) + "/download";
}

std::string order_path(const std::string& document_id) {
    return "/documents/" + enc(document_id) + "/orders";
}

std::string order_status_path(const std::string& order_id) {
    return "/orders/" + enc(order_id);
}

// A readable object without a `cases` array yields an empty list rather than an error, the same
// result as a provider that lists no case.
std::vector<ProviderCase> read_cases(const std::string& body) {
    const auto o = parse(body);
    std::vector<ProviderCase> out;
    const auto* cases = o.if_contains("cases");
    if (!cases || !cases->is_array()) return out;
    for (const auto& v : cases->as_array()) {
        if (!v.is_object()) continue;
        const auto& c = v.as_object();
        ProviderCase pc;
        pc.provider_case_id = text(c, "id").value_or("");
        // Without an id there is no path to ask for the case's entries, so the record is dropped.
        if (pc.provider_case_id.empty()) continue;
        pc.case_number = text(c, "case_number").value_or("");
        pc.caption = text(c, "caption").value_or("");
        const auto* primary = c.if_contains("primary");
        // Only an explicit false makes a case secondary; a missing or non-boolean flag counts as
        // primary.
        pc.primary = !primary || !primary->is_bool() || primary->as_bool();
        out.push_back(std::move(pc));
    }
    // Primary cases come first, with the provider's order kept inside each group: A (secondary),
    // B, C becomes B, C, A.
    std::stable_partition(out.begin(), out.end(), [](const ProviderCase& c) { return c.primary; });
    return out;
}

// Entries without an id are still returned, with an empty `provider_entry_id`; run_refresh skips
// them. The next page token is read even when the page has no entries array.
EntryPage read_entries(const std::string& body) {
    const auto o = parse(body);
    EntryPage page;
    if (const auto* entries = o.if_contains("entries"); entries && entries->is_array()) {
        for (const auto& v : entries->as_array()) {
            if (!v.is_object()) continue;
            const auto& e = v.as_object();
            ProviderEntry pe;
            pe.provider_entry_id = text(e, "id").value_or("");
            // Only a JSON integer is taken; a number sent as a string leaves the field at its
            // default.
            if (const auto* n = e.if_contains("docket_number"); n && n->is_int64())
                pe.docket_number = n->as_int64();
            pe.filed_date = text(e, "filed_date");
            pe.entry_date = text(e, "entry_date");
            pe.document_name = text(e, "name");
            pe.document_description = text(e, "description");
            pe.entry_text = text(e, "text");
            pe.is_document = text(e, "type").value_or("") == "document";
            pe.provider_document_id = text(e, "document_id");
            const auto* order = e.if_contains("requires_order");
            // The default is the reverse of `primary` above: an order is required only when the
            // flag is an explicit true.
            pe.requires_order = order && order->is_bool() && order->as_bool();
            page.entries.push_back(std::move(pe));
        }
    }
    // A null, missing or empty token becomes nothing, which is what ends the paging loop in
    // run_refresh.
    page.next_page = text(o, "next_page");
    return page;
}

// Throws when the id is missing, because the order's status could not be asked for without it.
std::string read_order_id(const std::string& body) {
    const auto id = text(parse(body), "order_id");
    if (!id) {
        throw ProviderError(ProviderError::Kind::Unavailable,
                            "The court docket provider did not confirm the order.");
    }
    return *id;
}

// A missing or unknown status is not an error: the stage keeps its default, as it does for
// "pending".
OrderState read_order_state(const std::string& body) {
    const auto o = parse(body);
    OrderState s;
    const auto status = text(o, "status").value_or("pending");
    if (status == "complete") {
        s.stage = OrderState::Stage::Ready;
    } else if (status == "failed") {
        s.stage = OrderState::Stage::Failed;
    }
    s.provider_document_id = text(o, "document_id");
    s.error = text(o, "error");
    return s;
}

}  // namespace merid::server::docket::wire
