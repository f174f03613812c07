#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace merid::server::demo::content {

std::string replace_all(std::string text, std::string_view from, std::string_view to);

// "a", "a and b", "a, b and c"
std::string join_list(const std::vector<std::string>& items, std::string_view conjunction = "and");

// "$1,000,000"
std::string dollars(long long amount);

// "1,250,000"
std::string grouped(long long amount);

std::string upper(std::string text);
std::string capitalize_first(std::string text);

// "twelve" for 0..20, digits beyond.
std::string number_word(int n);

}  // namespace merid::server::demo::content
