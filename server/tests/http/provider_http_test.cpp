/*
 * Tests answers written by an external model, with a fake provider on loopback in its place. A
 * question goes to the real server, which sends the retrieved passages to the fake and relays its
 * stream, so both ends can be inspected: the events the asker got and the requests the fake
 * recorded. The tests cover a complete answer, the choice between a user's key and the server
 * default, and a provider that refuses or breaks off. Recorded requests add up over a fixture's
 * life, so their order and number are part of what is checked.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <cstdlib>
#include <fstream>

#include "app/services.hpp"
#include "chat/provider_keys.hpp"
#include "store/database.hpp"
#include "support/demo_users.hpp"
#include "support/fake_provider.hpp"
#include "support/jobs.hpp"
#include "support/server_process.hpp"
#include "support/sse.hpp"
#include "support/utf16.hpp"
#include "util/crypto.hpp"

using namespace merid::test;
namespace json = boost::json;

namespace {

// Passed through the server's environment and later looked for in the Authorization header that
// the fake recorded.
constexpr const char* kEnvKey = "env-default-key-0001";

// A seeded server whose openai and anthropic providers are the fake on loopback, with a server
// default key for openai in its environment.
struct Fixture {
    // Declared before the server, so it exists when its address is put into the arguments, and it
    // is destroyed after the server that calls it.
    FakeProvider fake;
    std::unique_ptr<ServerProcess> server;
    std::map<std::string, std::string> tokens;
    std::int64_t case_id = 0;

    explicit Fixture(FakeProvider::Mode mode = FakeProvider::Mode::Answer) : fake(mode) {
        merid::server::util::crypto_init();
        // Only openai gets a default key here, so a question is expected to reach anthropic only
        // for a user who has saved a key for it.
        server = std::make_unique<ServerProcess>(
            true,
            std::vector<std::string>{"--provider-base-url", "openai=" + fake.base_url(),
                                     "--provider-base-url", "anthropic=" + fake.base_url(),
                                     "--provider-model", "openai=fake-gpt"},
            std::filesystem::path{}, true,
            std::vector<std::string>{std::string("MERID_OPENAI_API_KEY=") + kEnvKey});
        for (const auto& c : server->credentials()) tokens[c.email] = server->login(c);
        // The case is taken from Eleanor's list, and Marcus asks about the same one in the tests
        // below.
        auto list = json::parse(server->get("/api/cases", tokens.at(kEleanor)).body);
        case_id = list.at("cases").as_array().at(0).at("id").as_int64();
        wait_for_jobs(*server);
    }
    Events ask(const std::string& email, const std::string& q) {
        json::object o;
        o["query"] = q;
        o["scope"] = "within_case";
        o["case_id"] = case_id;
        auto r = server->send("POST", "/api/chat/stream", json::serialize(o), tokens.at(email));
        // A 200 is expected even when the provider fails, because such failures are reported as
        // events inside the stream.
        EXPECT_EQ(r.status, 200) << r.body;
        return parse_sse(r.body);
    }
    // Saves a user's own key the way the settings endpoint will: sealed with the data directory's
    // key.
    void save_user_key(const std::string& email, const std::string& provider,
                       const std::string& key) {
        // Only the sealing key is filled in, read from the server's own file so that the running
        // server can open what is stored here.
        merid::server::app::Services s;
        std::ifstream in(server->data_dir() / "secrets.key");
        // getline drops the line ending, which would otherwise become part of the key.
        std::getline(in, s.secrets_key);
        merid::server::store::Connection c(server->data_dir() / "merid.sqlite3");
        auto st = c.prepare("SELECT id FROM users WHERE email = ?");
        st.bind(1, email);
        // On failure this leaves only the helper, and the calling test goes on without a saved
        // key.
        ASSERT_TRUE(st.step());
        const auto user_id = st.get_int(0);
        // Ends the SELECT before the key is written over the same connection.
        st.reset();
        merid::server::chat::save_provider_key(c, s, user_id, provider, key);
    }
};

// Joins the token texts in order and skips other events, giving the answer as a client would have
// shown it.
std::string joined_tokens(const Events& ev) {
    std::string text;
    for (const auto& [name, data] : ev.all) {
        if (name == "token") text += std::string(data.at("text").as_string());
    }
    return text;
}

TEST(ModelProvider, WritesTheAnswerFromTheRetrievedPassagesAndIsCitedByThem) {
    Fixture f;
    const auto ev = f.ask(kMarcus, "How did the accident happen?");
    const auto* route = ev.find("route");
    // find returns a pointer that is null when the event is absent, so it has to be checked before
    // use.
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->at("provider").as_string(), "openai");
    EXPECT_EQ(route->at("model").as_string(), "fake-gpt");
    EXPECT_EQ(route->at("route").as_string(), "provider_grounded");

    // The provider saw the server default key, a streamed request and the passages with tags.
    const auto seen = f.fake.seen();
    // One question makes exactly one provider call. It also guards the indexing below.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].request_line, "POST /v1/chat/completions HTTP/1.1");
    EXPECT_EQ(seen[0].authorization, std::string("Bearer ") + kEnvKey);
    EXPECT_TRUE(seen[0].body.at("stream").as_bool());
    EXPECT_EQ(seen[0].body.at("model").as_string(), "fake-gpt");
    const auto& messages = seen[0].body.at("messages").as_array();
    ASSERT_EQ(messages.size(), 2u);
    // The second message carries both the question and the passages. It is kept because the fake's
    // answer is worked out from this text.
    const std::string user(messages[1].at("content").as_string());
    EXPECT_NE(user.find("Question: How did the accident happen?"), std::string::npos);
    EXPECT_NE(user.find("\n[Doc #"), std::string::npos);

    // Relayed as written; cited only where the mention names a passage it was given.
    const auto* done = ev.find("done");
    ASSERT_NE(done, nullptr);
    const std::string full(done->at("full_text").as_string());
    EXPECT_EQ(joined_tokens(ev), full);
    // Computes the fake's answer again from the prompt it received. Equality shows that the server
    // passed the text on unchanged, including the mention of a document it was never given.
    EXPECT_EQ(full, FakeProvider::answer_for(user));
    EXPECT_EQ(done->at("model").as_string(), "fake-gpt");
    const auto& citations = done->at("citations").as_array();
    ASSERT_EQ(citations.size(), 1u) << "the invented document is not cited";
    const auto& c = citations[0].as_object();
    EXPECT_NE(full.find("[Doc #" + std::to_string(c.at("document_id").as_int64())),
              std::string::npos);
    EXPECT_EQ(c.at("evidence_trace").at("model_run").at("provider").as_string(), "openai");
    EXPECT_EQ(done->at("source_hit_state").as_string(), "cited");
    // The hash covers the answer as relayed, so the receipt matches what the asker saw.
    EXPECT_EQ(done->at("receipt").at("answer_sha256").as_string(),
              merid::server::util::sha256_hex(full));

    // The cited range is the quoted text of the document.
    auto doc = json::parse(
        f.server
            ->get("/api/chat/document/" + std::to_string(c.at("document_id").as_int64()) + "/text",
                  f.tokens.at(kMarcus))
            .body);
    // Converted because the offsets count UTF-16 units, and UTF-8 byte positions would drift after
    // the first non-ASCII character.
    const auto text = utf16(std::string(doc.at("text").as_string()));
    const auto& loc = c.at("source_locator").as_object();
    const auto start = static_cast<std::size_t>(loc.at("char_start").as_int64());
    const auto end = static_cast<std::size_t>(loc.at("char_end").as_int64());
    // substr shortens a length that runs past the end without complaint, so the bound is checked
    // separately.
    ASSERT_LE(end, text.size());
    EXPECT_EQ(text.substr(start, end - start), utf16(std::string(c.at("quote").as_string())));
}

TEST(ModelProvider, AUsersOwnKeyWinsAndOthersKeepTheServerDefault) {
    Fixture f;
    // Written while the server is running: the next question has to pick the key up without a
    // restart.
    f.save_user_key(kEleanor, "anthropic", "user-key-eleanor");
    const auto mine = f.ask(kEleanor, "Who was the foreman?");
    ASSERT_NE(mine.find("route"), nullptr);
    EXPECT_EQ(mine.find("route")->at("provider").as_string(), "anthropic");
    const auto theirs = f.ask(kMarcus, "Who was the foreman?");
    EXPECT_EQ(theirs.find("route")->at("provider").as_string(), "openai");
    // The requests are recorded in the order asked, so index 0 is Eleanor's and index 1 is
    // Marcus's. Swapping the two questions would swap the expected keys.
    const auto seen = f.fake.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].authorization, "Bearer user-key-eleanor");
    EXPECT_EQ(seen[1].authorization, std::string("Bearer ") + kEnvKey);

    // The key is sealed in the store, not kept in clear.
    merid::server::store::Connection c(f.server->data_dir() / "merid.sqlite3");
    auto st = c.prepare("SELECT sealed_key FROM model_provider_keys");
    ASSERT_TRUE(st.step());
    // Looks for a part of the key, so a value stored with only a prefix or suffix added would be
    // caught too.
    EXPECT_EQ(st.get_text(0).find("user-key"), std::string::npos);
}

TEST(ModelProvider, ARefusedKeyFallsBackToTheLocalWriterAndACutOffAnswerIsAnError) {
    // The provider turns the key down before writing anything, so the local writer can still give
    // a complete, cited answer.
    Fixture f(FakeProvider::Mode::RefuseKey);
    const auto refused = f.ask(kMarcus, "How did the accident happen?");
    ASSERT_NE(refused.find("done"), nullptr);
    EXPECT_EQ(refused.count("route"), 1u) << "one route: the provider never wrote";
    EXPECT_EQ(refused.find("route")->at("route").as_string(), "local_extractive");
    EXPECT_FALSE(refused.find("done")->at("citations").as_array().empty());

    // Switches the running fake, so the second question meets a provider that starts to write and
    // then stops.
    f.fake.set_mode(FakeProvider::Mode::CutOff);
    const auto cut = f.ask(kMarcus, "How did the accident happen?");
    // A broken answer must not end in "done", which would present the partial text as complete.
    EXPECT_EQ(cut.find("done"), nullptr);
    ASSERT_NE(cut.find("error"), nullptr);
    EXPECT_EQ(cut.find("error")->at("message").as_string(),
              "The model provider stopped before the answer was complete. Please retry.");
    // Part of the text had already reached the asker, which is what sets this case apart from the
    // refused key.
    EXPECT_GT(cut.count("token"), 0u);
    // Two questions, two calls: neither the refusal nor the cut-off made the server try the
    // provider again.
    EXPECT_EQ(f.fake.seen().size(), 2u);
}

}  // namespace
