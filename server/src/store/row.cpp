/*
 * Maps result-column names to indexes once, then passes each read to the statement's current row.
 * It holds a reference, so the statement must outlive it, and step() must have returned true
 * before a value is read.
 */
#include "store/row.hpp"

#include <stdexcept>

namespace merid::server::store {

Row::Row(const Statement& st) : st_(st) {
    const int n = st.column_count();
    names_.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) names_.emplace_back(st.column_name(i));
}

int Row::index(std::string_view name) const {
    // Matching is exact, including case; if two columns share a name, the first one wins.
    for (size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) return static_cast<int>(i);
    }
    throw std::logic_error("the statement returns no column named " + std::string(name));
}

bool Row::is_null(std::string_view name) const {
    return st_.is_null(index(name));
}

std::int64_t Row::integer(std::string_view name) const {
    // NULL reads as 0 here; opt_integer tells the two apart.
    return st_.get_int(index(name));
}

bool Row::flag(std::string_view name) const {
    return st_.get_int(index(name)) != 0;
}

std::string Row::text(std::string_view name) const {
    return st_.get_text(index(name));
}

std::optional<std::string> Row::opt_text(std::string_view name) const {
    return st_.get_opt_text(index(name));
}

std::optional<std::int64_t> Row::opt_integer(std::string_view name) const {
    return st_.get_opt_int(index(name));
}

std::optional<double> Row::opt_real(std::string_view name) const {
    const int i = index(name);
    // Tested first because SQLite would otherwise read NULL as 0.0.
    if (st_.is_null(i)) return std::nullopt;
    return st_.get_double(i);
}

}  // namespace merid::server::store
