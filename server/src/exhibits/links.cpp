/*
 * Derives an export's link tokens and removes its file once they expire. The tokens depend only on
 * the service key, job id and nonce, so they can be recomputed when needed.
 */
#include "exhibits/links.hpp"

#include <spdlog/spdlog.h>

#include <ctime>

#include "exhibits/store.hpp"
#include "util/crypto.hpp"

namespace merid::server::exhibits {

Clock system_clock() {
    return [] { return std::chrono::system_clock::now(); };
}

std::string iso_utc(TimePoint t) {
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

LinkTokens link_tokens(const app::Services& s, std::int64_t job_id, const std::string& nonce) {
    // The job id, nonce and closing word all enter the HMAC, so the two links of an export differ.
    // Changing this text would change the tokens of existing exports.
    const auto base = "exhibit-export:" + std::to_string(job_id) + ":" + nonce + ":";
    return {util::base64url_encode(util::hmac_sha256(s.secrets_key, base + "download")),
            util::base64url_encode(util::hmac_sha256(s.secrets_key, base + "share"))};
}

std::string link_url(const app::Services& s, const std::string& token) {
    return s.app_url("/api/exhibits/links/" + token);
}

std::filesystem::path exports_dir(const app::Services& s) {
    return s.config.data_dir / "exports";
}

int expire_due(store::Connection& c, const app::Services& s, TimePoint now) {
    // One time serves for both finding and marking.
    const auto at = iso_utc(now);
    int n = 0;
    for (const auto job_id : due_expiries(c, at)) {
        const auto row = find_export(c, job_id);
        if (row && row->file_name) {
            // A file already gone is no error, and a failed removal is logged without stopping the
            // others.
            std::error_code ec;
            std::filesystem::remove(exports_dir(s) / *row->file_name, ec);
            if (ec) spdlog::warn("exhibit export {}: file not removed: {}", job_id, ec.message());
        }
        if (mark_expired(c, job_id, at)) ++n;
    }
    return n;
}

}  // namespace merid::server::exhibits
