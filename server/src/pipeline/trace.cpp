/*
 * Works out where a document stands from one TraceRow and writes the result as JSON. trace_of
 * first has set_progress settle status and stage from the processing run, then derives the
 * indexing, intelligence and completion fields; several of these read that status, so the order
 * matters. The JSON conversion only lays out the finished DocumentTrace. No state is kept between
 * calls.
 */
#include "pipeline/trace.hpp"

#include "util/json_fields.hpp"

namespace merid::server::pipeline {

namespace json = boost::json;

namespace {

// The stage of the pipeline track a processing run is at, from the step it reports: a run
// claimed but not yet reading its file is fetching it.
std::string stage_of_step(const std::optional<std::string>& step) {
    if (!step) return "downloading";
    if (*step == "text_extraction" || *step == "ocr") return "text_extraction";
    if (*step == "classification") return "grok_triage";
    if (*step == "indexing") return "claude_extraction";
    // Any step not named above shows as text extraction, so a run always has a stage on the track.
    return "text_extraction";
}

// The run's state decides first; the staged mark and the extracted text count only when the row
// has no run at all. A document that already has text but whose new run is queued therefore shows
// as queued, not complete.
void set_progress(DocumentTrace& t, const TraceRow& r) {
    const auto job = r.job_state.value_or("");
    if (job == "queued") {
        t.status = "queued";
        t.stage = "queued";
    } else if (job == "running") {
        t.status = "processing";
        t.stage = stage_of_step(r.job_progress);
    } else if (job == "complete") {
        t.status = "complete";
        t.stage = "complete";
    } else if (job == "failed") {
        t.status = "failed";
        t.stage = r.job_progress ? stage_of_step(r.job_progress) : "text_extraction";
        // The extraction summary is preferred to the run's own error, and the fixed text covers a
        // row with neither, so a failed trace always carries an error.
        t.error = r.extraction_summary ? r.extraction_summary : r.job_error;
        if (!t.error) t.error = "Processing failed";
    } else if (r.job_state) {
        // A run in a state not listed above stops here, so it is not mistaken for a document
        // without a run.
        t.status = "unknown";
        t.stage = "queued";
    } else if (r.staged) {
        t.status = "staged";
        t.stage = "queued";
    } else if (r.text_extracted) {
        t.status = "complete";  // processed before runs were recorded
        t.stage = "complete";
    } else {
        t.status = "unknown";
        t.stage = "queued";
    }
}

}  // namespace

DocumentTrace trace_of(const TraceRow& r) {
    DocumentTrace t;
    t.document_id = r.document_id;
    t.case_id = r.case_id;
    t.filename = r.filename;
    set_progress(t, r);
    // The first attempt is no retry: 3 attempts give 2, while 1 or 0 give 0.
    t.retry_count = r.attempts > 1 ? r.attempts - 1 : 0;
    t.supersession_status = r.supersession_status.value_or("not_applicable");
    t.replaces_document_id = r.replaces_document_id;
    if (t.supersession_status == "refused") t.supersession_reason = r.supersession_reason;
    t.superseded_by = r.superseded_by;
    t.chunk_count = r.chunk_count;
    // The first match wins. A pending or refused version, and a document that was replaced, are
    // reported as such even when they have chunks, so none of them shows as queryable.
    if (t.supersession_status == "pending") {
        t.indexing_status = "supersession_pending";
    } else if (t.supersession_status == "refused") {
        t.indexing_status = "supersession_refused";
    } else if (r.superseded_by) {
        t.indexing_status = "superseded";
    } else if (r.text_extracted && r.has_chunks && r.chunk_count > 0) {
        t.indexing_status = "queryable";
    } else if (t.status == "complete" && !r.text_extracted) {
        t.indexing_status = "no_text";
    } else {
        t.indexing_status = "not_indexed";
    }
    t.document_type = r.document_type;
    t.text_extracted = r.text_extracted;
    t.needs_review = r.needs_review || r.operational_state == "attention_required";
    // Existing intelligence counts as complete even if the latest run failed.
    if (r.has_intelligence) {
        t.intelligence_status = "complete";
    } else if (t.status == "failed" || (t.status == "complete" && !r.text_extracted)) {
        t.intelligence_status = "not_applicable";
    } else {
        t.intelligence_status = "pending";
    }
    t.created_at = r.created_at;
    t.started_at = r.started_at;
    // In any other status the finish time is held back, even if the row has one.
    if (t.status == "complete" || t.status == "failed") t.completed_at = r.finished_at;
    return t;
}

// Boost.JSON finds this by argument-dependent lookup, so it must stay in the namespace of
// DocumentTrace.
void tag_invoke(json::value_from_tag, json::value& jv, const DocumentTrace& t) {
    json::object o;
    o["document_id"] = t.document_id;
    o["case_id"] = t.case_id;
    o["filename"] = t.filename;
    o["status"] = t.status;
    o["stage"] = t.stage;
    util::put_nullable(o, "error", t.error);
    o["retry_count"] = t.retry_count;
    json::object s;
    s["status"] = t.supersession_status;
    util::put_present(s, "replaces_document_id", t.replaces_document_id);
    util::put_present(s, "reason", t.supersession_reason);
    o["supersession"] = std::move(s);
    util::put_nullable(o, "superseded_by", t.superseded_by);
    o["indexing"] = json::object{{"status", t.indexing_status}, {"chunk_count", t.chunk_count}};
    o["queryable"] = t.indexing_status == "queryable";
    util::put_nullable(o, "document_type", t.document_type);
    o["review_state"] =
        json::object{{"text_extracted", t.text_extracted}, {"needs_review", t.needs_review}};
    o["intelligence"] = json::object{{"status", t.intelligence_status}};
    json::object times;
    times["created_at"] = t.created_at;
    util::put_nullable(times, "started_at", t.started_at);
    util::put_nullable(times, "completed_at", t.completed_at);
    o["timestamps"] = std::move(times);
    jv = std::move(o);
}

}  // namespace merid::server::pipeline
