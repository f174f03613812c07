#pragma once
// Where each document of a case stands after ingestion, and the counts, lists and recovery
// candidates that follow. One rule places every document in exactly one bucket, so the counts
// always add up: received = processed + processing + failed + junk + skipped + dismissed +
// unaccounted.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace merid::server::pipeline {

// Visible retries a document gets (by a person or a bulk recovery) before a person decides.
inline constexpr std::int64_t kRetryLimit = 5;

enum class Bucket { Processed, Processing, Failed, Junk, Skipped, Dismissed, Unaccounted };

// Why a skipped document holds no text.
enum class SkipKind { Photograph, Media, Blank, NoTextFound, NoTextRecoverable };

// What the store records of a document's processing.
struct DocumentOutcome {
    std::int64_t id = 0;
    std::int64_t case_id = 0;
    std::string filename;
    bool dismissed = false;
    bool junk = false;
    bool work_open = false;  // a processing run is queued or running
    bool staged = false;     // filed unprocessed, waiting for a batch run
    bool text_extracted = false;
    std::string operational_state;
    std::optional<std::string> skip_reason;
    std::optional<std::string> summary;     // the last run's summary
    std::optional<std::string> last_error;  // the error of the latest failed run
    std::int64_t retry_count = 0;
    std::optional<std::string> dismissed_at;
    std::optional<std::int64_t> dismissed_by;
};

// Dismissed, then junk, then open work (staged included), then a recorded failure, then a skip,
// then extracted text; a document with none of these is unaccounted for.
Bucket bucket_of(const DocumentOutcome& d);

SkipKind skip_kind(const std::optional<std::string>& reason);

// Junk, or skipped because no text was found or recoverable: worth a forced OCR run.
bool empty_ocr_candidate(const DocumentOutcome& d);

// A failure, junk or empty-text document below the retry limit.
bool retryable(const DocumentOutcome& d);

// A failure or junk document that reached the retry limit.
bool needs_decision(const DocumentOutcome& d);

struct IntegrityCounts {
    std::int64_t received = 0;
    std::int64_t processed = 0;
    std::int64_t processing = 0;
    std::int64_t failed = 0;
    std::int64_t unaccounted = 0;
    std::int64_t junk = 0;
    std::int64_t dismissed = 0;
    std::int64_t skipped = 0;
    std::optional<std::string> last_activity;
};

IntegrityCounts count_outcomes(const std::vector<DocumentOutcome>& docs);

struct IntegrityBreakdown {
    std::int64_t photographs = 0;
    std::int64_t media = 0;
    std::int64_t no_text_found = 0;
    std::int64_t blank = 0;
    std::int64_t no_text_recoverable = 0;
    IntegrityCounts counts;
    std::int64_t intelligence_failed = 0;  // no intelligence extraction runs yet
    std::int64_t retryable_failures = 0;
};

// The skipped documents split by skip kind, the file-ingestion counts and the failures a bulk
// retry would take.
IntegrityBreakdown break_down(const std::vector<DocumentOutcome>& docs);

struct FailureEntry {
    std::int64_t document_id = 0;
    std::string filename;
    std::string reason;
    std::optional<std::string> detail;
    std::string kind = "file";  // "intelligence" for an intelligence-extraction failure
    std::int64_t retry_count = 0;
    std::int64_t retry_limit = kRetryLimit;
    bool retryable = false;
    std::optional<std::string> dismissed_at;
    std::optional<std::int64_t> dismissed_by;
};

struct FailureLists {
    std::vector<FailureEntry> failures, skips, junk, dismissed;
};

FailureLists failure_lists(const std::vector<DocumentOutcome>& docs);

}  // namespace merid::server::pipeline
