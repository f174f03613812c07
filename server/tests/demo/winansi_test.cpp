#include "pdf/winansi.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace merid::server::pdf {
namespace {

struct Encoded {
    const char* utf8;
    std::string winansi;
};

class WinAnsiMapping : public testing::TestWithParam<Encoded> {};

TEST_P(WinAnsiMapping, EncodesToTheWindows1252Byte) {
    EXPECT_EQ(to_winansi(GetParam().utf8), GetParam().winansi);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, WinAnsiMapping,
    testing::Values(Encoded{"Labor Law 240(1)", "Labor Law 240(1)"},
                    Encoded{"\xC2\xA7\xC2\xA7 200", "\xA7\xA7 200"},              // section signs
                    Encoded{"Qui\xC3\xB1ones", "Qui\xF1ones"},                    // n with tilde
                    Encoded{"\xE2\x80\x9Cyes\xE2\x80\x9D", "\x93yes\x94"},        // curly quotes
                    Encoded{"plaintiff\xE2\x80\x99s", "plaintiff\x92s"},          // apostrophe
                    Encoded{"EBT \xE2\x80\x94 Plaintiff", "EBT \x97 Plaintiff"},  // em dash
                    Encoded{"\xE2\x82\xAC"
                            "5",
                            "\x80"
                            "5"},  // euro sign
                    Encoded{"line one\nline two", "line one\nline two"}));

TEST(WinAnsi, RejectsWhatItCannotPrintFaithfully) {
    const char* bad[] = {
        "arrow \xE2\x86\x92",  // U+2192 is not in WinAnsi
        "cut \xC3",            // truncated sequence
        "stray \x80 byte",     // continuation byte without a lead
        "bad \xFF",            // never valid in UTF-8
        "tab\there",           // control character
    };
    for (const char* text : bad) {
        EXPECT_THROW(to_winansi(text), std::invalid_argument) << text;
    }
}

}  // namespace
}  // namespace merid::server::pdf
