/*
 * Sorts documents by how their processing ended and builds the counts, breakdown and failure lists
 * from that. Everything rests on bucket_of: the retry rules, the totals and the lists all ask it
 * rather than reading the flags themselves, so a change to its order of tests moves documents in
 * all of them at once. The functions work on the outcome records passed in and touch no store.
 */
#include "pipeline/integrity.hpp"

#include <algorithm>
#include <cctype>

namespace merid::server::pipeline {

namespace {

// Must match, to the last space, the text jobs.cpp puts before a failure; otherwise the prefix
// shows up in reasons and a dismissed failure loses its reason.
constexpr std::string_view kFailedPrefix = "Processing failed: ";

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return s;
}

bool contains(const std::string& s, std::string_view part) {
    return s.find(part) != std::string::npos;
}

// The failure as a reader says it: the recorded summary without its "Processing failed: ".
std::string failure_reason(const DocumentOutcome& d) {
    // The last error is used only when there is no summary at all; an empty summary still wins and
    // ends as "processing failed". A summary "Processing failed: bad file" gives "bad file".
    const auto text = d.summary.value_or(d.last_error.value_or(""));
    if (text.rfind(kFailedPrefix, 0) == 0) return text.substr(kFailedPrefix.size());
    return text.empty() ? std::string("processing failed") : text;
}

// Leaves kind and retry_limit at their defaults, "file" and kRetryLimit.
FailureEntry entry_of(const DocumentOutcome& d, std::string reason,
                      std::optional<std::string> detail, bool may_retry) {
    FailureEntry e;
    e.document_id = d.id;
    e.filename = d.filename;
    e.reason = std::move(reason);
    e.detail = std::move(detail);
    e.retry_count = d.retry_count;
    e.retryable = may_retry;
    e.dismissed_at = d.dismissed_at;
    e.dismissed_by = d.dismissed_by;
    return e;
}

}  // namespace

Bucket bucket_of(const DocumentOutcome& d) {
    if (d.dismissed) return Bucket::Dismissed;
    if (d.junk) return Bucket::Junk;
    // Tested before the failure state, so a failed document that is being retried shows as
    // processing and cannot be offered for another retry meanwhile.
    if (d.work_open || d.staged) return Bucket::Processing;
    // A recorded skip reason turns what would be a failure into a skip.
    if (d.operational_state == "attention_required" && !d.skip_reason) return Bucket::Failed;
    if (d.skip_reason) return Bucket::Skipped;
    if (d.text_extracted) return Bucket::Processed;
    // Finished without text and without a skip reason. skip_kind reads the absent reason as
    // NoTextFound, so such a document remains a candidate for forced OCR.
    if (d.operational_state == "accepted_terminal") return Bucket::Skipped;
    return Bucket::Unaccounted;
}

// The order matters where a reason fits several kinds: one naming both a photograph and a video is
// a Photograph. "blank" must be the whole reason, while no_text_recoverable may be followed by
// more text. An absent or unknown reason falls through to NoTextFound.
SkipKind skip_kind(const std::optional<std::string>& reason) {
    const auto r = lower(reason.value_or(""));
    if (contains(r, "photograph")) return SkipKind::Photograph;
    if (contains(r, "media") || contains(r, "video") || contains(r, "audio") ||
        contains(r, "not ocr-applicable")) {
        return SkipKind::Media;
    }
    if (r == "blank") return SkipKind::Blank;
    if (r.rfind("no_text_recoverable", 0) == 0) return SkipKind::NoTextRecoverable;
    return SkipKind::NoTextFound;
}

bool empty_ocr_candidate(const DocumentOutcome& d) {
    const auto b = bucket_of(d);
    if (b == Bucket::Junk) return true;
    if (b != Bucket::Skipped) return false;
    const auto k = skip_kind(d.skip_reason);
    return k == SkipKind::NoTextFound || k == SkipKind::NoTextRecoverable;
}

bool retryable(const DocumentOutcome& d) {
    // With a limit of 5, a document with 4 retries may go again and one with 5 may not.
    if (d.retry_count >= kRetryLimit) return false;
    return bucket_of(d) == Bucket::Failed || empty_ocr_candidate(d);
}

bool needs_decision(const DocumentOutcome& d) {
    const auto b = bucket_of(d);
    // Takes over where retryable stops for failures and junk. A skipped document at the limit is
    // neither retryable nor waiting for a decision.
    return (b == Bucket::Failed || b == Bucket::Junk) && d.retry_count >= kRetryLimit;
}

IntegrityCounts count_outcomes(const std::vector<DocumentOutcome>& docs) {
    IntegrityCounts n;
    for (const auto& d : docs) {
        ++n.received;
        // Each bucket has its own case, which keeps the sum of the buckets equal to received; a
        // new bucket needs a counter here. last_activity is left unset.
        switch (bucket_of(d)) {
            case Bucket::Processed:
                ++n.processed;
                break;
            case Bucket::Processing:
                ++n.processing;
                break;
            case Bucket::Failed:
                ++n.failed;
                break;
            case Bucket::Junk:
                ++n.junk;
                break;
            case Bucket::Skipped:
                ++n.skipped;
                break;
            case Bucket::Dismissed:
                ++n.dismissed;
                break;
            case Bucket::Unaccounted:
                ++n.unaccounted;
                break;
        }
    }
    return n;
}

IntegrityBreakdown break_down(const std::vector<DocumentOutcome>& docs) {
    IntegrityBreakdown b;
    b.counts = count_outcomes(docs);
    for (const auto& d : docs) {
        const auto bucket = bucket_of(d);
        // Only failures are counted, although retryable also accepts junk and empty-text skips.
        if (bucket == Bucket::Failed && retryable(d)) ++b.retryable_failures;
        if (bucket != Bucket::Skipped) continue;
        // Each skipped document lands in one kind, so the five kind counters add up to
        // counts.skipped.
        switch (skip_kind(d.skip_reason)) {
            case SkipKind::Photograph:
                ++b.photographs;
                break;
            case SkipKind::Media:
                ++b.media;
                break;
            case SkipKind::Blank:
                ++b.blank;
                break;
            case SkipKind::NoTextFound:
                ++b.no_text_found;
                break;
            case SkipKind::NoTextRecoverable:
                ++b.no_text_recoverable;
                break;
        }
    }
    return b;
}

FailureLists failure_lists(const std::vector<DocumentOutcome>& docs) {
    FailureLists out;
    for (const auto& d : docs) {
        switch (bucket_of(d)) {
            case Bucket::Failed:
                out.failures.push_back(entry_of(
                    d, failure_reason(d), d.last_error.value_or(failure_reason(d)), retryable(d)));
                break;
            case Bucket::Skipped:
                // A skipped document without a reason can only have come from the
                // accepted_terminal state, so that state is given as the reason.
                out.skips.push_back(entry_of(d, d.skip_reason.value_or("accepted_terminal"),
                                             d.summary, retryable(d)));
                break;
            case Bucket::Junk:
                out.junk.push_back(entry_of(d, d.skip_reason.value_or("no usable content"),
                                            d.summary, retryable(d)));
                break;
            case Bucket::Dismissed: {
                std::string reason = d.skip_reason.value_or("");
                // The summary serves as a reason only if it records a failure; any other summary
                // goes into the detail alone.
                if (reason.empty() && d.summary && d.summary->rfind(kFailedPrefix, 0) == 0) {
                    reason = failure_reason(d);
                }
                if (reason.empty()) reason = "dismissed";
                out.dismissed.push_back(entry_of(d, reason, d.summary, false));
                break;
            }
            // Processed, processing and unaccounted documents appear in no list.
            default:
                break;
        }
    }
    return out;
}

}  // namespace merid::server::pipeline
