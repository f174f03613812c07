#include "pipeline/jobs.hpp"

#include <spdlog/spdlog.h>

#include <boost/json.hpp>
#include <chrono>

#include "pipeline/process.hpp"
#include "util/crypto.hpp"

namespace merid::server::pipeline {

namespace json = boost::json;

JobRunner::JobRunner(app::Services& services, RunnerOptions options)
    : services_(services), options_(options), owner_("worker-" + util::random_token(8)) {}

JobRunner::~JobRunner() {
    stop();
}

void JobRunner::start() {
    for (int i = 0; i < options_.workers; ++i) threads_.emplace_back([this] { loop(); });
}

void JobRunner::stop() {
    stopping_ = true;
    cv_.notify_all();
    for (auto& t : threads_) {
        if (t.joinable()) t.join();
    }
    threads_.clear();
}

void JobRunner::wake() {
    cv_.notify_all();
}

int JobRunner::drain() {
    int n = 0;
    while (run_one()) ++n;
    return n;
}

void JobRunner::loop() {
    while (!stopping_) {
        bool worked = false;
        try {
            worked = run_one();
        } catch (const std::exception& e) {
            spdlog::error("job runner: {}", e.what());
        }
        if (!worked) {
            std::unique_lock lock(mutex_);
            cv_.wait_for(lock, std::chrono::milliseconds(500), [this] { return stopping_.load(); });
        }
    }
}

bool JobRunner::run_one() {
    auto conn = services_.db->lease();
    const auto now = store::now_iso();
    std::int64_t job_id = 0, document_id = 0, attempts = 0, max_attempts = 0;
    {
        auto claim = conn->prepare(
            "UPDATE jobs SET state = 'running', lease_owner = ?, lease_expires = ?, "
            "attempts = attempts + 1, started_at = coalesce(started_at, ?) "
            "WHERE id = (SELECT id FROM jobs WHERE kind = 'document.process' AND "
            "(state = 'queued' OR (state = 'running' AND lease_expires < ?)) ORDER BY id LIMIT 1) "
            "RETURNING id, document_id, attempts, max_attempts");
        claim.bind_all(owner_, store::iso_from_now(options_.lease_seconds), now, now);
        if (!claim.step()) return false;
        job_id = claim.get_int(0);
        document_id = claim.is_null(1) ? 0 : claim.get_int(1);
        attempts = claim.get_int(2);
        max_attempts = claim.get_int(3);
    }
    const auto started = std::chrono::steady_clock::now();
    try {
        const auto r = process_document(*conn, *services_.documents, document_id);
        json::object result;
        result["pages"] = r.pages;
        result["passages"] = r.passages;
        result["document_type"] = r.document_type;
        result["confidence"] = r.confidence;
        result["millis"] = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - started)
                               .count();
        conn->prepare(
                "UPDATE jobs SET state = 'complete', result = ?, error = NULL, finished_at = ?, "
                "lease_owner = NULL, lease_expires = NULL WHERE id = ? AND lease_owner = ?")
            .bind_all(json::serialize(result), store::now_iso(), job_id, owner_)
            .run();
    } catch (const std::exception& e) {
        const bool final = attempts >= max_attempts;
        spdlog::warn("job {} (document {}) attempt {} failed: {}", job_id, document_id, attempts,
                     e.what());
        conn->prepare(
                "UPDATE jobs SET state = ?, error = ?, lease_owner = NULL, lease_expires = NULL, "
                "finished_at = CASE WHEN ? THEN ? ELSE NULL END WHERE id = ? AND lease_owner = ?")
            .bind_all(final ? "failed" : "queued", std::string(e.what()), final, store::now_iso(),
                      job_id, owner_)
            .run();
        if (final && document_id > 0) {
            conn->prepare(
                    "UPDATE documents SET operational_state = 'attention_required', "
                    "extraction_summary = ? WHERE id = ?")
                .bind_all(std::string("Processing failed: ") + e.what(), document_id)
                .run();
        }
    }
    return true;
}

}  // namespace merid::server::pipeline
