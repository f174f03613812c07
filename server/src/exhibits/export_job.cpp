/*
 * Runs one claimed job, which is either an export or the expiry of an earlier one, as its payload
 * tells. An export checks the requested documents against the case, builds a binder or ZIP into a
 * ".part" file, and renames it when whole. The links, the job's completion, the expiry job and the
 * case event are then stored in one transaction. A failure the builder returns ends the job, while
 * an exception leaves it to be tried again until its attempts run out.
 */
#include "exhibits/export_job.hpp"

#include <spdlog/spdlog.h>

#include <boost/json.hpp>
#include <filesystem>

#include "exhibits/binder.hpp"
#include "exhibits/exhibit.hpp"
#include "exhibits/store.hpp"
#include "exhibits/zip_export.hpp"
#include "messages/store.hpp"
#include "pipeline/job_payload.hpp"
#include "util/crypto.hpp"

namespace merid::server::exhibits {

namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

// Keeps the order of `ids`, which later decides the letters. A document of another case is listed
// without its name, so the result does not reveal it.
ExportPlan plan_export(store::Connection& c, std::int64_t case_id,
                       const std::vector<std::int64_t>& ids) {
    ExportPlan plan;
    plan.case_id = case_id;
    plan.caption = caption_of(c, case_id);
    for (const auto id : ids) {
        const auto src = exhibit_source(c, id);
        if (!src || src->case_id != case_id) {
            plan.skipped.push_back({id, std::nullopt, "Not a document of this case."});
            continue;
        }
        // Takes the first name that is not empty, else one made from the id, such as "Document
        // #42".
        const std::string name = !src->filename.empty() ? src->filename
                                 : !src->original_filename.empty()
                                     ? src->original_filename
                                     : "Document #" + std::to_string(id);
        if (!src->live) {
            plan.skipped.push_back({id, name, "No longer one of the case's documents."});
            continue;
        }
        Exhibit e;
        e.source = *src;
        e.name = name;
        plan.exhibits.push_back(std::move(e));
    }
    return plan;
}

}  // namespace

void run_export_job(app::Services& s, store::Connection& c, const pipeline::ClaimedJob& job,
                    const std::string& owner, int lease_seconds, const Clock& clock) {
    const auto payload = pipeline::payload_object(job.payload);
    // The default 0 marks an ordinary export; a positive value is the export job whose links are
    // to expire.
    if (const auto target = pipeline::payload_int(payload, "expire_export", 0); target > 0) {
        // Due when the links expire; an early claim waits for the rest.
        expire_due(c, s, clock());
        const auto row = find_export(c, target);
        // Still live after the sweep means it is not due yet, so the job is put back with the same
        // payload. A missing or already expired export has nothing left to do and completes.
        if (row && !row->expired && row->expires_at) {
            pipeline::defer_job(c, job.id, owner, 60, job.payload);
            return;
        }
        pipeline::complete_job(c, job.id, owner, "{}");
        return;
    }
    expire_due(c, s, clock());
    const auto row = find_export(c, job.id);
    if (!row) {
        // Final at once, since another attempt would find no record either.
        pipeline::fail_attempt(c, job.id, owner, true, "The export record is missing.");
        return;
    }
    auto plan = plan_export(c, row->case_id, pipeline::payload_ids(payload, "document_ids"));
    const bool binder = row->format == "binder";
    const auto dir = exports_dir(s);
    fs::create_directories(dir);
    // Named after the job, so a repeated run writes to the same path and leaves no second file.
    const std::string file_name = std::to_string(job.id) + (binder ? ".pdf" : ".zip");
    const auto part = dir / (file_name + ".part");
    std::error_code ec;
    // Clears what an interrupted run may have left; the error is not looked at.
    fs::remove(part, ec);

    // Reporting a step also renews the lease, so the builders need to report more often than
    // `lease_seconds` for this worker to keep the job.
    const Progress progress = [&](const std::string& step) {
        pipeline::set_job_progress(c, job.id, step);
        pipeline::renew_lease(c, job.id, owner, lease_seconds);
    };
    std::optional<ExportFailure> failure;
    try {
        if (plan.exhibits.empty()) {
            failure = ExportFailure{"None of the documents is one of this case's documents."};
        } else if (binder) {
            failure = build_binder(plan, c, *s.documents, part, progress);
        } else {
            failure = build_zip(plan, *s.documents, part, progress);
        }
    } catch (const std::exception& e) {
        fs::remove(part, ec);
        // With max_attempts 3, a failure in attempts 1 or 2 can be retried and one in attempt 3 is
        // final.
        const bool final = job.attempts >= job.max_attempts;
        spdlog::warn("exhibit export {} attempt {} failed: {}", job.id, job.attempts, e.what());
        pipeline::fail_attempt(c, job.id, owner, final,
                               "The export could not be built (" + std::string(e.what()) + ").");
        return;
    }
    if (failure) {
        fs::remove(part, ec);
        // Final, because the same documents would run into the same limit or reason again.
        pipeline::fail_attempt(c, job.id, owner, true, failure->reason);
        return;
    }
    const auto size = static_cast<std::int64_t>(fs::file_size(part));
    // Within one directory the rename replaces any earlier file in a single step, so the final
    // name never shows a half-written export. It comes before the transaction: if the run stops in
    // between, the next one overwrites the file.
    fs::rename(part, dir / file_name);

    json::array exhibits, skipped;
    for (const auto& e : plan.exhibits) exhibits.push_back(exhibit_json(e));
    for (const auto& k : plan.skipped) skipped.push_back(skipped_json(k));
    json::object result;
    result["format"] = row->format;
    result["exhibit_count"] = plan.exhibits.size();
    result["exhibits"] = std::move(exhibits);
    result["skipped"] = std::move(skipped);
    result["bytes"] = size;

    // Each run draws a new nonce. The nonce is stored with the hashes, so the tokens can be
    // derived again without being stored themselves.
    const auto nonce = util::random_token(32);
    const auto tokens = link_tokens(s, job.id, nonce);
    const auto expires = iso_utc(clock() + kLinkLifetime);
    // All of this commits together, so a completed job always has its links recorded and its
    // expiry queued.
    store::Transaction tx(c);
    record_export_file(c, job.id, file_name, size, nonce, util::sha256_hex(tokens.download),
                       util::sha256_hex(tokens.share), expires);
    pipeline::complete_job(c, job.id, owner, json::serialize(result));
    queue_expiry(c, job.id, row->case_id, expires);
    const auto n = plan.exhibits.size();
    messages::record_event(c, row->case_id, "exhibit_export_completed", std::to_string(job.id),
                           std::string(binder ? "Exhibit binder" : "Exhibit ZIP") + " ready — " +
                               std::to_string(n) + (n == 1 ? " exhibit" : " exhibits"),
                           row->requested_by);
    tx.commit();
}

}  // namespace merid::server::exhibits
