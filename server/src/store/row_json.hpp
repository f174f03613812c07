#pragma once
// Column reads of a result row as JSON values: NULL becomes JSON null, or the member is left out.

#include <boost/json.hpp>

#include "store/database.hpp"

namespace merid::server::store {

inline boost::json::value text_or_null(const Statement& st, int col) {
    if (st.is_null(col)) return nullptr;
    return boost::json::string(st.get_text(col));
}

inline boost::json::value int_or_null(const Statement& st, int col) {
    if (st.is_null(col)) return nullptr;
    return st.get_int(col);
}

inline boost::json::value double_or_null(const Statement& st, int col) {
    if (st.is_null(col)) return nullptr;
    return st.get_double(col);
}

// Sets o[key] only when the column is not NULL.
inline void put_text(boost::json::object& o, const char* key, const Statement& st, int col) {
    if (!st.is_null(col)) o[key] = st.get_text(col);
}

inline void put_int(boost::json::object& o, const char* key, const Statement& st, int col) {
    if (!st.is_null(col)) o[key] = st.get_int(col);
}

}  // namespace merid::server::store
