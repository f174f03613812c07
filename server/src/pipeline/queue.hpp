#pragma once
// The processing queue as operators work it: each staged, queued, running or failed document of
// the caller's visible cases as one row, and the counters over the same rows.

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/integrity.hpp"
#include "pipeline/queue_store.hpp"

namespace merid::server::pipeline {

struct QueueItem {
    std::optional<std::int64_t> queue_id;  // the latest processing run; none for a staged file
    std::int64_t document_id = 0;
    std::string filename;
    std::int64_t case_id = 0;
    std::optional<std::string> document_type;
    std::int64_t priority = 3;  // the run's claim order; a staged file's, the one it would get
    // staged | queued | text_extraction | ocr | classification | indexing | failed
    std::string stage;
    std::string status;  // staged | queued | processing | failed
    std::optional<std::string> error_message;
    std::int64_t retry_count = 0;
    std::int64_t retry_limit = kRetryLimit;
    bool retryable = false;
    bool needs_decision = false;
    bool actionable_failure = false;
    bool due = true;                             // a queued run that may be claimed now
    std::optional<std::int64_t> queue_position;  // queued rows: 1 = next among these rows
    std::string supersession_status;
    std::string indexing_status;
    std::int64_t chunk_count = 0;
    std::string intelligence_status;
    std::string created_at;
    std::optional<std::string> started_at, completed_at;
};

// Whether a failure message names an expected no-text outcome rather than a fault: a
// photograph, a media file, or no recoverable text.
bool non_text_failure(const std::string& message);

// Running rows first, then queued ones in claim order, then staged files, then failures newest
// first; `stage`, when given, keeps only rows of that stage.
std::vector<QueueItem> queue_items(std::vector<QueueSource> sources,
                                   const std::optional<std::string>& stage);

struct QueueStats {
    std::int64_t staged = 0;
    std::int64_t queued = 0;
    std::int64_t needs_review = 0;
    std::int64_t active = 0;
    std::int64_t pending_runnable = 0;
    std::int64_t failed_attention = 0;
    std::int64_t completed_7d = 0;
    bool worker_available = false;
    std::int64_t retryable_failures = 0;
    std::int64_t decision_failures = 0;
};

// The counters over every row (no stage filter, no limit); the review and completion counts
// and the worker flag are the caller's to fill.
QueueStats count_queue(const std::vector<QueueItem>& items);

// `queue_id`, `document_type`, `error_message`, `queue_position` and the start and end times are
// null when unknown.
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const QueueItem& i);
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const QueueStats& s);

}  // namespace merid::server::pipeline
