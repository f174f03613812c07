#pragma once
// The durable `workflow.run` job. Its stages are true steps, each recorded on the run before it
// starts and its result kept on the run when it ends: `fetching_facts` (the case's facts, refused
// while a document of the case is still being processed), `searching_caselaw` (the reviewed
// authorities the template may cite), `drafting_document` (the draft, by the starter's model
// provider with the local drafter as the fallback, stored whole as a .docx before the run points
// at it). A run interrupted at any point (kill -9 included) is claimed again and redoes only the
// stage it was on; the same draft gives the same bytes, so the store holds one file.

#include <string>

#include "app/services.hpp"
#include "intelligence/material.hpp"
#include "pipeline/jobs_store.hpp"
#include "store/database.hpp"
#include "workflows/draft.hpp"
#include "workflows/run.hpp"

namespace merid::server::workflows {

void run_workflow_job(app::Services& s, store::Connection& c, const pipeline::ClaimedJob& job,
                      const std::string& owner, int lease_seconds);

// The download name: "<short name> - <claimant> - TAR-<case id>.docx".
std::string download_name(const std::string& short_name, const std::string& claimant,
                          std::int64_t case_id);

// Drafts the run's template on its case the way the job does, without storing anything: the
// draft, the drafter that wrote it and the .docx bytes. `provider_user` is the user whose model
// provider may write the narrative (0: the local drafter alone).
struct Drafted {
    Draft draft;
    std::string drafter;
    std::string docx;
};
Drafted draft_run(app::Services& s, store::Connection& c, const Run& run,
                  std::int64_t provider_user);
Drafted draft_run(app::Services& s, store::Connection& c, const Run& run,
                  std::int64_t provider_user, const intelligence::Material& m);

}  // namespace merid::server::workflows
