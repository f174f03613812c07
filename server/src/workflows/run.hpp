#pragma once
// A drafting workflow run as the store keeps it and the interface reads it.

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>

namespace merid::server::workflows {

inline constexpr const char* kRunKind = "workflow.run";

struct Run {
    std::string run_id;
    std::string template_id;
    std::int64_t case_id = 0;
    std::optional<std::int64_t> job_id;
    std::string status;  // queued | running | complete | failed
    std::string
        stage;  // queued | fetching_facts | searching_caselaw | drafting_document | complete
    std::string work_json;
    std::optional<std::string> output, docx_sha256, file_name, drafter;
    std::string created_by;
    std::optional<std::int64_t> created_by_user;
    std::optional<std::int64_t> provider_user;  // whose model provider drafts; none: local only
    std::string started_at;
    std::optional<std::string> completed_at, error;
    std::int64_t attempts = 0;
};

// The run list's element: `run_id`, `template_id`, `case_id`, `status`, `stage`, `output`,
// `created_by`, `drafter`, `file_name`, `started_at`, `completed_at`, `error` (null when absent).
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const Run& r);

// The status answer: `run_id`, `status`, `stage`, `drafter`, `error`.
boost::json::object status_json(const Run& r);

}  // namespace merid::server::workflows
