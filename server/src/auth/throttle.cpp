/*
 * Works out how long a sign-in must wait, by counting stored failures inside a sliding window,
 * once for the account and once for the client address. retry_after runs wait_for on both and
 * keeps the longer wait, and blocked_detail words a number of seconds for the refusal. The object
 * holds only its limits: the failures are rows in the database, which record_failure adds and
 * clear_account removes.
 */
#include "auth/throttle.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "auth/throttle_store.hpp"

namespace merid::server::auth {

namespace {

using SystemClock = std::chrono::system_clock;

// A stored timestamp ("2026-01-02T13:49:07.725Z"); nothing when it is not one.
std::optional<SystemClock::time_point> parse_iso(const std::string& text) {
    std::tm tm{};
    int millis = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3dZ", &tm.tm_year, &tm.tm_mon,
                    &tm.tm_mday, &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &millis) != 7) {
        return std::nullopt;
    }
    // std::tm counts years from 1900 and months from 0, so 2026-01 is stored as 126 and 0.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // The trailing Z means UTC, hence timegm; mktime would take the fields as local time and shift
    // every wait.
    return SystemClock::from_time_t(::timegm(&tm)) + std::chrono::milliseconds(millis);
}

}  // namespace

// With a limit of 5 and 7 failures the offset is 2, the third oldest: once it leaves the window, 4
// remain.
std::optional<std::int64_t> SignInThrottle::wait_for(store::Connection& c, const char* scope,
                                                     const std::string& subject, int limit) const {
    const auto since = store::iso_from_now(-limits_.window_seconds);
    const auto failures = count_failures(c, scope, subject, since);
    if (failures < limit) return std::nullopt;
    // Open again once enough of them have left the window to bring the count below the limit.
    const auto freeing = failure_at(c, scope, subject, since, failures - limit);
    const auto at = freeing ? parse_iso(*freeing) : std::nullopt;
    // Without a usable time the subject still waits, for a full window.
    if (!at) return limits_.window_seconds;
    const auto open_at = *at + std::chrono::seconds(limits_.window_seconds);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(open_at - SystemClock::now()).count();
    // Rounds up, so 1500 ms gives 2 s, and gives at least 1 when the row leaves the window during
    // this call.
    return std::max<std::int64_t>(1, (millis + 999) / 1000);
}

std::optional<std::int64_t> SignInThrottle::retry_after(store::Connection& c,
                                                        const std::string& account,
                                                        const std::string& address) const {
    const auto by_account = wait_for(c, "account", account, limits_.per_account);
    const auto by_address = wait_for(c, "address", address, limits_.per_address);
    if (!by_account) return by_address;
    if (!by_address) return by_account;
    return std::max(*by_account, *by_address);
}

void SignInThrottle::record_failure(store::Connection& c, const std::string& account,
                                    const std::string& address) const {
    // Old rows carry no information once outside the window.
    record_failures(c, account, address, store::iso_from_now(-limits_.window_seconds));
}

void SignInThrottle::clear_account(store::Connection& c, const std::string& account) const {
    clear_account_failures(c, account);
}

std::string blocked_detail(std::int64_t retry_seconds) {
    std::string when;
    if (retry_seconds < 60) {
        when = retry_seconds == 1 ? "1 second" : std::to_string(retry_seconds) + " seconds";
    } else {
        // Rounds up as well: 60 seconds reads as 1 minute, 61 as 2 minutes.
        const auto minutes = (retry_seconds + 59) / 60;
        when = minutes == 1 ? "1 minute" : std::to_string(minutes) + " minutes";
    }
    return "Too many failed sign-in attempts. Try again in " + when + ".";
}

}  // namespace merid::server::auth
