#include "pipeline/jobs.hpp"

#include <spdlog/spdlog.h>

#include <boost/json.hpp>
#include <chrono>
#include <optional>

#include "documents/store.hpp"
#include "pipeline/jobs_store.hpp"
#include "pipeline/process.hpp"
#include "pipeline/upload_store.hpp"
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
    const auto job = claim_processing(*conn, owner_, options_.lease_seconds);
    if (!job) return false;
    const auto started = std::chrono::steady_clock::now();
    std::optional<std::string> failure;
    try {
        const auto r = process_document(*conn, *services_.documents, job->document_id);
        if (r) {
            json::object result;
            result["pages"] = r->pages;
            result["passages"] = r->passages;
            result["document_type"] = r->document_type;
            result["confidence"] = r->confidence;
            result["millis"] = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - started)
                                   .count();
            complete_job(*conn, job->id, owner_, json::serialize(result));
            settle_supersession(*conn, job->document_id, std::nullopt);
        } else {
            failure = r.error().detail;
        }
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure) {
        const bool final = job->attempts >= job->max_attempts;
        spdlog::warn("job {} (document {}) attempt {} failed: {}", job->id, job->document_id,
                     job->attempts, *failure);
        fail_attempt(*conn, job->id, owner_, final, *failure);
        if (final && job->document_id > 0) {
            documents::mark_processing_failed(*conn, job->document_id,
                                              "Processing failed: " + *failure);
            settle_supersession(*conn, job->document_id, "Processing failed: " + *failure);
        }
    }
    return true;
}

}  // namespace merid::server::pipeline
