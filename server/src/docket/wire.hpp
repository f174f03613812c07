#pragma once
// The docket provider's wire format, all of it: the paths of its API and the JSON it answers.
//
//   GET  {base}/cases?index_number=<n>&court=<c>  → {"cases": [{"id", "case_number",
//                                                    "caption", "primary"}]}
//   GET  {base}/cases/{id}/entries[?page=<token>]  → {"entries": [entry], "next_page": token|null}
//        entry: {"id", "docket_number", "filed_date", "entry_date", "name", "description",
//                "text", "type" ("document" | "event"), "document_id", "requires_order"}
//   GET  {base}/documents/{id}/download            → the PDF
//   POST {base}/documents/{id}/orders              → {"order_id"}
//   GET  {base}/orders/{id}                        → {"status" ("pending" | "complete" |
//                                                    "failed"), "document_id", "error"}
// Requests carry "Authorization: Bearer <key>". 401/403 refuse the key, 402 is an exhausted
// purchase quota, 429 and 503 ask to wait (Retry-After, seconds), 404 names nothing.

#include <optional>
#include <string>
#include <vector>

#include "docket/provider.hpp"

namespace merid::server::docket::wire {

std::string cases_path(const std::string& index_number, const std::optional<std::string>& court);
std::string entries_path(const std::string& case_id, const std::optional<std::string>& page);
std::string download_path(const std::string& document_id);
std::string order_path(const std::string& document_id);
std::string order_status_path(const std::string& order_id);

// Readers of the answers; a body that is not the expected shape throws ProviderError
// (Unavailable).
std::vector<ProviderCase> read_cases(const std::string& body);
EntryPage read_entries(const std::string& body);
std::string read_order_id(const std::string& body);
OrderState read_order_state(const std::string& body);

}  // namespace merid::server::docket::wire
