#pragma once
// Recovery of a case's documents: one document's retry and dismissal, the case's bulk retry and
// the portfolio-wide recovery run, with the answers each gives. The caller has already applied
// the access rule to the document or case; portfolio work covers the caller's visible cases only.

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "http/message.hpp"
#include "pipeline/integrity.hpp"
#include "store/database.hpp"

namespace merid::server::pipeline {

struct RetryAnswer {
    bool ok = false;
    std::string status;               // reprocessing | needs_decision | dismissed
    std::optional<std::string> work;  // "ocr_reindex" when a run was queued or is under way
    std::int64_t document_id = 0;
    std::int64_t retry_count = 0;
    std::int64_t retry_limit = kRetryLimit;
    std::optional<std::int64_t> job_id;
    std::optional<std::string> reason;
    std::optional<std::string> detail;
};

// The payload of a person's retry (`reason` "retry") of a document retried `retry_count` times
// before: a processing run with OCR forced.
std::string retry_payload(const std::string& reason, std::int64_t retry_count);

// Queues a processing run of the document with OCR forced and counts the retry; an open run is
// reported, not doubled. A dismissed document, or one at the retry limit, is refused (ok false).
RetryAnswer retry_document(store::Connection& c, std::int64_t document_id);

struct DismissAnswer {
    bool ok = true;
    std::string status = "dismissed";
    std::int64_t document_id = 0;
    bool already_dismissed = false;
    std::string dismissed_at;
    std::optional<std::int64_t> dismissed_by;
    std::int64_t cancelled_jobs = 0;
};

DismissAnswer dismiss(store::Connection& c, std::int64_t document_id, std::int64_t by_user);

struct BulkRetryAnswer {
    std::int64_t queued = 0;  // documents queued now, or still to run in the bulk under way
    bool already_running = false;
    std::optional<std::int64_t> job_id;
};

// Starts a durable bulk retry of the case's retryable failures, unless one is under way.
BulkRetryAnswer retry_case_failures(store::Connection& c, std::int64_t case_id);

struct RecoveryCase {
    std::int64_t case_id = 0;
    std::string case_caption;
    std::int64_t failures = 0;  // retryable failures
    std::int64_t empty_ocr_candidates = 0;
    std::int64_t needs_decision = 0;
};

struct RecoveryPreview {
    std::int64_t empty_ocr_candidates = 0;
    std::int64_t failures = 0;
    std::int64_t needs_decision = 0;
    std::int64_t cases_recoverable = 0;
    std::vector<RecoveryCase> cases;  // cases with anything to recover or decide
};

RecoveryPreview preview_recovery(store::Connection& c, const http::Principal& who);

struct RecoveryStart {
    std::int64_t cases = 0;
    bool already_running = false;
    std::optional<std::int64_t> job_id;
};

// Starts a durable run over the caller's visible cases with something to recover, one case at
// a time, unless a run over any of those cases is under way.
RecoveryStart start_recovery(store::Connection& c, const http::Principal& who,
                             bool include_empty_ocr);

void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const RetryAnswer& a);
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const DismissAnswer& a);
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const BulkRetryAnswer& a);
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const RecoveryPreview& p);
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const RecoveryStart& s);
// `last_activity` is null when the case has no documents.
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const IntegrityCounts& n);
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const IntegrityBreakdown& b);
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const FailureEntry& e);
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const FailureLists& l);

}  // namespace merid::server::pipeline
