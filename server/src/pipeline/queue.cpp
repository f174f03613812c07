/*
 * Builds the operators' queue rows, their counters and the JSON for both. queue_items turns each
 * source record into a row, sorts the rows, numbers the queued ones and then applies the stage
 * filter. count_queue works on finished rows, so it needs the unfiltered list to give full totals.
 * The tag_invoke overloads are the hooks Boost.JSON calls to convert a row or the counters.
 */
#include "pipeline/queue.hpp"

#include <algorithm>
#include <cctype>

#include "pipeline/trace.hpp"
#include "util/json_fields.hpp"

namespace merid::server::pipeline {

namespace json = boost::json;

namespace {

int order_of(const QueueItem& i) {
    if (i.status == "processing") return 0;
    if (i.status == "queued") return 1;
    if (i.status == "staged") return 2;
    return 3;
}

// The first matching test decides: open work is processing or queued, then comes staged, and
// whatever remains is shown as failed. Sources must therefore hold no finished, healthy documents.
// Open work without a job state reads as queued.
QueueItem item_of(QueueSource& q) {
    const auto& o = q.outcome;
    const auto trace = trace_of(q.trace);
    QueueItem i;
    i.queue_id = q.job_id;
    i.document_id = o.id;
    i.filename = o.filename;
    i.case_id = o.case_id;
    i.document_type = q.document_type;
    i.priority = q.job_priority.value_or(q.case_priority);
    i.retry_count = o.retry_count;
    const auto job = q.trace.job_state.value_or("");
    if (o.work_open && job == "running") {
        i.status = "processing";
        // Progress is NULL from the claim until the first step is recorded, hence the default.
        i.stage = q.job_progress.value_or("text_extraction");
    } else if (o.work_open) {
        i.status = "queued";
        i.stage = "queued";
        i.due = q.job_due;
    } else if (o.staged) {
        i.status = "staged";
        i.stage = "staged";
        // A staged file may still carry an earlier run; its priority and id are replaced so that
        // the row describes the run to come.
        i.priority = q.case_priority;
        i.queue_id.reset();  // no run waits for it yet
    } else {
        i.status = "failed";
        i.stage = "failed";
        // Junk names its verdict ("no_text_recoverable: …"); a failure its recorded reason.
        i.error_message = o.junk ? o.skip_reason : o.summary;
        if (!i.error_message) i.error_message = o.last_error;
        if (!i.error_message) i.error_message = "Processing failed";
        i.retryable = retryable(o);
        i.needs_decision = needs_decision(o);
        // Must follow the fallbacks, which guarantee a message. Junk is recognized by the
        // `no_text_recoverable:` prefix of its skip reason, which the reader-facing summary does
        // not carry.
        i.actionable_failure = !non_text_failure(*i.error_message);
    }
    i.supersession_status = trace.supersession_status;
    i.indexing_status = trace.indexing_status;
    i.chunk_count = trace.chunk_count;
    i.intelligence_status = trace.intelligence_status;
    i.created_at = trace.created_at;
    if (i.status != "staged") i.started_at = trace.started_at;
    if (i.status == "failed") i.completed_at = q.trace.finished_at;
    return i;
}

}  // namespace

// Ignores case. The first three phrases may stand anywhere, the last must open the message: "A
// picture without text: filed as a photograph" matches, "Processing failed" does not.
bool non_text_failure(const std::string& message) {
    std::string m = message;
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes of non-ASCII text can have as plain char.
    std::transform(m.begin(), m.end(), m.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return m.find("photograph") != std::string::npos || m.find("media file") != std::string::npos ||
           m.find("not ocr-applicable") != std::string::npos ||
           m.rfind("no_text_recoverable:", 0) == 0;
}

std::vector<QueueItem> queue_items(std::vector<QueueSource> sources,
                                   const std::optional<std::string>& stage) {
    std::vector<QueueItem> items;
    items.reserve(sources.size());
    for (auto& q : sources) items.push_back(item_of(q));
    // Queued rows follow the claim's own order, priority and then job id. Failures compare their
    // finish times as text in descending order; a missing time counts as empty and lands last, and
    // ties put the higher document id first.
    std::sort(items.begin(), items.end(), [](const QueueItem& a, const QueueItem& b) {
        const auto oa = order_of(a), ob = order_of(b);
        if (oa != ob) return oa < ob;
        if (oa == 1 && a.priority != b.priority) return a.priority < b.priority;
        if (oa == 3) {
            const auto ta = a.completed_at.value_or(""), tb = b.completed_at.value_or("");
            if (ta != tb) return ta > tb;
            return a.document_id > b.document_id;
        }
        if (oa <= 1) return a.queue_id.value_or(0) < b.queue_id.value_or(0);
        return a.document_id < b.document_id;
    });
    // Numbered before the filter, so positions refer to the whole list. Queued runs that are not
    // yet due are numbered too.
    std::int64_t position = 0;
    for (auto& i : items) {
        if (i.status == "queued") i.queue_position = ++position;
    }
    if (stage) {
        std::erase_if(items, [&](const QueueItem& i) { return i.stage != *stage; });
    }
    return items;
}

// `pending_runnable` is the due part of `queued`, and `failed_attention` is the sum of the
// retryable and decision failures. A failed photograph is in none of them, as it is not
// actionable.
QueueStats count_queue(const std::vector<QueueItem>& items) {
    QueueStats s;
    for (const auto& i : items) {
        if (i.status == "staged") ++s.staged;
        if (i.status == "queued") {
            ++s.queued;
            if (i.due) ++s.pending_runnable;
        }
        if (i.status == "processing") ++s.active;
        if (i.status == "failed" && i.actionable_failure) {
            ++s.failed_attention;
            if (i.retryable) {
                ++s.retryable_failures;
            } else {
                ++s.decision_failures;
            }
        }
    }
    return s;
}

// `due` is not written out; clients see it just through the `pending_runnable` counter.
// `is_legacy` and `kind` are constants.
void tag_invoke(json::value_from_tag, json::value& jv, const QueueItem& i) {
    json::object o;
    util::put_nullable(o, "queue_id", i.queue_id);
    o["document_id"] = i.document_id;
    o["filename"] = i.filename;
    o["case_id"] = i.case_id;
    util::put_nullable(o, "document_type", i.document_type);
    o["priority"] = i.priority;
    o["stage"] = i.stage;
    o["status"] = i.status;
    util::put_nullable(o, "error_message", i.error_message);
    o["retry_count"] = i.retry_count;
    o["retry_limit"] = i.retry_limit;
    o["retryable"] = i.retryable;
    o["needs_decision"] = i.needs_decision;
    o["is_legacy"] = false;
    o["actionable_failure"] = i.actionable_failure;
    util::put_nullable(o, "queue_position", i.queue_position);
    o["supersession"] = json::object{{"status", i.supersession_status}};
    o["indexing"] = json::object{{"status", i.indexing_status}, {"chunk_count", i.chunk_count}};
    o["intelligence"] = json::object{{"status", i.intelligence_status}};
    json::object times;
    times["created_at"] = i.created_at;
    util::put_nullable(times, "started_at", i.started_at);
    util::put_nullable(times, "completed_at", i.completed_at);
    o["timestamps"] = std::move(times);
    o["kind"] = "file";
    jv = std::move(o);
}

void tag_invoke(json::value_from_tag, json::value& jv, const QueueStats& s) {
    jv = json::object{
        {"staged", s.staged},
        {"queued", s.queued},
        {"needs_review", s.needs_review},
        {"active", s.active},
        {"pending_runnable", s.pending_runnable},
        {"failed_attention", s.failed_attention},
        {"completed_7d", s.completed_7d},
        {"worker_available", s.worker_available},
        {"retryable_failures", s.retryable_failures},
        {"decision_failures", s.decision_failures},
    };
}

}  // namespace merid::server::pipeline
