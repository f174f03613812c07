#pragma once
// Case records as the portfolio reads and changes them. Every list read is limited to what the
// caller may see; single-case functions expect the caller to have checked access.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cases/detail_types.hpp"
#include "cases/record.hpp"
#include "http/message.hpp"
#include "store/database.hpp"
#include "store/row.hpp"
#include "util/result.hpp"

namespace merid::server::cases {

struct CaseListFilter {
    std::int64_t limit = 500;
    std::optional<std::string> search;      // every word must occur in the case's names
    std::optional<std::string> county;      // exact, ignoring case
    std::optional<std::string> case_stage;  // exact
    bool include_skeleton = false;          // cases opened from a bare submission, not yet filled
};

// The caller's cases, most recently changed first.
std::vector<CaseListRecord> list_cases(store::Connection& c, const http::Principal& who,
                                       const CaseListFilter& f);

// One list record, or nothing when the case does not exist or the caller may not see it.
std::optional<CaseListRecord> find_case(store::Connection& c, const http::Principal& who,
                                        std::int64_t case_id);

// Records a person's decision on whether the case is hot.
void set_priority(store::Connection& c, std::int64_t case_id, bool is_priority);

// The latest briefing's time and how many live documents arrived after it.
SinceBriefing new_since_briefing(store::Connection& c, std::int64_t case_id);

struct CorrectionWrite {
    std::int64_t case_id = 0;
    std::int64_t user_id = 0;
    std::string_view column;  // one of the correctable fields: it is written into the SQL text
    std::string value;
    std::optional<std::int64_t> source_document_id;
    std::optional<std::string> source_note;
};

// Sets the column and records the correction with the value it replaced, in one transaction.
// Invalid when the source document is not a document of the case; NotFound when the case is gone.
Result<AppliedCorrection> apply_correction(store::Connection& c, const CorrectionWrite& w);

// Reads the identity columns of a `cases` row (id, case_caption … accident_date, is_priority,
// priority_decided) by name.
CaseIdentity read_identity(const store::Row& row);

// "%word%" for a LIKE … ESCAPE '\' match of the literal text.
std::string like_contains(std::string_view word);

}  // namespace merid::server::cases
