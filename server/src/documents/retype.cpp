/*
 * Applies a corrected type to a document, drops the facts drawn from it and sees that a processing
 * run is waiting. The writes share one transaction, so the type, the queue and the case's event
 * change together. The returned correction carries what held before and is then rendered as JSON.
 */
#include "documents/retype.hpp"

#include "intelligence/store.hpp"
#include "messages/store.hpp"
#include "pipeline/jobs_store.hpp"
#include "pipeline/taxonomy.hpp"

namespace merid::server::documents {

namespace json = boost::json;

TypeCorrection correct_type(store::Connection& c, const DocumentRef& d, const std::string& type,
                            std::int64_t by_user) {
    store::Transaction tx(c);
    // Read first, because confirm_type overwrites the type and clears has_intelligence.
    const auto before = type_state(c, d.id);
    confirm_type(c, d.id, type, by_user);
    intelligence::clear_document_facts(c, d.id);
    if (!pipeline::processing_waiting(c, d.id)) {
        json::object payload;
        payload["reason"] = "type_corrected";
        payload["document_type"] = type;
        pipeline::queue_processing(c, d.case_id, d.id, json::serialize(payload),
                                   pipeline::JobPriority::Upload);
    }
    messages::record_event(c, d.case_id, "document_reclassified", std::to_string(d.id), d.filename,
                           by_user);
    tx.commit();
    return {d.id, type, before.type, before.has_intelligence};
}

void tag_invoke(json::value_from_tag, json::value& jv, const TypeCorrection& t) {
    json::object deleted;
    deleted["document_intelligence"] = t.intelligence_deleted ? 1 : 0;
    json::object o;
    o["document_id"] = t.document_id;
    o["document_type"] = t.document_type;
    o["previous_type"] = t.previous_type;
    o["family"] = pipeline::family_of_type(t.document_type).value_or("");
    o["intelligence_deleted"] = std::move(deleted);
    // True in both cases: correct_type either queued a run or found one already waiting.
    o["reextraction_scheduled"] = true;
    o["reextraction_runner"] = "job_queue";
    jv = std::move(o);
}

}  // namespace merid::server::documents
