#include <gtest/gtest.h>

#include "chat/cite.hpp"
#include "chat/provider.hpp"
#include "net/outbound.hpp"
#include "support/utf16.hpp"
#include "util/crypto.hpp"
#include "util/secret_box.hpp"

using namespace merid::server;

namespace {

std::string read_all(const std::vector<std::string>& feeds, bool* ended = nullptr) {
    chat::CompletionStreamReader reader;
    std::string out;
    bool more = true;
    for (const auto& f : feeds) {
        more = reader.feed(f, [&](std::string_view piece) {
            out += piece;
            return true;
        });
        if (!more) break;
    }
    if (ended) *ended = reader.finished();
    return out + (reader.error().empty() ? "" : "!error:" + reader.error());
}

const std::string kA = R"(data: {"choices":[{"delta":{"content":"Hel"}}]})";
const std::string kB = R"(data: {"choices":[{"delta":{"content":"lo"}}]})";

}  // namespace

TEST(CompletionStream, ReadsPiecesHoweverTheBytesArrive) {
    struct Case {
        const char* name;
        std::vector<std::string> feeds;
        std::string text;
        bool ended;
    };
    const Case cases[] = {
        {"whole", {kA + "\n\n" + kB + "\n\ndata: [DONE]\n\n"}, "Hello", true},
        {"split inside a line",
         {kA.substr(0, 20), kA.substr(20) + "\n\n" + kB.substr(0, 7),
          kB.substr(7) + "\n\ndata: [DONE]\n\n"},
         "Hello",
         true},
        {"CRLF lines", {kA + "\r\n\r\n" + kB + "\r\n\r\ndata: [DONE]\r\n\r\n"}, "Hello", true},
        {"role-only and empty deltas, comments, event names",
         {": keep-alive\n\nevent: message\n"
          R"(data: {"choices":[{"delta":{"role":"assistant"}}]})"
          "\n\n" +
          kA +
          "\n\n"
          R"(data: {"choices":[{"delta":{"content":""}}]})"
          "\n\ndata: [DONE]\n\n"},
         "Hel",
         true},
        {"not yet finished", {kA + "\n\n" + kB.substr(0, 10)}, "Hel", false},
        {"error inside the stream",
         {kA + "\n\n"
               R"(data: {"error":{"message":"overloaded"}})"
               "\n\n"},
         "Hel!error:overloaded",
         true},
        {"text after the end is ignored", {"data: [DONE]\n\n" + kA + "\n\n"}, "", true},
    };
    for (const auto& c : cases) {
        bool ended = false;
        EXPECT_EQ(read_all(c.feeds, &ended), c.text) << c.name;
        EXPECT_EQ(ended, c.ended) << c.name;
    }
}

TEST(CompletionStream, StopsWhenTheReaderHasGone) {
    chat::CompletionStreamReader reader;
    int calls = 0;
    const bool more = reader.feed(kA + "\n\n" + kB + "\n\n", [&](std::string_view) {
        ++calls;
        return false;
    });
    EXPECT_FALSE(more);
    EXPECT_EQ(calls, 1);
}

TEST(Mentions, ReadsTheFormsTheInterfaceReads) {
    struct Case {
        const char* text;
        std::vector<std::tuple<std::int64_t, int, int>> want;
    };
    const Case cases[] = {
        {"He fell [Doc #12 ch.3 p.4].", {{12, 3, 4}}},
        {"[Doc #12, chunk 3, page 4]", {{12, 3, 4}}},
        {"[Docs #5 ch.1; #6 p.2]", {{5, 1, -1}, {6, -1, 2}}},
        {"[doc #9 p.2] and [Doc #10]", {{9, -1, 2}, {10, -1, -1}}},
        {"Doc #7 ch.1 without brackets", {}},
        {"[Exhibit #4]", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::tuple<std::int64_t, int, int>> got;
        for (const auto& m : chat::find_mentions(c.text))
            got.emplace_back(m.document_id, m.chunk_index, m.page);
        EXPECT_EQ(got, c.want) << c.text;
    }
}

TEST(Mentions, ProviderAnswerCitesOnlyPassagesItWasGiven) {
    chat::ComposeInput in;
    in.question = "How did the plaintiff fall?";
    in.terms = {"plaintiff", "fall"};
    chat::Candidate p;
    p.chunk_id = 77;
    p.document_id = 12;
    p.chunk_index = 3;
    p.page = 4;
    p.char_start = 1000;
    p.text =
        "The caption is long. The plaintiff fell from an unsecured A-frame ladder on the third "
        "floor. "
        "The foreman was not present.";
    p.char_end = p.char_start + static_cast<std::int64_t>(merid::test::utf16(p.text).size());
    in.passages = {p};
    in.documents[12] = {"EBT of Plaintiff.pdf", "deposition_transcript", "2024-03-01",
                        "Smith v. Jones"};
    in.provider = "openai";
    in.model = "fake-1";
    in.route = "provider_grounded";

    const std::string answer =
        "**In short:** he fell from an unsecured ladder [Doc #12 ch.3 p.4].\n\n"
        "- Nobody supervised the work [Doc #99 ch.1 p.1].\n"
        "- The ladder was an A-frame. [Doc #12 p.4]";
    const auto out = chat::cite_answer(answer, in);
    EXPECT_EQ(out.markdown, answer);
    ASSERT_EQ(out.citations.size(), 1u)
        << "the unknown document is not cited; the same sentence once";
    const auto record = boost::json::value_from(out.citations[0]);
    const auto& c = record.as_object();
    const std::string quote(c.at("quote").as_string());
    EXPECT_EQ(quote, "The plaintiff fell from an unsecured A-frame ladder on the third floor.");
    const auto& loc = c.at("source_locator").as_object();
    const auto start = loc.at("char_start").as_int64();
    EXPECT_EQ(start,
              1000 + static_cast<std::int64_t>(merid::test::utf16("The caption is long. ").size()));
    EXPECT_EQ(loc.at("char_end").as_int64() - start,
              static_cast<std::int64_t>(merid::test::utf16(quote).size()));
    const auto& trace = c.at("evidence_trace").as_object();
    EXPECT_EQ(trace.at("assertion_text").as_string(), "In short: he fell from an unsecured ladder");
    EXPECT_EQ(trace.at("model_run").at("provider").as_string(), "openai");
    EXPECT_EQ(out.cited_document_ids, std::vector<std::int64_t>{12});
}

TEST(SecretBox, OpensOnlyWithItsKeyAndUnaltered) {
    util::crypto_init();
    const auto sealed = util::seal_secret("data-dir-key", "sk-live-123");
    EXPECT_EQ(sealed.find("sk-live"), std::string::npos);
    EXPECT_EQ(util::open_secret("data-dir-key", sealed), "sk-live-123");
    EXPECT_NE(util::seal_secret("data-dir-key", "sk-live-123"), sealed) << "nonce reused";
    EXPECT_EQ(util::open_secret("another-key", sealed), std::nullopt);
    auto altered = sealed;
    altered[altered.size() / 2] = altered[altered.size() / 2] == 'A' ? 'B' : 'A';
    EXPECT_EQ(util::open_secret("data-dir-key", altered), std::nullopt);
    EXPECT_EQ(util::open_secret("data-dir-key", "short"), std::nullopt);
}

TEST(Outbound, KeysTravelOnlyOverTlsOrToThisMachine) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://api.openai.com/v1", true},
        {"http://127.0.0.1:9000/v1", true},
        {"http://localhost:9000", true},
        {"http://[::1]:9000/v1", true},
        {"http://api.openai.com/v1", false},
        {"http://10.0.0.5/v1", false},
        {"ftp://127.0.0.1/", false},
        {"https://user:secret@api.example.com/", false},
        {"/v1/chat", false},
        {"not a url", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(!net::refuse_url(c.url).has_value(), c.allowed) << c.url;
    }
}
