#pragma once
// The classification review queue: why processing asks a person to confirm a document's type,
// the decisions people make, and the cleanup that clears the items waiting only because of
// out-of-date information. A type a person confirmed is never touched here.

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "http/message.hpp"
#include "pipeline/classify.hpp"
#include "pipeline/jobs_store.hpp"
#include "pipeline/review_store.hpp"
#include "store/database.hpp"

namespace merid::server::pipeline {

// A guess below this confidence waits for a person (the interface's "Needs review" badge).
inline constexpr double kReviewBelow = 0.7;
// OCR whose mean word confidence is below this is a poor scan (tesseract's readable word).
inline constexpr double kPoorOcrBelow = 0.6;

// Why a processing run's guess waits for review, or nothing when it stands: `filename_only`
// (no text was read, so only the file name spoke), `poor_ocr` (text read from a poor scan),
// `low_confidence`.
std::optional<std::string> review_reason_for(const TypeGuess& guess, bool text_read,
                                             std::optional<double> ocr_confidence);

struct CleanupPreview {
    std::int64_t reclassify = 0;
    std::int64_t poor_ocr_clear_now = 0;
    std::int64_t poor_ocr_pending_reclassify = 0;
    std::int64_t review_queue = 0;
};

// The counts over the caller's waiting documents.
CleanupPreview preview_cleanup(store::Connection& c, const http::Principal& who);

struct CleanupStart {
    std::int64_t queued = 0;  // documents the job works on (or the running one still holds)
    bool already_running = false;
    std::optional<std::int64_t> job_id;
};

// Queues one cleanup job over the caller's documents it can help, unless a cleanup that holds
// documents of the caller's cases is still open (then nothing is queued).
CleanupStart start_cleanup(store::Connection& c, const http::Principal& who);

// Runs a claimed cleanup job: re-classifies from text the documents guessed from the file name
// and the bad scans with clean text but an uncertain type, and removes out-of-date bad-scan
// marks; a document decided or confirmed meanwhile is left alone.
void run_review_cleanup(store::Connection& c, const ClaimedJob& job, const std::string& owner);

void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const ReviewItem& i);
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const CleanupPreview& p);
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const CleanupStart& s);

}  // namespace merid::server::pipeline
