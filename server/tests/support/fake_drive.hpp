/*
 * Runs an in-process HTTP server that a test fills with items and then points its client at
 * through base() and token_url(). Each request goes to handle(), which logs its line, answers
 * /token, and otherwise demands a bearer token issued there before it serves a listing, an export,
 * a download or metadata. Items, logs and issued tokens are shared between the test's thread and
 * the listener's, so they are kept under one mutex, while one-shot faults and the token count are
 * atomics. Keys, refresh tokens and faults are to be set before the client's first request.
 */
#pragma once
// Google Drive's v3 REST API and Google's token endpoint on loopback, for tests: folders with
// children served two to a page, shortcuts, Docs-native files that only export, downloads, and
// the faults a real service shows (a token refused once, a 429 with Retry-After). It checks a
// service account's RS256 assertion against the public key it was given.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <atomic>
#include <boost/json.hpp>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_http.hpp"
#include "util/crypto.hpp"

namespace merid::test {

// The listener starts during construction and its callback holds `this`, so the object must stay
// where it was built; the LoopbackHttp member, which can't be copied, enforces that.
class FakeDrive {
public:
    // One entry of the drive, found by `id` and listed under its single `parent`. `mime_type`
    // decides whether it downloads or exports, and `size` is reported as given, without being
    // compared with `bytes`.
    struct Item {
        std::string id, name, mime_type, parent;
        std::string bytes;                 // served by alt=media (or export)
        std::optional<std::int64_t> size;  // declared; none for Docs-native files
        std::string shortcut_target;       // for a shortcut
        std::string shortcut_target_mime;
        std::int64_t stream_bytes = 0;  // when > 0: serve this many bytes of 'x' instead
    };

    // A fresh RSA key pair as PEM texts (private, public), for a service account's key file.
    static std::pair<std::string, std::string> rsa_key_pair() {
        // The unique_ptr deleters free the OpenSSL objects on every way out, an exception
        // included.
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(2048), &EVP_PKEY_free);
        std::pair<std::string, std::string> out;
        for (const bool priv : {true, false}) {
            std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
            if (priv) {
                // No cipher and no passphrase are passed, so the private key is written
                // unencrypted and can be read back without a prompt.
                PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr,
                                         nullptr);
            } else {
                PEM_write_bio_PUBKEY(bio.get(), key.get());
            }
            char* data = nullptr;
            // `data` points into the BIO's own buffer, so the text must be copied out before the
            // BIO is freed at the end of this pass.
            const auto n = BIO_get_mem_data(bio.get(), &data);
            (priv ? out.first : out.second).assign(data, static_cast<std::size_t>(n));
        }
        return out;
    }

    // The port is picked by the system when the listener binds, so the address has to be asked for
    // at run time and differs between instances.
    std::string base() const { return server_.origin(); }
    std::string token_url() const { return base() + "/token"; }

    // Adding an id a second time replaces the earlier item. It may be called while requests are
    // being served, since the lookups take the same mutex.
    void add(Item i) {
        std::lock_guard lock(mutex_);
        items_[i.id] = std::move(i);
    }
    // The public key (PEM) a service account's assertion must verify with.
    void expect_assertion_key(std::string pem) { public_key_pem_ = std::move(pem); }
    // Read by the token exchange without the mutex, so set it before the client asks for a token.
    void expect_refresh_token(std::string t) { refresh_token_ = std::move(t); }
    // The first request with the first token issued is answered 401.
    void refuse_first_token() { refuse_first_token_ = true; }
    // The first listing request is answered 429 with this Retry-After.
    void rate_limit_first_listing(int seconds) { rate_limit_seconds_ = seconds; }

    // Counts refused token requests as well as granted ones, so it can exceed the size of
    // issued_tokens().
    int token_requests() const { return token_requests_; }
    // Returns a copy taken under the lock, in order of arrival, token requests and refused
    // requests included.
    std::vector<std::string> request_lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::vector<std::string> issued_tokens() const {
        std::lock_guard lock(mutex_);
        return issued_;
    }
    // Assertions are kept whether or not they verified, so a test can examine one that was turned
    // down.
    std::vector<std::string> seen_assertions() const {
        std::lock_guard lock(mutex_);
        return assertions_;
    }

private:
    // Undoes form encoding: "a%20b+c" becomes "a b c". A '%' without two characters after it is
    // kept as it stands.
    static std::string decode(std::string_view s) {
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '%' && i + 2 < s.size()) {
                out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
                i += 2;
            } else if (s[i] == '+') {
                out += ' ';
            } else {
                out += s[i];
            }
        }
        return out;
    }
    // Splits on '&' and '=' before decoding, so an encoded separator stays inside its value:
    // "q=a%26b&x" gives q = "a&b" and x = "". When a name repeats, the last value wins.
    static std::map<std::string, std::string> params(std::string_view q) {
        std::map<std::string, std::string> out;
        while (!q.empty()) {
            const auto amp = q.find('&');
            const auto part = q.substr(0, amp);
            const auto eq = part.find('=');
            out[decode(part.substr(0, eq))] =
                eq == std::string_view::npos ? "" : decode(part.substr(eq + 1));
            if (amp == std::string_view::npos) break;
            q.remove_prefix(amp + 1);
        }
        return out;
    }
    static void send_all(int c, std::string_view s) { LoopbackHttp::send_all(c, s); }
    static void reply(int c, int status, const std::string& body, const std::string& extra = "",
                      const char* type = "application/json") {
        LoopbackHttp::reply(c, status, body, type, extra);
    }
    static std::string meta_json(const Item& i) {
        boost::json::object o{{"id", i.id}, {"name", i.name}, {"mimeType", i.mime_type}};
        // Written as a string, the way Drive's JSON carries 64-bit numbers, and left out
        // altogether when no size is declared.
        if (i.size) o["size"] = std::to_string(*i.size);
        if (!i.shortcut_target.empty()) {
            o["shortcutDetails"] = boost::json::object{{"targetId", i.shortcut_target},
                                                       {"targetMimeType", i.shortcut_target_mime}};
        }
        return boost::json::serialize(o);
    }

    // The signature covers everything before the last dot, header and claims still in base64url,
    // so those bytes are verified as received. Only the signature is judged; a test that cares
    // about the claims reads them from seen_assertions(). With no key set, the PEM parse yields
    // null and the answer is false.
    bool verify_assertion(const std::string& jwt) const {
        const auto last = jwt.rfind('.');
        if (last == std::string::npos) return false;
        std::string sig;
        if (!server::util::base64url_decode(jwt.substr(last + 1), sig)) return false;
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(
            BIO_new_mem_buf(public_key_pem_.data(), static_cast<int>(public_key_pem_.size())),
            &BIO_free);
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
            PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
        if (!key || !ctx) return false;
        if (EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1)
            return false;
        return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig.data()),
                                sig.size(), reinterpret_cast<const unsigned char*>(jwt.data()),
                                last) == 1;
    }

    void handle(int c, const LoopbackRequest& r) {
        const auto& line = r.line;
        const auto& body = r.body;
        std::string auth = r.header("Authorization");
        // Any scheme other than Bearer leaves this empty, which the token check below answers with
        // 401.
        auth = auth.rfind("Bearer ", 0) == 0 ? auth.substr(7) : "";
        const auto& target = r.target;
        const auto qmark = target.find('?');
        const auto path = target.substr(0, qmark);
        const auto q = params(qmark == std::string::npos ? "" : target.substr(qmark + 1));
        {
            // Held just for the push: issued_tokens() locks the same non-recursive mutex later on,
            // and replies are sent without it.
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        }
        if (path == "/token") {
            ++token_requests_;
            const auto form = params(body);
            bool ok = false;
            if (form.count("assertion")) {
                std::lock_guard lock(mutex_);
                assertions_.push_back(form.at("assertion"));
                ok = form.at("grant_type") == "urn:ietf:params:oauth:grant-type:jwt-bearer" &&
                     verify_assertion(form.at("assertion"));
            } else if (form.count("refresh_token")) {
                ok = form.at("grant_type") == "refresh_token" &&
                     form.at("refresh_token") == refresh_token_;
            }
            if (!ok) return reply(c, 400, R"({"error":"invalid_grant"})");
            // The number comes from the request count, so tokens are distinct; if the first
            // request is refused and the second granted, the first token issued ends in 2.
            std::string token = "ya29.fake-" + std::to_string(token_requests_.load());
            {
                std::lock_guard lock(mutex_);
                issued_.push_back(token);
            }
            return reply(
                c, 200,
                R"({"access_token":")" + token + R"(","token_type":"Bearer","expires_in":3599})");
        }
        // Tokens never expire here: any token issued earlier is accepted, even after a newer one
        // is handed out.
        std::vector<std::string> issued = issued_tokens();
        if (auth.empty() || std::find(issued.begin(), issued.end(), auth) == issued.end())
            return reply(c, 401, R"({"error":{"code":401}})");
        // The flag is cleared as the fault fires, so the same token passes if sent again, and a
        // client that fetched a new one passes as well.
        if (refuse_first_token_ && auth == issued.front()) {
            refuse_first_token_ = false;
            return reply(c, 401, R"({"error":{"code":401,"message":"Invalid Credentials"}})");
        }
        const std::string files = "/drive/v3/files";
        if (path == files) {
            if (rate_limit_seconds_ > 0) {
                // exchange(0) takes the delay and switches the fault off in one step, so the retry
                // gets a real listing.
                const auto s = rate_limit_seconds_.exchange(0);
                return reply(c, 429, R"({"error":{"code":429}})",
                             "Retry-After: " + std::to_string(s) + "\r\n");
            }
            const auto query = q.count("q") ? q.at("q") : "";
            // The query must open with the parent's id in single quotes: from "'root' in parents"
            // the closing quote is at 5, so substr(1, 4) gives "root". The rest of the query is
            // ignored.
            const auto parent = query.substr(1, query.find('\'', 1) - 1);
            std::vector<Item> children;
            {
                std::lock_guard lock(mutex_);
                // The map walks in id order, which keeps page offsets steady from one request to
                // the next while no items are added.
                for (const auto& [id, item] : items_) {
                    if (item.parent == parent) children.push_back(item);
                }
            }
            // The page token is simply the offset of the next child. With five children the pages
            // start at 0, 2 and 4; the first two carry tokens "2" and "4", and the last has none
            // because 4 + 2 is not below 5.
            const std::size_t from = q.count("pageToken") ? std::stoul(q.at("pageToken")) : 0;
            std::string out = R"({"files":[)";
            for (std::size_t k = from; k < std::min(from + 2, children.size()); ++k) {
                if (k > from) out += ",";
                out += meta_json(children[k]);
            }
            out += "]";
            if (from + 2 < children.size())
                out += R"(,"nextPageToken":")" + std::to_string(from + 2) + "\"";
            return reply(c, 200, out + "}");
        }
        if (path.rfind(files + "/", 0) != 0) return reply(c, 404, "{}");
        auto rest = path.substr(files.size() + 1);
        // "/export" is 7 characters and the length must exceed that, so an id always remains:
        // "abc/export" leaves "abc".
        const bool exporting = rest.size() > 7 && rest.substr(rest.size() - 7) == "/export";
        if (exporting) rest = rest.substr(0, rest.size() - 7);
        std::optional<Item> item;
        {
            std::lock_guard lock(mutex_);
            // The id is decoded to match the map's plain keys, and the item is copied so that a
            // long download doesn't hold the lock.
            if (auto it = items_.find(decode(rest)); it != items_.end()) item = it->second;
        }
        if (!item) return reply(c, 404, R"({"error":{"code":404,"message":"File not found"}})");
        // Folders and shortcuts have types under this prefix too, so downloading one is refused
        // just like a Docs file.
        const bool native = item->mime_type.rfind("application/vnd.google-apps.", 0) == 0;
        if (exporting) {
            if (!native || q.count("mimeType") == 0 || q.at("mimeType") != "application/pdf")
                return reply(c, 400, "{}");
            return reply(c, 200, item->bytes, "", "application/pdf");
        }
        if (q.count("alt") && q.at("alt") == "media") {
            if (native) return reply(c, 403, R"({"error":{"code":403,"message":"export only"}})");
            if (item->stream_bytes > 0) {
                send_all(c,
                         "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                         "Content-Length: " +
                             std::to_string(item->stream_bytes) + "\r\nConnection: close\r\n\r\n");
                // One 64 KiB chunk is sent repeatedly, so a huge file costs little memory. The
                // last piece is trimmed to match Content-Length: 100000 bytes go out as 65536 and
                // then 34464.
                const std::string chunk(64 * 1024, 'x');
                for (std::int64_t sent = 0; sent < item->stream_bytes; sent += chunk.size()) {
                    send_all(c, std::string_view(chunk).substr(
                                    0, static_cast<std::size_t>(std::min<std::int64_t>(
                                           chunk.size(), item->stream_bytes - sent))));
                }
                return;
            }
            return reply(c, 200, item->bytes, "", "application/octet-stream");
        }
        return reply(c, 200, meta_json(*item));
    }

    // Guards items_, lines_, issued_ and assertions_; mutable so that the const getters can lock
    // it.
    mutable std::mutex mutex_;
    std::map<std::string, Item> items_;
    std::string public_key_pem_, refresh_token_;
    std::atomic<bool> refuse_first_token_{false};
    std::atomic<int> rate_limit_seconds_{0};
    std::atomic<int> token_requests_{0};
    std::vector<std::string> lines_, issued_, assertions_;
    // Last: stops (and waits for the answer in progress) before the state above goes.
    LoopbackHttp server_{[this](int c, const LoopbackRequest& r) { handle(c, r); }};
};

}  // namespace merid::test
