/*
 * Holds the application's names and version as views over string literals, whose terminators let
 * run() pass data() straight to printf.
 */
#pragma once

#include <string_view>

namespace merid::host::identity {

inline constexpr std::string_view product_name = "Merid Intelligence";
inline constexpr std::string_view version = "8.7.0";
inline constexpr std::string_view bundle_identifier = "com.meridintelligence.app";
inline constexpr std::string_view package_name = "merid-intelligence";
inline constexpr std::string_view package_description = "Merid Intelligence Desktop Application";

}  // namespace merid::host::identity
