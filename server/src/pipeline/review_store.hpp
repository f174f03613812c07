#pragma once
// All SQL of the classification review queue: the documents waiting for a person to confirm
// their type, the decisions on them and the cleanup of marks that went out of date.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "auth/access.hpp"
#include "store/database.hpp"

namespace merid::server::pipeline {

inline constexpr const char* kReviewCleanupKind = "review.cleanup";

// A document waiting for review, with what the queue shows of it.
struct ReviewItem {
    std::int64_t document_id = 0;
    std::int64_t case_id = 0;
    std::optional<std::string> document_type;
    std::optional<std::string> ai_doc_class;
    std::string operational_state;
    std::optional<std::string> extraction_summary;
    std::optional<double> ocr_confidence;
    std::optional<double> classification_confidence;
    std::optional<std::string> classification_method;
    std::optional<std::string> classification_alternatives;  // JSON text as stored
    std::optional<std::string> review_reason;
};

// What the cleanup needs to know of a waiting document.
struct ReviewState {
    std::int64_t document_id = 0;
    std::int64_t case_id = 0;
    std::string filename;
    std::optional<std::string> review_reason;
    bool text_extracted = false;
    std::optional<double> ocr_confidence;
    std::optional<double> classification_confidence;
};

// The documents of the cases in `scope` waiting for review, oldest first, at most `limit`.
std::vector<ReviewItem> review_items(store::Connection& c, const auth::CaseScope& scope,
                                     std::int64_t limit);

// Every document of the cases in `scope` waiting for review, oldest first.
std::vector<ReviewState> waiting_reviews(store::Connection& c, const auth::CaseScope& scope);

// The document when it waits for review; nothing otherwise.
std::optional<ReviewState> waiting_review(store::Connection& c, std::int64_t id);

// A person's decision on a waiting document: `approved` confirms its current type (else
// "unknown"), a rejection confirms `unclassified` and drops the intelligence derived under the
// guess. Records who and when; false when the document was not waiting.
bool decide_review(store::Connection& c, std::int64_t id, bool approved, std::int64_t by_user);

struct Reclassification {
    std::string document_type;
    double confidence = 0;
    std::string method;
    std::string alternatives_json;
    std::optional<std::string> review_reason;  // nothing: the document leaves the queue
};

// Replaces the guessed type of a waiting document whose type no person confirmed.
void reclassify_waiting(store::Connection& c, std::int64_t id, const Reclassification& r);

// Sets why a waiting document whose type no person confirmed waits; nothing takes it out of
// the queue.
void set_waiting_reason(store::Connection& c, std::int64_t id,
                        const std::optional<std::string>& reason);

}  // namespace merid::server::pipeline
