#pragma once
// The report templates the service defines, in catalogue order.

#include <string_view>
#include <vector>

#include "reports/report.hpp"

namespace merid::server::reports {

inline constexpr std::string_view kCasesByStage = "cases_by_stage_county";
inline constexpr std::string_view kAppearances = "appearances_next_90_days";
inline constexpr std::string_view kDocumentsAwaitingReview = "documents_awaiting_review";
inline constexpr std::string_view kDefenseSpend = "defense_spend_budget";

const std::vector<ReportTemplate>& catalogue();

// The template with this id; nothing for an unknown id.
const ReportTemplate* find_template(std::string_view id);

}  // namespace merid::server::reports
