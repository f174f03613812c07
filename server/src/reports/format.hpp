#pragma once
// Values as the interface shows them, so a copied or exported report reads like the screen.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace merid::server::reports {

// "MM/DD/YYYY" of the date part of a "YYYY-MM-DD…" value; nothing when it is not a date.
std::optional<std::string> us_date(std::string_view iso);

// Whole dollars with thousands separators: 1000000 → "$1,000,000", -2500 → "-$2,500".
std::string usd(std::int64_t dollars);

// A 0–1 share as a whole percentage: 0.875 → "88%".
std::string percent(double share);

// An enum key as words: "dispositive_motions" → "Dispositive Motions", "ebt_plaintiff" →
// "EBT Plaintiff", "bill_of_particulars" → "Bill of Particulars".
std::string title_words(std::string_view key);

}  // namespace merid::server::reports
