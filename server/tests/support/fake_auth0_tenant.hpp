/*
 * Stands in for the identity provider so tests can control what a client of it sees. Tests change
 * the state through the setters while requests are answered on their own threads: the mutex guards
 * the key set and profiles, and the switches and counters are atomics. Every request passes
 * through answer(), which counts, waits, checks for an outage and then picks the reply.
 */
#pragma once
// An Auth0 tenant on loopback: its key set (/.well-known/jwks.json, with the Cache-Control the
// test chooses) and its user profile (/userinfo, by bearer token). It can be taken down, slowed
// and asked how often it was called.

#include <atomic>
#include <boost/json.hpp>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_http.hpp"
#include "support/rsa_jwt.hpp"

namespace merid::test {

class FakeAuth0Tenant {
public:
    FakeAuth0Tenant()
        : http_([this](int c, const LoopbackRequest& r) { answer(c, r); },
                LoopbackHttp::Connections::EachOnItsOwnThread) {}
    // Replaces the whole set, so a key left out is no longer published. The keys are turned into
    // text here and the pointers are not kept.
    void serve(std::vector<const RsaTestKey*> keys, std::string cache_control = "max-age=600") {
        std::lock_guard lock(mutex_);
        boost::json::array a;
        for (const auto* k : keys) a.push_back(k->jwk());
        body_ = boost::json::serialize(boost::json::object{{"keys", a}});
        cache_control_ = std::move(cache_control);
    }
    // The profile /userinfo returns for a bearer token.
    void profile(const std::string& token, boost::json::object p) {
        std::lock_guard lock(mutex_);
        profiles_[token] = boost::json::serialize(p);
    }
    void fail(bool down) { down_ = down; }
    void delay(std::chrono::milliseconds d) { delay_ = d; }
    int requests() const { return requests_; }
    int key_set_requests() const { return key_set_requests_; }
    std::string url() const { return http_.origin(); }

private:
    void answer(int c, const LoopbackRequest& r) {
        ++requests_;
        // Sleeps before taking the lock, so a slow answer does not block the setters, and an
        // outage switched on during the wait still applies.
        std::this_thread::sleep_for(delay_.load());
        if (down_) {
            LoopbackHttp::reply(c, 503, R"({"error":"unavailable"})");
            return;
        }
        std::lock_guard lock(mutex_);
        if (r.target == "/.well-known/jwks.json") {
            // Counts key sets actually served; requests during an outage raise only the total.
            ++key_set_requests_;
            LoopbackHttp::reply(c, 200, body_, "application/json",
                                "Cache-Control: " + cache_control_ + "\r\n");
            return;
        }
        const auto auth = r.header("Authorization");
        // Seven is the length of "Bearer " with its blank.
        const auto it =
            auth.rfind("Bearer ", 0) == 0 ? profiles_.find(auth.substr(7)) : profiles_.end();
        if (r.target == "/userinfo" && it != profiles_.end()) {
            LoopbackHttp::reply(c, 200, it->second);
            return;
        }
        LoopbackHttp::reply(c, 401, R"({"error":"invalid_token"})");
    }
    std::mutex mutex_;
    std::string body_ = R"({"keys":[]})", cache_control_;
    std::map<std::string, std::string> profiles_;
    std::atomic<bool> down_{false};
    std::atomic<std::chrono::milliseconds> delay_{std::chrono::milliseconds(0)};
    std::atomic<int> requests_{0}, key_set_requests_{0};
    // Declared last, so it is destroyed first, while the state its handler uses still exists.
    LoopbackHttp http_;
};

}  // namespace merid::test
