/*
 * Holds the SQL of the review queue: listing it, reading the state the cleanup judges by, and the
 * updates that change or end a document's wait. One condition, `kWaiting`, defines the queue for
 * the reads and for a person's decision. The two updates used by the cleanup repeat only its flag
 * and confirmation tests, so their caller reads the document through `waiting_review` first. Every
 * update checks its condition in its own WHERE clause, so a document that no longer matches is
 * left unchanged.
 */
#include "pipeline/review_store.hpp"

#include "store/row.hpp"

namespace merid::server::pipeline {

namespace {

// A document waits for review while it is flagged, no person confirmed its type and it is
// still one of the case's operative documents; one whose processing failed belongs to recovery.
constexpr const char* kWaiting =
    "d.needs_review = 1 AND d.confirmed_document_type IS NULL AND d.is_dismissed = 0 AND "
    "d.superseded_by IS NULL AND d.is_junk = 0 AND d.operational_state <> 'attention_required'";

// Reads by name from the columns in `kStateColumns`; a field added here must be added there too.
ReviewState read_state(const store::Row& row) {
    ReviewState s;
    s.document_id = row.integer("id");
    s.case_id = row.integer("case_id");
    s.filename = row.text("filename");
    s.review_reason = row.opt_text("review_reason");
    s.text_extracted = row.flag("text_extracted");
    s.ocr_confidence = row.opt_real("ocr_confidence");
    s.classification_confidence = row.opt_real("classification_confidence");
    return s;
}

const std::string kStateColumns =
    "d.id, d.case_id, d.filename, d.review_reason, d.text_extracted, d.ocr_confidence, "
    "d.classification_confidence";

}  // namespace

std::vector<ReviewItem> review_items(store::Connection& c, const auth::CaseScope& scope,
                                     std::int64_t limit) {
    auto st =
        c.prepare(std::string("SELECT d.id, d.case_id, d.document_type, d.ai_doc_class, "
                              "d.operational_state, d.extraction_summary, d.ocr_confidence, "
                              "d.classification_confidence, d.classification_method, "
                              "d.classification_alternatives, d.review_reason FROM documents d "
                              "JOIN cases c ON c.id = d.case_id WHERE ") +
                  kWaiting + " AND " + scope.condition + " ORDER BY d.id LIMIT ?");
    // The number of scope parameters is up to the scope, so the limit goes to the index that its
    // `bind` returns.
    const int next = scope.bind(st, 1);
    st.bind(next, limit);
    const store::Row row(st);
    std::vector<ReviewItem> out;
    while (st.step()) {
        ReviewItem i;
        i.document_id = row.integer("id");
        i.case_id = row.integer("case_id");
        i.document_type = row.opt_text("document_type");
        i.ai_doc_class = row.opt_text("ai_doc_class");
        i.operational_state = row.text("operational_state");
        i.extraction_summary = row.opt_text("extraction_summary");
        i.ocr_confidence = row.opt_real("ocr_confidence");
        i.classification_confidence = row.opt_real("classification_confidence");
        i.classification_method = row.opt_text("classification_method");
        i.classification_alternatives = row.opt_text("classification_alternatives");
        i.review_reason = row.opt_text("review_reason");
        out.push_back(std::move(i));
    }
    return out;
}

// Has no limit, unlike the list for people, because the cleanup's preview and start must see the
// caller's whole queue.
std::vector<ReviewState> waiting_reviews(store::Connection& c, const auth::CaseScope& scope) {
    auto st = c.prepare("SELECT " + kStateColumns +
                        " FROM documents d JOIN cases c ON c.id = d.case_id WHERE " + kWaiting +
                        " AND " + scope.condition + " ORDER BY d.id");
    scope.bind(st, 1);
    const store::Row row(st);
    std::vector<ReviewState> out;
    while (st.step()) out.push_back(read_state(row));
    return out;
}

// Gives nothing both for an unknown id and for a document that is not waiting. It applies no case
// scope, so callers acting for a person must check access themselves.
std::optional<ReviewState> waiting_review(store::Connection& c, std::int64_t id) {
    auto st =
        c.prepare("SELECT " + kStateColumns + " FROM documents d WHERE d.id = ? AND " + kWaiting);
    st.bind(1, id);
    const store::Row row(st);
    if (!st.step()) return std::nullopt;
    return read_state(row);
}

bool decide_review(store::Connection& c, std::int64_t id, bool approved, std::int64_t by_user) {
    // An approval takes the stored type first, then the AI class: with no `document_type` and an
    // `ai_doc_class` of 'x', 'x' is confirmed. Both assignments below evaluate this against the
    // row as it was before the update, so the two columns end up equal.
    const std::string type =
        approved ? "coalesce(d.document_type, d.ai_doc_class, 'unknown')" : "'unclassified'";
    // A rejection leaves no type for intelligence to stand on; an approval keeps what was
    // derived under the type it confirms.
    const std::string intelligence = approved ? "d.has_intelligence" : "0";
    // Setting the confirmed type and lowering the flag each take the document out of `kWaiting`,
    // so a second decision matches no row.
    c.prepare("UPDATE documents AS d SET confirmed_document_type = " + type +
              ", document_type = " + type + ", has_intelligence = " + intelligence +
              ", classification_method = 'manual', classification_confidence = 1.0, "
              "needs_review = 0, review_decision = ?, reviewed_by = ?, reviewed_at = ? "
              "WHERE d.id = ? AND " +
              kWaiting)
        .bind_all(std::string(approved ? "approved" : "rejected"), by_user, store::now_iso(), id)
        .run();
    // Refers to the update just run, so no other statement may come between them.
    return c.changes() > 0;
}

void reclassify_waiting(store::Connection& c, std::int64_t id, const Reclassification& r) {
    // The guess fills both type columns. The reason is bound twice, once as the value and once for
    // the flag: a null gives `needs_review` 0, any text gives 1. Intelligence is cleared because
    // it was derived under the earlier type.
    c.prepare(
         "UPDATE documents SET document_type = ?, ai_doc_class = ?, "
         "classification_confidence = ?, classification_method = ?, "
         "classification_alternatives = ?, "
         "has_intelligence = 0, review_reason = ?, needs_review = ? IS NOT NULL "
         "WHERE id = ? AND needs_review = 1 AND confirmed_document_type IS NULL")
        .bind_all(r.document_type, r.document_type, r.confidence, r.method, r.alternatives_json,
                  r.review_reason, r.review_reason, id)
        .run();
}

void set_waiting_reason(store::Connection& c, std::int64_t id,
                        const std::optional<std::string>& reason) {
    // Changes only the reason and the flag derived from it; type, confidence and intelligence
    // stay, which suits a document whose type was already certain.
    c.prepare(
         "UPDATE documents SET review_reason = ?, needs_review = ? IS NOT NULL "
         "WHERE id = ? AND needs_review = 1 AND confirmed_document_type IS NULL")
        .bind_all(reason, reason, id)
        .run();
}

}  // namespace merid::server::pipeline
