/*
 * Checks three helpers behind serving and labelling documents: parsing a Range header against a
 * body size, building a Content-Disposition value from a file name, and looking up document types.
 * Each is called directly with plain values, so no server or database is needed.
 */
#include <gtest/gtest.h>

#include "http/byte_range.hpp"
#include "pipeline/classify.hpp"
#include "pipeline/taxonomy.hpp"

using merid::server::http::content_disposition;
using merid::server::http::parse_range;
using Kind = merid::server::http::RangeRequest::Kind;

TEST(ByteRange, ReadsSingleRangesAgainstTheBodySize) {
    struct Case {
        const char* header;
        Kind kind;
        std::int64_t first, last;
    };
    // The body is 1000 bytes, so the last valid offset is 999 and both ends are inclusive: "-200"
    // gives 1000 - 200 = 800 up to 999. A header that cannot be read as one range falls back to
    // the whole body, including the twenty-digit start, which does not fit in 64 bits. Only a
    // readable range that selects nothing is unsatisfiable.
    const Case cases[] = {
        {"", Kind::Whole, 0, 0},
        {"bytes=0-99", Kind::Part, 0, 99},
        {"bytes=100-", Kind::Part, 100, 999},
        {"bytes=-200", Kind::Part, 800, 999},
        {"bytes=-5000", Kind::Part, 0, 999},         // suffix longer than the body: all of it
        {"bytes=900-5000", Kind::Part, 900, 999},    // end past the body is cut to it
        {"bytes=1000-", Kind::Unsatisfiable, 0, 0},  // starts past the end
        {"bytes=-0", Kind::Unsatisfiable, 0, 0},
        {"bytes=50-10", Kind::Whole, 0, 0},    // inverted: ignored
        {"bytes=0-1,5-9", Kind::Whole, 0, 0},  // several ranges: whole body
        {"items=0-1", Kind::Whole, 0, 0},
        {"bytes=+1-2", Kind::Whole, 0, 0},
        {"bytes=99999999999999999999-", Kind::Whole, 0, 0},
    };
    for (const auto& c : cases) {
        const auto r = parse_range(c.header, 1000);
        EXPECT_EQ(r.kind, c.kind) << c.header;
        // The offsets carry meaning only for a partial answer, so the zeros in the other rows are
        // fillers and are not compared.
        if (c.kind == Kind::Part) {
            EXPECT_EQ(r.first, c.first) << c.header;
            EXPECT_EQ(r.last, c.last) << c.header;
        }
    }
}

TEST(ByteRange, DownloadNameCannotBreakOutOfTheHeader) {
    EXPECT_EQ(content_disposition("inline", "Bill of Particulars.pdf"),
              "inline; filename=\"Bill of Particulars.pdf\"; "
              "filename*=UTF-8''Bill%20of%20Particulars.pdf");
    // The quote, backslash, both slashes, semicolon, CR and LF each become one underscore, which
    // gives "d___X" for the three in a row. The text after the line break stays, but inside the
    // quoted name on the same header line.
    const auto hostile = content_disposition("inline", "a\"b\\c/../d;\r\nX-Evil: 1.pdf");
    EXPECT_EQ(hostile.find('\r'), std::string::npos);
    EXPECT_EQ(hostile.find('\n'), std::string::npos);
    EXPECT_NE(hostile.find("filename=\"a_b_c_.._d___X-Evil: 1.pdf\""), std::string::npos)
        << hostile;
    // A non-ASCII character becomes one placeholder in the plain name and stays exact in filename*.
    const auto accented = content_disposition("inline", "Cort\xC3\xA9s.pdf");
    EXPECT_NE(accented.find("filename=\"Cort_s.pdf\""), std::string::npos) << accented;
    EXPECT_NE(accented.find("filename*=UTF-8''Cort%C3%A9s.pdf"), std::string::npos) << accented;
    // An empty name falls back to "document" rather than sending an empty one.
    EXPECT_NE(content_disposition("inline", "").find("filename=\"document\""), std::string::npos);
}

TEST(DocumentTaxonomy, ClassifierNamesOnlyKnownTypes) {
    // Ties two lists together: a rule added for a type the taxonomy does not know fails here, with
    // the key in the message.
    for (const auto& key : merid::server::pipeline::rule_type_keys()) {
        EXPECT_TRUE(merid::server::pipeline::is_document_type_key(key)) << key;
    }
    EXPECT_TRUE(merid::server::pipeline::is_document_type_key("unclassified"));
    EXPECT_FALSE(merid::server::pipeline::is_document_type_key("nope"));
    EXPECT_FALSE(merid::server::pipeline::is_document_type_key(""));
    EXPECT_EQ(merid::server::pipeline::family_of_type("bill_of_particulars"), "FAM-DISCOVERY");
    // An unknown type has no family at all, which is different from an empty family name.
    EXPECT_EQ(merid::server::pipeline::family_of_type("nope"), std::nullopt);
}
