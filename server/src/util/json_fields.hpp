#pragma once
// The two ways a record's optional field reaches JSON: left out when absent, or present as null.
// Each value type's mapping says which, field by field; the interface depends on the difference.

#include <boost/json.hpp>
#include <optional>
#include <string_view>

namespace merid::server::util {

// o[key] = the value; no member at all when there is none.
template <class T>
void put_present(boost::json::object& o, std::string_view key, const std::optional<T>& v) {
    if (v) o[key] = boost::json::value_from(*v);
}

// o[key] = the value, or JSON null when there is none.
template <class T>
void put_nullable(boost::json::object& o, std::string_view key, const std::optional<T>& v) {
    o[key] = v ? boost::json::value_from(*v) : boost::json::value(nullptr);
}

}  // namespace merid::server::util
