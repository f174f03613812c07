#pragma once

#include <span>
#include <string_view>

namespace merid::server::demo::content {

// Names and places for the demo portfolio. Every person, firm, company, court officer and
// hospital is invented; streets, counties and the building-trades union locals are real.

struct CountyProfile {
    std::string_view county;      // "Kings"
    std::string_view locality;    // "Brooklyn" (postal place name of site addresses)
    std::string_view zip_prefix;  // "112"
    int index_base;               // typical leading digits of the county clerk's index numbers
    std::span<const std::string_view> streets;
    std::span<const std::string_view> judges;
    std::span<const std::string_view> hospitals;
    int weight;  // relative share of the portfolio
};

std::span<const CountyProfile> counties();

std::span<const std::string_view> male_first_names();
std::span<const std::string_view> female_first_names();
std::span<const std::string_view> last_names();

std::span<const std::string_view> general_contractors();
std::span<const std::string_view> owner_name_stems();  // "Atlantic Yards" -> "... Owner LLC"
std::span<const std::string_view> carriers();
std::span<const std::string_view> brokers();
std::span<const std::string_view> plaintiff_firms();
std::span<const std::string_view> co_defense_firms();
std::span<const std::string_view> weather_conditions();
// The union local a tradesperson of this trade would belong to.
std::string_view union_local_for(std::string_view trade);

}  // namespace merid::server::demo::content
