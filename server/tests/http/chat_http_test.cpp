/*
 * Checks chat over HTTP against a running server, comparing the streamed answers with the case
 * endpoints, the document texts and the rows in the server's SQLite file. The usual path is a
 * Fixture that logs in the users, picks two cases and waits for processing, then question() to
 * build a body and Fixture::ask to post it and parse the event stream. Tests that must leave or
 * stop the server in the middle of an answer use raw sockets instead, because ask returns after
 * the whole response. The last two tests start their own servers, one for the document cookie and
 * one for a job taken over after a restart.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <chrono>
#include <set>
#include <thread>

#include "store/database.hpp"
#include "support/demo_users.hpp"
#include "support/jobs.hpp"
#include "support/server_process.hpp"
#include "support/sse.hpp"
#include "support/utf16.hpp"
#include "util/crypto.hpp"

using namespace merid::test;
namespace json = boost::json;

namespace {

// Holds a token for each seeded login, keyed by email, and two case ids: own belongs to the first
// firm and foreign to another one. Arguments given to the constructor go to the server process,
// which the drain tests use to set the pace.
struct Fixture {
    ServerProcess server;
    std::map<std::string, std::string> tokens;
    std::int64_t own = 0, foreign = 0;

    explicit Fixture(std::vector<std::string> args = {}) : server(true, std::move(args)) {
        merid::server::util::crypto_init();
        for (const auto& c : server.credentials()) tokens[c.email] = server.login(c);
        auto list = json::parse(server.get("/api/cases", tokens.at(kAdmin)).body);
        for (const auto& row : list.at("cases").as_array()) {
            const bool first = row.at("defense_firm").as_string() == kFirstFirm;
            auto& slot = first ? own : foreign;
            // Zero means not chosen yet. Keeping the lowest id makes the choice independent of the
            // list's order: rows 7, 3 and 5 leave 3.
            if (slot == 0 || row.at("id").as_int64() < slot) slot = row.at("id").as_int64();
        }
        // Questions asked before the jobs finish could find no text to cite, so the constructor
        // returns after them.
        wait_processed();
    }
    void wait_processed() { wait_for_jobs(server); }
    // Works for refusals as well: the status goes out through the pointer, and the caller then has
    // no "done" event to rely on. An email without a token makes at() throw.
    Events ask(const std::string& email, const json::object& body, int* status = nullptr) {
        auto r = server.send("POST", "/api/chat/stream", json::serialize(body), tokens.at(email));
        if (status) *status = r.status;
        return parse_sse(r.body);
    }
    // Reads as the administrator, so it can list the documents of cases the user under test must
    // not see.
    std::set<std::int64_t> documents_of(std::int64_t case_id) {
        auto d = json::parse(
            server.get("/api/cases/" + std::to_string(case_id), tokens.at(kAdmin)).body);
        std::set<std::int64_t> ids;
        for (const auto& doc : d.at("documents").as_array()) ids.insert(doc.at("id").as_int64());
        return ids;
    }
};

json::object question(const std::string& q, const std::string& scope, std::int64_t case_id = 0) {
    json::object o;
    o["query"] = q;
    o["scope"] = scope;
    o["model"] = "fast";
    o["response_mode"] = "targeted";
    o["include_brevholt"] = false;
    // With case_id 0 the key is left out altogether, which is how the refusal table below builds a
    // case question that names no case.
    if (case_id) o["case_id"] = case_id;
    return o;
}

TEST(ChatHttp, ACaseAnswerStreamsCitedPassagesThatExistAtTheirOffsets) {
    Fixture f;
    auto body = question("What happened on the day of the accident?", "within_case", f.own);
    body["armed_silos"] = json::array{"medical"};
    auto ev = f.ask(kEleanor, body);
    ASSERT_NE(ev.find("done"), nullptr);
    EXPECT_EQ(ev.all.front().first, "status");
    EXPECT_EQ(ev.all.front().second.at("stage").as_string(), "assembling_context");
    // Several token events show that the answer came in pieces and not as one block at the end.
    EXPECT_GT(ev.count("token"), 5u);
    EXPECT_EQ(ev.count("silo_activity"), 2u);
    const auto& done = *ev.find("done");

    // The pieces joined in order must equal the final text, so a reader who watched the stream saw
    // the same words that the hash in the receipt covers.
    std::string streamed;
    for (const auto& [n, d] : ev.all) {
        if (n == "token") streamed += d.at("text").as_string();
    }
    EXPECT_EQ(streamed, done.at("full_text").as_string());
    EXPECT_EQ(done.at("source_hit_state").as_string(), "cited");
    const auto& receipt = done.at("receipt").as_object();
    EXPECT_EQ(receipt.at("schema").as_string(), "chat_provenance.v1");
    // The hash is taken over the UTF-8 bytes of the full text, so any change to the answer after
    // the receipt is made breaks this.
    EXPECT_EQ(receipt.at("answer_sha256").as_string(),
              merid::server::util::sha256_hex(std::string(done.at("full_text").as_string())));
    EXPECT_EQ(receipt.at("contributing_case_ids"), json::array{f.own});

    const auto docs = f.documents_of(f.own);
    const auto& citations = done.at("citations").as_array();
    ASSERT_FALSE(citations.empty());
    for (const auto& cv : citations) {
        const auto& c = cv.as_object();
        const auto doc = c.at("document_id").as_int64();
        // The citation must point into the asked case, and its text is then fetched with the
        // asker's own token, which shows that she can open what she is shown.
        EXPECT_TRUE(docs.count(doc));
        auto text = f.server.get("/api/chat/document/" + std::to_string(doc) + "/text",
                                 f.tokens.at(kEleanor));
        ASSERT_EQ(text.status, 200);
        // The offsets are in UTF-16 units, so both the text and the quote are converted before
        // they are compared.
        const auto whole = utf16(std::string(json::parse(text.body).at("text").as_string()));
        const auto& loc = c.at("source_locator").as_object();
        const auto start = static_cast<std::size_t>(loc.at("char_start").as_int64());
        const auto end = static_cast<std::size_t>(loc.at("char_end").as_int64());
        EXPECT_EQ(whole.substr(start, end - start), utf16(std::string(c.at("quote").as_string())));
        // Each citation must also be visible in the answer: document 12, chunk 3, page 2 appears
        // as "[Doc #12 ch.3 p.2]".
        const std::string mention = "[Doc #" + std::to_string(doc) + " ch." +
                                    std::to_string(c.at("chunk_index").as_int64()) + " p." +
                                    std::to_string(c.at("page").as_int64()) + "]";
        EXPECT_NE(done.at("full_text").as_string().find(mention), std::string::npos) << mention;
    }

    // The conversation is its owner's alone.
    const auto conversation = std::string(done.at("conversation_id").as_string());
    auto mine = f.server.get("/api/chat/conversations/" + conversation, f.tokens.at(kEleanor));
    ASSERT_EQ(mine.status, 200);
    // One exchange stores two messages, the question first and the answer second. Later tests rely
    // on that order when they read messages 0 and 1.
    EXPECT_EQ(json::parse(mine.body).at("messages").as_array().size(), 2u);
    // The expected status is 404 and not 403, so the reply does not confirm that the conversation
    // exists.
    EXPECT_EQ(f.server.get("/api/chat/conversations/" + conversation, f.tokens.at(kMarcus)).status,
              404);
    auto follow = question("And the witness?", "within_case", f.own);
    follow["conversation_id"] = conversation;
    int status = 0;
    f.ask(kMarcus, follow, &status);
    EXPECT_EQ(status, 404);
}

TEST(ChatHttp, AnswersNeverLeaveTheAskersCasesOrTheSelectedDocuments) {
    Fixture f;
    std::set<std::int64_t> visible;
    const auto listed = json::parse(f.server.get("/api/cases", f.tokens.at(kEleanor)).body);
    for (const auto& row : listed.at("cases").as_array()) {
        visible.insert(row.at("id").as_int64());
    }
    std::set<std::int64_t> visible_docs;
    // The set of permitted documents is built from the asker's own case list, even though
    // documents_of reads each case as the administrator.
    for (auto id : visible) {
        for (auto d : f.documents_of(id)) visible_docs.insert(d);
    }
    for (const char* q :
         {"ladder fell accident", "policy limits carrier", "superintendent harness"}) {
        auto ev = f.ask(kEleanor, question(q, "cross_portfolio"));
        ASSERT_NE(ev.find("done"), nullptr) << q;
        const auto& done = *ev.find("done");
        // Without a citation the loop below would pass while checking nothing.
        EXPECT_FALSE(done.at("citations").as_array().empty()) << q;
        for (const auto& c : done.at("citations").as_array()) {
            EXPECT_TRUE(visible_docs.count(c.at("document_id").as_int64())) << q;
        }
        // The documents the answer worked from are held to the same limit as those it cites, so
        // hidden material may not be used silently.
        for (const auto& id : done.at("effective_document_ids").as_array()) {
            EXPECT_TRUE(visible_docs.count(id.as_int64()));
        }
    }

    // Selected documents: one of the case and one of another firm's case.
    const auto own_doc = *f.documents_of(f.own).begin();
    // A std::set is ordered, so begin() is the lowest document id. The case must have at least one
    // document.
    const auto foreign_doc = *f.documents_of(f.foreign).begin();
    auto body = question("What does this document say?", "within_case", f.own);
    body["document_ids"] = json::array{own_doc, foreign_doc};
    auto ev = f.ask(kEleanor, body);
    ASSERT_NE(ev.find("done"), nullptr);
    const auto& done = *ev.find("done");
    EXPECT_EQ(done.at("response_scope").as_string(), "selected_documents");
    // The foreign document is dropped and counted as rejected, while the question is still
    // answered from the permitted one.
    EXPECT_EQ(done.at("effective_document_ids"), json::array{own_doc});
    EXPECT_EQ(done.at("scope_disclosure").at("rejected_count").as_int64(), 1);
    for (const auto& c : done.at("citations").as_array()) {
        EXPECT_EQ(c.at("document_id").as_int64(), own_doc);
    }

    struct Refusal {
        const char* what;
        std::string email;
        json::object body;
        int status;
    };
    // The statuses tell the reasons apart: 404 for a case the asker cannot see, 422 for a
    // malformed question and 403 for a role that may not ask. The question of two blanks shows
    // that whitespace counts as empty.
    const std::vector<Refusal> refusals = {
        {"another firm's case", kSofia, question("ladder", "within_case", f.own), 404},
        {"case scope without a case", kEleanor, question("ladder", "within_case"), 422},
        {"empty question", kEleanor, question("  ", "cross_portfolio"), 422},
        {"viewer", "tom.galloway@whitcombe.example", question("ladder", "cross_portfolio"), 403},
    };
    for (const auto& r : refusals) {
        int status = 0;
        f.ask(r.email, r.body, &status);
        EXPECT_EQ(status, r.status) << r.what;
    }
    EXPECT_EQ(f.server
                  .get("/api/chat/document/" + std::to_string(foreign_doc) + "/text",
                       f.tokens.at(kEleanor))
                  .status,
              404);
}

TEST(ChatHttp, APromotedNoteIsTheAskersOwnAnswerAboutThatCase) {
    Fixture f;
    auto ev = f.ask(kEleanor,
                    question("What happened on the day of the accident?", "within_case", f.own));
    ASSERT_NE(ev.find("done"), nullptr);
    const auto conversation = std::string(ev.find("done")->at("conversation_id").as_string());
    const auto answer = std::string(ev.find("done")->at("assistant_message_id").as_string());
    const auto stored = json::parse(
        f.server.get("/api/chat/conversations/" + conversation, f.tokens.at(kEleanor)).body);
    const auto& messages = stored.at("messages").as_array();
    ASSERT_EQ(messages.size(), 2u);
    const auto question_id = std::string(messages.at(0).at("id").as_string());
    const auto text = std::string(messages.at(1).at("content").as_string());

    // Another case the same attorney works.
    std::int64_t other = 0;
    const auto listed = json::parse(f.server.get("/api/cases", f.tokens.at(kEleanor)).body);
    for (const auto& row : listed.at("cases").as_array()) {
        // The last other case in the list wins; it matters just that it differs from f.own and is
        // visible to the asker.
        if (row.at("id").as_int64() != f.own) other = row.at("id").as_int64();
    }
    ASSERT_GT(other, 0);

    // The conversation is the same for all rows; the sender, the target case, the message and the
    // words vary, so that a row can break one condition at a time.
    auto promote = [&](const std::string& email, std::int64_t case_id, const std::string& message,
                       const std::string& content) {
        json::object o;
        o["content"] = content;
        o["tag"] = "strategy";
        o["author"] = "E. Whitcombe";
        o["source_conversation_id"] = conversation;
        o["source_message_id"] = message;
        return f.server.send("POST", "/api/cases/" + std::to_string(case_id) + "/notes",
                             json::serialize(o), f.tokens.at(email));
    };
    // This trailer follows the answer's words in each row. The accepted row shows that it is
    // allowed although the answer itself does not contain it.
    const std::string disclosure = "\n\n---\nPromoted from Ask Merid — ad hoc chat scope.";
    struct Case {
        const char* what;
        std::string email;
        std::int64_t case_id;
        std::string message, content;
        int status;
    };
    // The order matters. The refused rows come first, while nothing has been promoted; then 201
    // creates the note, and the last two rows get 200 because that message already has one, even
    // when just half of its text is sent.
    const std::vector<Case> cases = {
        {"someone else's answer", kMarcus, f.own, answer, text + disclosure, 422},
        {"the answer filed on another case", kEleanor, other, answer, text + disclosure, 422},
        {"the question instead of the answer", kEleanor, f.own, question_id, text + disclosure,
         422},
        {"words the answer never said", kEleanor, f.own, answer,
         "The plaintiff admitted fault." + disclosure, 422},
        {"the answer with a sentence added", kEleanor, f.own, answer,
         text + " The plaintiff admitted fault." + disclosure, 422},
        {"the answer as given", kEleanor, f.own, answer, text + disclosure, 201},
        {"promoted again", kEleanor, f.own, answer, text + disclosure, 200},
        {"an excerpt of it, replayed", kEleanor, f.own, answer,
         text.substr(0, text.size() / 2) + disclosure, 200},
    };
    for (const auto& c : cases) {
        auto r = promote(c.email, c.case_id, c.message, c.content);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
    }
}

TEST(ChatHttp, LosingACaseLosesWhatConversationsQuotedFromIt) {
    Fixture f;
    // Sofia (second firm) once worked the first firm's case through an assignment.
    std::int64_t sofia = 0;
    const auto users = json::parse(f.server.get("/api/access/users", f.tokens.at(kAdmin)).body);
    for (const auto& u : users.as_array()) {
        if (u.at("email").as_string() == kSofia) {
            // The id arrives as a JSON string, so it is parsed into the number the assignment
            // table and the path need.
            sofia = std::stoll(std::string(u.at("id").as_string()));
        }
    }
    ASSERT_GT(sofia, 0);
    {
        // The assignment is written straight into the database, and the block closes the
        // connection before the server is asked again.
        merid::server::store::Connection c(f.server.data_dir() / "merid.sqlite3");
        c.prepare(
             "INSERT INTO case_assignments (case_id, user_id, role, created_at) "
             "VALUES (?, ?, 'assigned', '2026-01-05T10:00:00Z')")
            .bind_all(f.own, sofia)
            .run();
    }
    const auto own_docs = f.documents_of(f.own);
    // True as soon as one citation points at a document of the case. It is used both ways: to
    // prove the quotes were there before and that they are gone afterwards.
    auto cites_own = [&](const json::value& citations) {
        for (const auto& c : citations.as_array()) {
            if (own_docs.count(c.at("document_id").as_int64())) return true;
        }
        return false;
    };
    // Read with the second firm's token, so this also depends on the assignment having taken
    // effect. The name goes into the portfolio question to draw the answer towards this case.
    const auto claimant = std::string(
        json::parse(f.server.get("/api/cases/" + std::to_string(f.own), f.tokens.at(kSofia)).body)
            .at("claimant_name")
            .as_string());
    auto within =
        f.ask(kSofia, question("What happened on the day of the accident?", "within_case", f.own));
    auto across = f.ask(
        kSofia, question("What happened to " + claimant + " at the site?", "cross_portfolio"));
    ASSERT_NE(within.find("done"), nullptr);
    ASSERT_NE(across.find("done"), nullptr);
    // This has to hold before access is removed; otherwise the later checks for missing quotes
    // would pass on an answer that had none.
    ASSERT_TRUE(cites_own(across.find("done")->at("citations")))
        << "the portfolio answer quotes the case";
    const auto within_id = std::string(within.find("done")->at("conversation_id").as_string());
    const auto across_id = std::string(across.find("done")->at("conversation_id").as_string());

    ASSERT_EQ(
        f.server
            .send("DELETE",
                  "/api/cases/" + std::to_string(f.own) + "/assignments/" + std::to_string(sofia),
                  "", f.tokens.at(kAdmin))
            .status,
        204);

    // The case's own conversation is gone for her, to read and to continue.
    EXPECT_EQ(f.server.get("/api/chat/conversations/" + within_id, f.tokens.at(kSofia)).status,
              404);
    // The follow-up uses the portfolio scope and names no case, so the 404 has to come from the
    // conversation itself.
    auto follow_up = question("And the day after?", "cross_portfolio");
    follow_up["conversation_id"] = within_id;
    int status = 0;
    f.ask(kSofia, follow_up, &status);
    EXPECT_EQ(status, 404);

    // The portfolio conversation stays, without anything it drew from the case.
    auto r = f.server.get("/api/chat/conversations/" + across_id, f.tokens.at(kSofia));
    ASSERT_EQ(r.status, 200) << r.body;
    // Message 0 is the question and message 1 the answer.
    const auto answer = json::parse(r.body).at("messages").at(1).as_object();
    EXPECT_FALSE(cites_own(answer.at("citations")));
    // The receipt is checked along with the visible citations, because its id lists and locators
    // would otherwise still reveal the case's documents.
    for (const char* key : {"effective_document_ids", "cited_document_ids"}) {
        for (const auto& id : answer.at("receipt").at(key).as_array()) {
            EXPECT_FALSE(own_docs.count(id.as_int64())) << key;
        }
    }
    for (const auto& l : answer.at("receipt").at("locators").as_array()) {
        EXPECT_FALSE(own_docs.count(l.at("document_id").as_int64()));
    }
    const auto content = std::string(answer.at("content").as_string());
    for (auto id : own_docs) {
        // The trailing space keeps document 1 from matching a mention of document 12.
        EXPECT_EQ(content.find("Doc #" + std::to_string(id) + " "), std::string::npos) << id;
    }
    // The reader is told that something was held back, so the gap does not look like the complete
    // answer.
    EXPECT_NE(content.find("Withheld"), std::string::npos) << content;

    // The owner of the case still reads her own conversations whole.
    auto own = f.ask(kEleanor,
                     question("What happened to " + claimant + " at the site?", "cross_portfolio"));
    ASSERT_NE(own.find("done"), nullptr);
    const auto own_id = std::string(own.find("done")->at("conversation_id").as_string());
    const auto whole =
        json::parse(f.server.get("/api/chat/conversations/" + own_id, f.tokens.at(kEleanor)).body);
    // An asker who kept the case still gets its citations back, so the withholding depends on the
    // reader's access.
    EXPECT_TRUE(cites_own(whole.at("messages").at(1).at("citations")));
}

TEST(ChatHttp, AnAskerWhoLeavesStopsTheAnswerBeforeItIsStored) {
    Fixture f;
    const auto body = json::serialize(
        question("What happened on the day of the accident?", "within_case", f.own));
    // A raw socket is used because the test must hang up in the middle of the answer, which the
    // blocking helper cannot do.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(f.server.port());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const std::string request =
        "POST /api/chat/stream HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
        f.tokens.at(kEleanor) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n" + body;
    ASSERT_EQ(::send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
    std::string got;
    char buf[4096];
    // The search covers everything received so far, since the marker may be split between two
    // reads. Seeing it proves that the answer had started before the connection is closed.
    while (got.find("event: token") == std::string::npos) {
        const auto n = ::recv(fd, buf, sizeof buf, 0);
        // Zero means the server closed the connection and a negative value is an error; either
        // would otherwise loop forever, as no token could arrive any more.
        ASSERT_GT(n, 0);
        got.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // Leaves the server time to notice the closed connection, and to store the answer if it
    // wrongly ran on; counting at once could pass too early.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    merid::server::store::Connection c(f.server.data_dir() / "merid.sqlite3");
    auto st = c.prepare("SELECT count(*) FROM chat_messages");
    st.step();
    // Zero rows means the question is not kept either, as a finished exchange stores two.
    EXPECT_EQ(st.get_int(0), 0);
    // The service goes on answering others.
    EXPECT_NE(f.ask(kEleanor, question("ladder", "within_case", f.own)).find("done"), nullptr);
}

// The result of a raw request. If the connection fails or no complete header arrives, events stays
// empty and ended stays false, so the callers check for that first.
struct Stream {
    Events events;
    bool ended = false;  // the last chunk arrived: the body ended rather than broke off
};

// Asks on a raw connection and sends the server SIGTERM once the first token has arrived, then
// reads the answer to its end.
Stream ask_then_stop(Fixture& f, const json::object& question_body) {
    const auto body = json::serialize(question_body);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // A read that waits 60 seconds without data fails, so a server that hangs ends the loop below
    // instead of blocking the test run.
    timeval wait{60, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(f.server.port());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Stream out;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return out;
    const std::string request =
        "POST /api/chat/stream HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
        f.tokens.at(kEleanor) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n" + body;
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string raw;
    char buf[4096];
    // The signal goes out once, although the marker stays in raw and would match again after each
    // later read.
    bool signalled = false;
    for (;;) {
        const auto n = ::recv(fd, buf, sizeof buf, 0);
        // The loop ends when the server closes the connection, on an error or on the timeout.
        // Whether the answer was complete is decided afterwards from the chunks.
        if (n <= 0) break;
        raw.append(buf, static_cast<std::size_t>(n));
        if (!signalled && raw.find("event: token") != std::string::npos) {
            f.server.signal(SIGTERM);
            signalled = true;
        }
    }
    ::close(fd);
    const auto head_end = raw.find("\r\n\r\n");
    if (head_end == std::string::npos) return out;
    std::string sse;
    // Undoes the chunked transfer encoding before the events are parsed, as size lines can fall in
    // the middle of an event. With pos at 100 and the size line "1a", eol is 102, the 26 bytes
    // start at 104 and the next size line is at 132.
    for (std::size_t pos = head_end + 4; pos < raw.size();) {
        const auto eol = raw.find("\r\n", pos);
        if (eol == std::string::npos) break;
        const auto size = std::stoul(raw.substr(pos, eol - pos), nullptr, 16);
        // The chunk of size zero is HTTP's end mark. A connection that breaks off lacks it, and
        // ended then stays false.
        if (size == 0) {
            out.ended = true;
            break;
        }
        // For a chunk that was cut short, append copies what is there, and pos then lies past the
        // end, so the loop stops with ended still false.
        sse.append(raw, eol + 2, size);
        pos = eol + 2 + size + 2;
    }
    out.events = parse_sse(sse);
    return out;
}

// Opens the database file directly, so it also works once the server process has exited, which is
// when the drain tests call it.
std::int64_t stored_chat_messages(const ServerProcess& server) {
    merid::server::store::Connection c(server.data_dir() / "merid.sqlite3");
    auto st = c.prepare("SELECT count(*) FROM chat_messages");
    st.step();
    return st.get_int(0);
}

TEST(ChatHttp, AnAnswerTheDrainCannotWaitForEndsSayingTheServiceRestartsAndIsNotStored) {
    // Each piece waits 400 ms: the answer needs far longer than the two-second drain.
    Fixture f({"--stream-pace-ms", "400", "--drain-seconds", "2"});
    const auto got = ask_then_stop(
        f, question("What happened on the day of the accident?", "within_case", f.own));
    // Waiting for the exit comes before the count below, so the server can no longer write when
    // the rows are read. Status 0 shows that it shut down by itself after SIGTERM.
    EXPECT_EQ(f.server.wait(), 0) << "a graceful stop";
    ASSERT_FALSE(got.events.all.empty());
    EXPECT_TRUE(got.ended) << "the stream was cut off instead of ended";
    EXPECT_EQ(got.events.find("done"), nullptr);
    // The error must be the last event, and the count below allows just one. ASSERT guards the
    // next line, which reads a field that other events may lack.
    ASSERT_EQ(got.events.all.back().first, "error");
    EXPECT_EQ(got.events.all.back().second.at("message").as_string(),
              "The service is restarting. Please ask again.");
    EXPECT_EQ(got.events.count("error"), 1u);
    EXPECT_EQ(stored_chat_messages(f.server), 0) << "nothing partial is kept";
}

TEST(ChatHttp, AnAnswerThatFinishesWithinTheDrainIsDoneAndStored) {
    // The counterpart of the test above: pieces come 20 ms apart and the drain allows a minute, so
    // an answer already under way at the signal has time to finish.
    Fixture f({"--stream-pace-ms", "20", "--drain-seconds", "60"});
    const auto got = ask_then_stop(
        f, question("What happened on the day of the accident?", "within_case", f.own));
    EXPECT_EQ(f.server.wait(), 0);
    EXPECT_TRUE(got.ended);
    ASSERT_FALSE(got.events.all.empty());
    EXPECT_EQ(got.events.all.back().first, "done");
    EXPECT_EQ(got.events.find("error"), nullptr);
    // A stop during the answer does not lose it: both rows are in the file after the process has
    // gone.
    EXPECT_EQ(stored_chat_messages(f.server), 2) << "the question and its answer";
}

TEST(ChatHttp, DocumentTextOpensInAPlainWindowThroughItsOwnCookieOnly) {
    merid::server::util::crypto_init();
    ServerProcess server;
    const auto c = server.user_with_role("admin");
    json::object login;
    login["email"] = c.email;
    login["password"] = c.password;
    auto r = server.send("POST", "/api/auth/login", json::serialize(login));
    ASSERT_EQ(r.status, 200);
    const auto cookie = r.header("set-cookie");
    // HttpOnly keeps the cookie from page scripts, and the path limits where a browser sends it.
    // This test sends it to other paths by hand below, so the server must refuse it there itself.
    for (const char* attribute :
         {"merid_doc=", "HttpOnly", "SameSite=Lax", "Path=/api/chat/document/"}) {
        EXPECT_NE(cookie.find(attribute), std::string::npos) << attribute;
    }
    // Keeps the part before the first semicolon, the name and value that a browser would send
    // back: "merid_doc=abc; HttpOnly" gives "merid_doc=abc".
    const auto value = cookie.substr(0, cookie.find(';'));
    // Sends the cookie without a bearer token, so a 200 can come from the cookie alone.
    auto with_cookie = [&](const std::string& target) {
        return http_request(server.port(), "GET", target, "", {{"Cookie", value}}).status;
    };
    EXPECT_EQ(with_cookie("/api/chat/document/1/text"), 200);
    // The same address with neither token nor cookie is refused, which shows that the cookie made
    // the difference.
    EXPECT_EQ(server.get("/api/chat/document/1/text").status, 401);
    // The cookie opens nothing else.
    EXPECT_EQ(with_cookie("/api/cases"), 401);
    EXPECT_EQ(with_cookie("/api/auth/me"), 401);
    auto out = server.send("POST", "/api/auth/logout", "{}");
    // Max-Age=0 makes the browser drop the cookie, so document windows stop opening after logout.
    EXPECT_NE(out.header("set-cookie").find("Max-Age=0"), std::string::npos);
}

TEST(ChatHttp, ProcessingResumesAfterARestartMidJob) {
    // Both servers use this directory, so the second finds the database and the waiting jobs of
    // the first.
    const auto dir = make_temp_dir("merid-resume");
    {
        // With no job workers the jobs stay queued, which leaves one for the test to alter by hand
        // after the server has stopped.
        ServerProcess first(true, {"--job-workers", "0"}, dir);
        first.stop();
    }
    std::int64_t job = 0, document = 0;
    {
        // As if a worker had died holding the first job.
        merid::server::store::Connection c(dir / "merid.sqlite3");
        auto st = c.prepare("SELECT id, document_id FROM jobs ORDER BY id LIMIT 1");
        ASSERT_TRUE(st.step());
        job = st.get_int(0);
        document = st.get_int(1);
        // Ends the SELECT, so that it does not hold a read open on this connection while the
        // update runs.
        st.reset();
        // The job looks taken: it is running, on its first attempt, and leased for two more
        // seconds to an owner that does not exist. The second server can finish it just by taking
        // it over once that lease has run out.
        c.prepare(
             "UPDATE jobs SET state = 'running', attempts = 1, lease_owner = 'gone', "
             "lease_expires = ? WHERE id = ?")
            .bind_all(merid::server::store::iso_from_now(2), job)
            .run();
    }
    ServerProcess second(false, {"--job-lease-seconds", "2"}, dir);
    merid::server::store::Connection c(dir / "merid.sqlite3");
    std::string state;
    // Polls up to 600 times at 100 ms, about a minute, and leaves early on "complete". The
    // statement is prepared anew in each round, so that it sees what the server has committed
    // since.
    for (int i = 0; i < 600 && state != "complete"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        auto st = c.prepare("SELECT state, attempts FROM jobs WHERE id = ?");
        st.bind(1, job);
        st.step();
        state = st.get_text(0);
        if (state == "complete") {
            // The lost attempt still counts: the 1 written above plus the second server's run
            // makes 2.
            EXPECT_EQ(st.get_int(1), 2);
        }
    }
    ASSERT_EQ(state, "complete");
    auto doc = c.prepare(
        "SELECT text_extracted, has_chunks, operational_state, "
        "(SELECT count(*) FROM chunks WHERE document_id = ?) FROM documents WHERE id = ?");
    // The id is bound twice, first for the chunk count in the subquery and then for the document
    // row.
    doc.bind_all(document, document);
    ASSERT_TRUE(doc.step());
    EXPECT_EQ(doc.get_int(0), 1);
    EXPECT_EQ(doc.get_int(1), 1);
    EXPECT_EQ(doc.get_text(2), "complete");
    // The flags alone could be set without any work done, so the chunks themselves are counted
    // too.
    EXPECT_GT(doc.get_int(3), 0);
}

}  // namespace
