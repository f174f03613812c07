#pragma once
// All SQL of the drafting workflows: runs, their `workflow.run` jobs, and what a draft reads
// about its case beyond the case's facts (lead attorney, firm, documents still processing).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/database.hpp"
#include "util/result.hpp"
#include "workflows/run.hpp"

namespace merid::server::workflows {

struct StartedRun {
    Run run;
    bool created = false;  // false: a run of the template was already queued or running
};
// Queues a run of the template on the case with its job, unless one is queued or running (then
// that one). `provider_user` is the user whose model provider may draft (none: the local drafter
// alone); `at` is the start time (now when absent).
StartedRun start_run(store::Connection& c, const std::string& template_id, std::int64_t case_id,
                     const std::string& created_by, std::optional<std::int64_t> created_by_user,
                     std::optional<std::int64_t> provider_user,
                     const std::optional<std::string>& at = std::nullopt);

std::optional<Run> find_run(store::Connection& c, const std::string& run_id);
// The run without its draft text and work: what the status poll reads.
std::optional<Run> find_run_state(store::Connection& c, const std::string& run_id);
// The case's runs, newest first.
std::vector<Run> runs_of_case(store::Connection& c, std::int64_t case_id);

// Queues a failed run again under a new job, its earlier work cleared. Conflict when the run is
// not failed or another run of its template is active on the case.
Result<Run> requeue_failed(store::Connection& c, const std::string& run_id);

// Removes a complete or failed run (Conflict otherwise); answers the SHA-256 of its draft when
// nothing else refers to those bytes any more, so the caller removes the file.
Result<std::optional<std::string>> delete_run(store::Connection& c, const std::string& run_id);

// The run driven by this job, if any.
std::optional<Run> run_of_job(store::Connection& c, std::int64_t job_id);
// Marks the run running on `stage` with the work done so far.
void set_stage(store::Connection& c, const std::string& run_id, const std::string& stage,
               const std::string& work_json);
// Names the drafter the run is drafting with.
void set_drafter(store::Connection& c, const std::string& run_id, const std::string& drafter);
void count_attempt(store::Connection& c, const std::string& run_id);
// Records the finished draft (whose bytes are already stored whole).
void complete_run(store::Connection& c, const std::string& run_id, const std::string& output,
                  const std::string& docx_sha256, const std::string& file_name,
                  const std::string& drafter, const std::string& at);
void fail_run(store::Connection& c, const std::string& run_id, const std::string& error,
              const std::string& at);

// The first live document of the case that is still being processed, if any.
std::optional<std::int64_t> document_still_processing(store::Connection& c, std::int64_t case_id);

struct Counsel {
    std::string lead_name, lead_email, firm_name;
    std::optional<std::int64_t> lead_user_id;
};
// The case's lead attorney (else any assigned attorney) and that attorney's firm.
Counsel counsel_of(store::Connection& c, std::int64_t case_id);

// The case's `details_json` text.
std::string case_details(store::Connection& c, std::int64_t case_id);

// The full name of a user, else the e-mail address.
std::string user_name(store::Connection& c, std::int64_t user_id);

}  // namespace merid::server::workflows
