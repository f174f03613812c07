#pragma once
// Person-confirmed corrections of case fields, each kept with who, when, the old and new value,
// the source document and a note, so the record's history can be audited.

#include <cstdint>
#include <optional>
#include <string>

#include "cases/detail_types.hpp"
#include "store/database.hpp"
#include "util/result.hpp"

namespace merid::server::cases {

struct FieldCorrection {
    std::string field;
    std::string value;
    std::optional<std::int64_t> source_document_id;
    std::optional<std::string> source_note;
};

// Checks the field and value (Invalid, naming what is wrong), applies the correction and records
// it.
Result<AppliedCorrection> correct_field(store::Connection& c, std::int64_t case_id,
                                        std::int64_t user_id, const FieldCorrection& f);

// True for a real calendar date written YYYY-MM-DD.
bool is_iso_date(const std::string& s);

// True for one of the litigation stage keys a case may hold.
bool is_case_stage(const std::string& s);

}  // namespace merid::server::cases
