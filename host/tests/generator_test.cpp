/*
 * Runs the asset generator in memory, without a folder on disk. Source files become a table model,
 * which is inspected directly, decoded through the host's own table, or printed as C++ source. The
 * remaining tests scan an entry document for inline code, build a content security policy from it
 * and place that policy in the document.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <stdexcept>

#include "asset_generator.hpp"
#include "assets/asset_table.hpp"
#include "content_policy.hpp"

namespace merid::host::tools {
namespace {

TEST(Generator, StoresIdenticalFilesOnceAndDigestsScripts) {
    const QByteArray icon(2048, '\x7f');
    // The keys are out of order on purpose of the sort check below, and two of them share the same
    // icon bytes.
    const std::vector<SourceFile> files = {
        {"/icon-maskable-512.png", icon},
        {"/assets/app-1a2b.js", "console.log('merid');\n"},
        {"/icon-512.png", icon},
        {"/assets/app-1a2b.css", "body{margin:0}"},
        {"/index.html", "<!doctype html><title>merid</title>"},
    };
    const TableModel model = build_table(files);

    ASSERT_EQ(model.records.size(), 5u);
    // Strictly ascending paths prove both the sort and the absence of duplicate keys.
    for (std::size_t i = 1; i < model.records.size(); ++i) {
        EXPECT_LT(model.records[i - 1].path, model.records[i].path);
    }
    // Returns a copy of the record. An unknown path throws, so the test fails there instead of
    // comparing a default record.
    const auto record = [&](std::string_view path) {
        for (const TableRecord& r : model.records) {
            if (r.path == path) return r;
        }
        throw std::runtime_error("no record");
    };
    EXPECT_EQ(record("/icon-512.png").offset, record("/icon-maskable-512.png").offset);
    EXPECT_NE(record("/icon-512.png").offset, record("/index.html").offset);
    // printf "console.log('merid');\n" | openssl dgst -sha256 -binary | base64
    EXPECT_EQ(record("/assets/app-1a2b.js").sha256, "GpGNDjq2pNGEQAnLSSqufBiFADv7o7GfEAQj9pfcgkw=");
    EXPECT_TRUE(record("/assets/app-1a2b.css").sha256.empty());
    EXPECT_TRUE(record("/icon-512.png").sha256.empty());

    // Four distinct contents in the blob: the icon bytes are not there twice.
    std::size_t distinct = 0;
    // Five records share four streams, so one of the two icon records is skipped. Equality also
    // shows that the blob holds nothing between or after the streams.
    for (const TableRecord& r : model.records) {
        if (r.path != "/icon-maskable-512.png") distinct += r.compressed_size;
    }
    EXPECT_EQ(static_cast<std::size_t>(model.blob.size()), distinct);
}

TEST(Generator, StreamsDecodeThroughTheHostTable) {
    const std::vector<SourceFile> files = {{"/a.txt", QByteArray(100000, 'a')},
                                           {"/b.js", "export const b = 1;\n"}};
    const TableModel model = build_table(files);
    std::vector<AssetRecord> records;
    for (const TableRecord& r : model.records) {
        records.push_back({r.path, r.offset, r.compressed_size, r.size, r.sha256});
    }
    // The table receives a pointer into model.blob, so the model has to stay in scope until the
    // reads below are done.
    const AssetTable table(
        AssetTableData{records,
                       {reinterpret_cast<const unsigned char*>(model.blob.constData()),
                        static_cast<std::size_t>(model.blob.size())}});
    // Records are sorted, so index 0 is /a.txt: 100000 equal bytes have to shrink below 100.
    EXPECT_LT(model.records[0].compressed_size, 100u);  // Brotli, not a copy
    EXPECT_EQ(*table.read(*table.find("/a.txt")), files[0].bytes);
    EXPECT_EQ(*table.read(*table.find("/b.js")), files[1].bytes);
}

TEST(Generator, EmittedSourceEscapesEveryByte) {
    TableModel model;
    // The length is passed because the data starts with a zero byte, where a measured string would
    // end. The literal is split because a hex escape takes all hex digits that follow: \x7f7 would
    // be read as one escape.
    model.blob = QByteArray(
        "\x00\"\\?\x7f"
        "7",
        6);
    model.records.push_back({"/q\"uote.js", 0, 6, 6, "abc="});
    const std::string source = emit_source(model);
    // Octal escapes stop after three digits, so \177 followed by a plain 7 still means two bytes.
    // The others are 0, 34, 92 and 63 written as 000, 042, 134 and 077.
    EXPECT_NE(source.find("\"\\000\\042\\134\\077\\1777\""), std::string::npos) << source;
    EXPECT_NE(source.find("{\"/q\\042uote.js\", 0u, 6u, 6u, \"abc=\"}"), std::string::npos);
}

TEST(ContentPolicy, HashesInlineScriptsAndLeavesOutExternalOnes) {
    const QByteArray html =
        "<!doctype html><html><head><meta charset=\"UTF-8\" />"
        "<script>document.documentElement.dataset.theme='light'</script>"
        "<style>#splash{color:red}</style>"
        "<script type=\"module\" crossorigin src=\"/assets/index-1.js\"></script>"
        "<SCRIPT\nsrc=\"/registerSW.js\"></SCRIPT>"
        "</head><body><div id=\"root\"></div></body></html>";
    const InlineContent inline_content = find_inline_content(html);
    // The document has three script elements; the two with src do not count, including the
    // upper-case one with a line break before the attribute.
    ASSERT_EQ(inline_content.scripts.size(), 1u);
    EXPECT_EQ(inline_content.scripts[0], "document.documentElement.dataset.theme='light'");
    ASSERT_EQ(inline_content.styles.size(), 1u);

    const std::string policy = content_security_policy(
        inline_content,
        {"http://127.0.0.1:8787", {"https://fonts.googleapis.com", "https://fonts.gstatic.com"}});
    // printf "%s" "document.documentElement.dataset.theme='light'" | openssl dgst -sha256 -binary |
    // base64
    EXPECT_NE(
        policy.find("script-src 'self' 'sha256-NQRgh4wccL37+imNYiSxom6gyu6yJnA5UQs8DtXHFOI='; "),
        std::string::npos)
        << policy;
    EXPECT_NE(policy.find("connect-src 'self' http://127.0.0.1:8787;"), std::string::npos);
    EXPECT_NE(policy.find("style-src 'self' 'unsafe-inline' https://fonts.googleapis.com"),
              std::string::npos);
    EXPECT_NE(
        policy.find("font-src 'self' data: https://fonts.googleapis.com https://fonts.gstatic.com"),
        std::string::npos);
    EXPECT_NE(policy.find("object-src 'none'"), std::string::npos);
    EXPECT_EQ(policy.find("unsafe-eval"), std::string::npos);

    const QByteArray placed = with_policy(html, policy);
    // A missing element would give -1, which the first comparison rejects. It has to precede the
    // scripts because a policy in a meta element does not cover content parsed before it.
    const qsizetype meta = placed.indexOf("<meta http-equiv=\"Content-Security-Policy\"");
    EXPECT_GT(meta, placed.indexOf("<meta charset"));
    EXPECT_LT(meta, placed.indexOf("<script"));
}

// Without a head there is no place for the policy, and the call throws instead of returning a
// document without one.
TEST(ContentPolicy, DocumentWithoutHeadIsRefused) {
    EXPECT_THROW(with_policy("<html><body></body></html>", "default-src 'self'"),
                 std::runtime_error);
}

}  // namespace
}  // namespace merid::host::tools
