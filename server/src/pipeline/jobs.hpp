#pragma once
// Durable background work. Jobs live in the store; a worker leases one at a time, and a lease
// that runs out (its worker stopped or crashed) lets another worker take the job again, so work
// resumes after a restart. A failed attempt goes back to the queue until its attempts run out.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/services.hpp"

namespace merid::server::pipeline {

struct RunnerOptions {
    int workers = 1;
    int lease_seconds = 120;
};

// Makes the work a stopped or killed service held claimable at once. Called at start, while
// the service holds the data directory's lock and before any worker starts.
void reclaim_interrupted_jobs(app::Services& services);

class JobRunner {
public:
    JobRunner(app::Services& services, RunnerOptions options);
    ~JobRunner();
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    void start();
    // Lets the running jobs finish, then returns.
    void stop();
    // Tells idle workers that new work is queued.
    void wake();

    // Runs queued work until none is left (used by tools and tests); returns jobs finished.
    int drain();
    // Runs the oldest due job, if any; false when none was waiting.
    bool run_one();

private:
    void loop();

    app::Services& services_;
    RunnerOptions options_;
    std::string owner_;
    std::atomic<bool> stopping_{false};
    bool woken_ = false;  // new work was announced since the last look (under mutex_)
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::thread> threads_;
};

}  // namespace merid::server::pipeline
