#pragma once
// Reads the current row of a statement by result-column name, so a reordered SELECT list cannot
// shift values into the wrong fields. Plain column references go by their column name
// (`c.case_caption` is "case_caption"); expressions need an AS name. Asking for a name the
// statement does not return is a programming error and throws std::logic_error.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/database.hpp"

namespace merid::server::store {

class Row {
public:
    // Reads the statement's column names once; the row itself is read at each call, so one
    // Row serves every step() of its statement.
    explicit Row(const Statement& st);

    bool is_null(std::string_view name) const;
    std::int64_t integer(std::string_view name) const;
    bool flag(std::string_view name) const;  // a non-zero integer
    std::string text(std::string_view name) const;
    std::optional<std::string> opt_text(std::string_view name) const;
    std::optional<std::int64_t> opt_integer(std::string_view name) const;
    std::optional<double> opt_real(std::string_view name) const;

private:
    int index(std::string_view name) const;

    const Statement& st_;
    std::vector<std::string> names_;
};

}  // namespace merid::server::store
