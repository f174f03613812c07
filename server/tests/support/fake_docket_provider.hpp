#pragma once
// A court docket provider on loopback for tests, speaking the wire format of docket/wire.hpp:
// two records under every index number (the case's own and a same-index source), entries two to
// a page, documents served as PDFs, orders ready at once. Behaviours a real provider shows are
// switched on per test: a refused key, one 429 with Retry-After before answering, a download cut
// short, bytes that are not a PDF, a stall on a later page.

#include <atomic>
#include <boost/json.hpp>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_http.hpp"

namespace merid::test {

class FakeDocketProvider {
public:
    struct Entry {
        std::string id;
        int number = 0;  // 0: none
        std::string filed, name, type = "document", document_id;
        bool requires_order = false;
    };

    std::atomic<bool> refuse_key{false};
    std::atomic<int> busy_answers{0};       // the next n requests answer 429, Retry-After: 1
    std::atomic<bool> cut_download{false};  // declares more bytes than it sends
    std::atomic<bool> not_pdf{false};
    std::atomic<bool> quota_spent{false};  // downloads and orders answer 402
    std::atomic<int> stall_on_page{0};     // page n (1-based) of the primary record hangs

    FakeDocketProvider() {
        primary_ = {
            {"p1", 1, "2023-02-01", "SUMMONS AND VERIFIED COMPLAINT", "document", "d-p1"},
            {"p2", 0, "2023-03-01", "Preliminary conference held", "event", ""},
            {"p3", 2, "2023-03-10", "VERIFIED ANSWER", "document", "d-p3"},
            {"p4", 3, "2023-06-01", "PRELIMINARY CONFERENCE ORDER", "document", "d-p4", true},
            {"p5", 4, "2024-01-05", "NOTICE OF MOTION (MOTION #001)", "document", "d-p5"}};
        related_ = {
            {"r1", 1, "2023-05-02", "THIRD-PARTY SUMMONS AND COMPLAINT", "document", "d-r1"}};
    }
    FakeDocketProvider(const FakeDocketProvider&) = delete;
    FakeDocketProvider& operator=(const FakeDocketProvider&) = delete;

    // True once a request hung on the stalled page.
    bool stalled() const { return stalled_; }
    std::string base_url() const { return server_.origin() + "/v1"; }

    // Replaces the primary record's entries (a later sync sees the change).
    void set_primary(std::vector<Entry> entries) {
        std::lock_guard lock(mutex_);
        primary_ = std::move(entries);
    }
    // The request lines seen so far, with the Authorization header each carried.
    std::vector<std::pair<std::string, std::string>> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    // Makes the PDF served for a document id (by default a bare PDF with no text).
    void set_pdf_maker(std::function<std::string(const std::string&)> make) {
        std::lock_guard lock(mutex_);
        pdf_maker_ = std::move(make);
    }

private:
    static void send_all(int c, const std::string& s) { LoopbackHttp::send_all(c, s); }
    static void reply(int c, int status, const std::string& body,
                      const std::string& type = "application/json", const std::string& extra = {}) {
        LoopbackHttp::reply(c, status, body, type, extra);
    }
    static boost::json::object entry_json(const Entry& e) {
        boost::json::object o;
        o["id"] = e.id;
        if (e.number) o["docket_number"] = e.number;
        o["filed_date"] = e.filed;
        o["entry_date"] = e.filed;
        o["name"] = e.name;
        o["type"] = e.type;
        if (!e.document_id.empty()) o["document_id"] = e.document_id;
        o["requires_order"] = e.requires_order;
        return o;
    }
    void handle(int c, const LoopbackRequest& r) {
        const auto& line = r.line;
        const auto auth = r.header("Authorization");
        {
            std::lock_guard lock(mutex_);
            seen_.emplace_back(line, auth);
        }
        const auto& method = r.method;
        const auto& target = r.target;
        if (refuse_key || auth != "Bearer docket-test-key") {
            return reply(c, 401, R"({"error":"invalid api key docket-test-key"})");
        }
        if (busy_answers > 0) {
            --busy_answers;
            return reply(c, 429, R"({"error":"slow down"})", "application/json",
                         "Retry-After: 1\r\n");
        }
        if (target.rfind("/v1/cases?", 0) == 0) {
            boost::json::array cases;
            cases.push_back(
                {{"id", "C-1"}, {"case_number", "IDX"}, {"caption", "Own"}, {"primary", true}});
            cases.push_back({{"id", "C-2"},
                             {"case_number", "IDX-TP"},
                             {"caption", "Third-party action"},
                             {"primary", false}});
            return reply(c, 200, boost::json::serialize(boost::json::object{{"cases", cases}}));
        }
        if (target.rfind("/v1/cases/", 0) == 0) {
            const bool primary = target.rfind("/v1/cases/C-1/", 0) == 0;
            int page = 1;
            if (auto p = target.find("page="); p != std::string::npos)
                page = std::stoi(target.substr(p + 5));
            if (primary && stall_on_page == page) {
                stalled_ = true;
                for (int i = 0; i < 300 && !server_.stopping(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return;
            }
            std::vector<Entry> all;
            {
                std::lock_guard lock(mutex_);
                all = primary ? primary_ : related_;
            }
            boost::json::array entries;
            for (std::size_t i = std::size_t(page - 1) * 2; i < all.size() && entries.size() < 2;
                 ++i)
                entries.push_back(entry_json(all[i]));
            boost::json::object out{{"entries", entries}};
            if (std::size_t(page) * 2 < all.size()) {
                out["next_page"] = std::to_string(page + 1);
            } else {
                out["next_page"] = nullptr;
            }
            return reply(c, 200, boost::json::serialize(out));
        }
        if (target.rfind("/v1/documents/", 0) == 0) {
            const auto rest = target.substr(14);
            const auto id = rest.substr(0, rest.find('/'));
            if (quota_spent) return reply(c, 402, R"({"error":"purchase quota exhausted"})");
            if (method == "POST") {
                return reply(c, 200, R"({"order_id":"o-)" + id + R"("})");
            }
            if (not_pdf) return reply(c, 200, "<html>login</html>", "text/html");
            std::string body = "%PDF-1.4\n% docket document " + id + "\n%%EOF\n";
            {
                std::lock_guard lock(mutex_);
                if (pdf_maker_) body = pdf_maker_(id);
            }
            if (cut_download) {
                send_all(c, "HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\nContent-Length: " +
                                std::to_string(body.size() + 500) +
                                "\r\nConnection: close\r\n\r\n" + body.substr(0, 10));
                return;
            }
            return reply(c, 200, body, "application/pdf");
        }
        if (target.rfind("/v1/orders/", 0) == 0) {
            const auto id = target.substr(13);  // "o-<document id>"
            return reply(c, 200, R"({"status":"complete","document_id":")" + id + R"("})");
        }
        reply(c, 404, R"({"error":"no such path"})");
    }

    std::atomic<bool> stalled_{false};
    mutable std::mutex mutex_;
    std::vector<Entry> primary_, related_;
    std::function<std::string(const std::string&)> pdf_maker_;
    std::vector<std::pair<std::string, std::string>> seen_;
    // Last: stops (and waits for the answers in progress) before the state above goes. A
    // stalled answer must not hold up the next connection (the restarted service's).
    LoopbackHttp server_{[this](int c, const LoopbackRequest& r) { handle(c, r); },
                         LoopbackHttp::Connections::EachOnItsOwnThread};
};

}  // namespace merid::test
