/*
 * Writes citations and passage locators as JSON, and formats the short mention that names a
 * passage in an answer. A citation's source range is built once and placed both at the top level
 * and inside the evidence trace, so the two cannot differ. The trace also ties the claim to the
 * passage row and to the run that wrote the answer.
 */
#include "chat/citation.hpp"

namespace merid::server::chat {

namespace json = boost::json;

namespace {

// A quote lies on one page, so `page_start` and `page_end` get the same number.
json::object locator_json(const SourceLocator& l) {
    json::object conf;
    conf["page_numbers"] = "exact";
    conf["char_offsets"] = "exact";
    json::object loc;
    loc["page_start"] = l.page;
    loc["page_end"] = l.page;
    loc["char_start"] = l.char_start;
    loc["char_end"] = l.char_end;
    loc["confidence"] = std::move(conf);
    return loc;
}

// `loc` is passed in ready-made and copied, because the caller puts the same object in
// `source_locator`.
json::object evidence_trace(const Citation& c, const json::object& loc) {
    json::object conf;
    conf["rerank_score"] = c.rerank_score;
    conf["retrieval"] = c.retrieval_confidence;
    json::object model_run;
    model_run["provider"] = c.run.provider;
    model_run["model"] = c.run.model;
    model_run["route"] = c.run.route;
    model_run["context_tokens"] = c.run.context_tokens;
    json::object ref;
    ref["table"] = "chunks";
    ref["row_id"] = c.chunk_id;
    // The same text an answer uses for this passage, so the reference can be matched to it.
    ref["cite"] = mention(c.document_id, c.chunk_index, c.page);
    json::object source;
    source["source_location"] = loc;
    json::object trace;
    trace["trace_status"] = "chunk_explicit";
    trace["confidence"] = std::move(conf);
    trace["extraction_refs"] = json::array{ref};
    trace["model_run"] = std::move(model_run);
    trace["assertion_text"] = c.assertion;
    trace["source"] = std::move(source);
    return trace;
}

}  // namespace

// Gives no brackets; callers add them. `find_mentions` must be able to read the result, so a
// change of format here needs one there.
std::string mention(std::int64_t document_id, int chunk_index, int page) {
    return "Doc #" + std::to_string(document_id) + " ch." + std::to_string(chunk_index) + " p." +
           std::to_string(page);
}

void tag_invoke(json::value_from_tag, json::value& jv, const Citation& c) {
    const auto loc = locator_json(c.locator);
    json::object o;
    o["document_id"] = c.document_id;
    o["chunk_index"] = c.chunk_index;
    o["page"] = c.page;
    o["filename"] = c.filename;
    o["document_type"] = c.document_type;
    // Both branches are wrapped in `json::value` because the conditional operator needs one common
    // type.
    o["document_date"] =
        c.document_date.empty() ? json::value(nullptr) : json::value(json::string(c.document_date));
    o["quote"] = c.quote;
    o["snippet"] = c.snippet;
    o["source_locator"] = loc;
    o["rerank_score"] = c.rerank_score;
    o["retrieval_confidence"] = c.retrieval_confidence;
    o["evidence_trace"] = evidence_trace(c, loc);
    jv = std::move(o);
}

void tag_invoke(json::value_from_tag, json::value& jv, const PassageLocator& l) {
    json::object o;
    o["document_id"] = l.document_id;
    o["chunk_index"] = l.chunk_index;
    o["claimed_page"] = l.claimed_page;
    jv = std::move(o);
}

}  // namespace merid::server::chat
