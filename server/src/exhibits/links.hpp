#pragma once
// The export's file on disk and its two capability links: 256-bit tokens derived from a nonce
// with the service's own key, kept in the store only as SHA-256 hashes, valid for 48 hours.
// When they expire the file is deleted.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "app/services.hpp"
#include "store/database.hpp"

namespace merid::server::exhibits {

using TimePoint = std::chrono::system_clock::time_point;
// Where expiry reads the time; tests give their own.
using Clock = std::function<TimePoint()>;
Clock system_clock();

inline constexpr std::chrono::hours kLinkLifetime{48};

// UTC as "YYYY-MM-DDTHH:MM:SSZ" (ordered as text).
std::string iso_utc(TimePoint t);

struct LinkTokens {
    std::string download;
    std::string share;
};

// The tokens of the export's links, from its nonce and the service's key.
LinkTokens link_tokens(const app::Services& s, std::int64_t job_id, const std::string& nonce);

// The absolute addresses of the links (opened without a session).
std::string link_url(const app::Services& s, const std::string& token);

// Where finished exports live.
std::filesystem::path exports_dir(const app::Services& s);

// Deletes the files of every export whose links expired by `now` and marks them expired;
// returns how many.
int expire_due(store::Connection& c, const app::Services& s, TimePoint now);

}  // namespace merid::server::exhibits
