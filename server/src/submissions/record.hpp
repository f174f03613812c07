#pragma once
// A case submission as the client firm and the operator's review read it.

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace merid::server::submissions {

struct SubmissionFile {
    std::int64_t id = 0;
    std::string name;
    std::int64_t size = 0;
    std::optional<std::string> content_type;
    std::vector<std::string> flags;
    std::optional<std::string> sha256;  // set once its bytes are stored
};

struct Submission {
    std::int64_t id = 0;
    std::int64_t org_id = 0;
    std::string org_name;
    std::optional<std::int64_t> submitted_by;
    std::optional<std::string> submitted_by_email;
    std::optional<std::string> case_caption;
    std::string status;  // draft | submitted | approved | rejected
    std::int64_t file_count = 0;
    std::int64_t total_bytes = 0;
    std::string cost_estimate;  // JSON object text
    std::optional<std::string> reject_reason;
    std::optional<std::int64_t> case_id;
    std::string created_at;
    std::optional<std::string> submitted_at;
    std::vector<SubmissionFile> manifest;  // in the order declared
};

// Manifest entries carry `r2_key` (the stored-bytes key, null until uploaded); the optional
// fields of the submission are null when unset.
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const Submission& s);

struct ApprovalResult {
    std::int64_t case_id = 0;
    bool created_case = false;
    std::int64_t documents_staged = 0;
    std::int64_t duplicates_skipped = 0;
    bool batch_already_running = false;
    std::optional<std::string> batch_error;
};

// `batch_error` is null when the processing run was queued.
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const ApprovalResult& r);

}  // namespace merid::server::submissions
