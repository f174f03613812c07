/*
 * Feeds command lines to the option parser and checks which development address results, if any,
 * or that an error text comes back.
 */
#include "app/options.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace merid::host {
namespace {

// Takes the words by value because argv needs mutable pointers into them; the copies live until
// the parser has returned. Unlike the argv of main, the list has no null pointer at its end.
std::variant<Options, std::string> parse(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    return parse_options(argv, QStringLiteral("http://localhost:5173"));
}

TEST(Options, DevelopmentAddress) {
    struct Case {
        std::vector<std::string> args;
        const char* dev_url;  // nullptr: the embedded table
    };
    // A bare --dev takes the default address given in parse(), and switches unknown to the host do
    // not cause an error.
    const Case cases[] = {
        {{"merid-desktop"}, nullptr},
        {{"merid-desktop", "--dev"}, "http://localhost:5173"},
        {{"merid-desktop", "--dev-url", "http://127.0.0.1:4000/"}, "http://127.0.0.1:4000/"},
        {{"merid-desktop", "--dev-url=https://dev.example.com"}, "https://dev.example.com"},
        {{"merid-desktop", "-platform", "offscreen", "--disable-gpu"}, nullptr},
    };
    for (const Case& c : cases) {
        const auto parsed = parse(c.args);
        ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << c.args.back();
        const Options& options = std::get<Options>(parsed);
        if (c.dev_url == nullptr) {
            EXPECT_FALSE(options.dev_url.has_value()) << c.args.back();
        } else {
            ASSERT_TRUE(options.dev_url.has_value()) << c.args.back();
            EXPECT_EQ(options.dev_url->toString(), QString::fromUtf8(c.dev_url));
        }
    }
}

TEST(Options, MalformedAddressesAreErrors) {
    // Without a scheme in front, localhost:5173 reads as a URL whose scheme is localhost, so it is
    // refused like file: and merid:.
    for (const char* bad :
         {"file:///tmp/index.html", "localhost:5173", "not a url", "merid://app/"}) {
        EXPECT_TRUE(std::holds_alternative<std::string>(parse({"merid-desktop", "--dev-url", bad})))
            << bad;
    }
    // The option is the last word here, so its value is missing.
    EXPECT_TRUE(std::holds_alternative<std::string>(parse({"merid-desktop", "--dev-url"})));
}

}  // namespace
}  // namespace merid::host
