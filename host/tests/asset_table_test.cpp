/*
 * Checks which record a URL resolves to, whether stored bytes decompress to their source files,
 * and how the table reacts to inconsistent or damaged data. Tests of normal behaviour build a
 * table over embedded_assets(), while the failure tests pass handmade records with a one-byte blob
 * or an altered copy of the real one. Source files are read from the MERID_FIXTURE_DIST folder,
 * which must therefore be present when the tests run.
 */
#include "assets/asset_table.hpp"

#include <gtest/gtest.h>

#include <QFile>
#include <QUrl>
#include <array>
#include <cctype>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "assets/app_scheme.hpp"
#include "assets/content_type.hpp"

namespace merid::host {
namespace {

// The key starts with a slash and is appended to the folder as it is. A fatal ASSERT cannot be
// used in a function that returns a value, so a failed open is recorded with EXPECT and an empty
// array comes back.
QByteArray fixture_file(const char* key) {
    QFile file(QStringLiteral(MERID_FIXTURE_DIST) + QString::fromUtf8(key));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << key;
    return file.readAll();
}

struct Resolution {
    const char* url;
    const char* served_key;
    const char* content_type;
};

class AssetResolution : public testing::TestWithParam<Resolution> {};

// Reduces each URL to a path and resolves it. The rows expect /about to reach /about.html,
// /reports to reach /reports/index.html, and /cases/12?chat=1, which has no file, to end at
// /index.html. A missing script ends there too, so its content type is text/html.
TEST_P(AssetResolution, ServesTheFallbackChain) {
    const AssetTable table(embedded_assets());
    const Resolution& c = GetParam();
    const QByteArray path = request_path(QUrl(QString::fromUtf8(c.url)));
    const AssetRecord* record = table.resolve(std::string_view(path.constData(), path.size()));
    // Fatal, because the lines below dereference the record.
    ASSERT_NE(record, nullptr) << c.url;
    EXPECT_EQ(record->path, c.served_key) << c.url;
    EXPECT_EQ(content_type_for(record->path), c.content_type) << c.url;
}

INSTANTIATE_TEST_SUITE_P(
    FixtureTable, AssetResolution,
    testing::Values(Resolution{"merid://app/assets/index-Bx81kq2d.js", "/assets/index-Bx81kq2d.js",
                               "text/javascript"},
                    Resolution{"merid://app/cases/12?chat=1", "/index.html", "text/html"},
                    Resolution{"merid://app/settings", "/index.html", "text/html"},
                    Resolution{"merid://app/", "/index.html", "text/html"},
                    Resolution{"merid://app", "/index.html", "text/html"},
                    Resolution{"merid://app/about", "/about.html", "text/html"},
                    Resolution{"merid://app/reports", "/reports/index.html", "text/html"},
                    Resolution{"merid://app/reports/", "/reports/index.html", "text/html"},
                    Resolution{"merid://app/manifest.webmanifest", "/manifest.webmanifest",
                               "application/manifest+json"},
                    Resolution{"merid://app/favicon.svg#top", "/favicon.svg", "image/svg+xml"},
                    Resolution{"merid://app/assets/missing-unit.js", "/index.html", "text/html"}),
    [](const testing::TestParamInfo<Resolution>& info) {
        // Test names must be unique and may hold only letters, digits and underscores. The index
        // keeps them apart, and other characters become underscores: row 1 is named
        // 1__cases_12_chat_1, and row 4, with nothing after the host, is 4_.
        std::string name = std::to_string(info.index) + "_";
        for (const char* c = info.param.url + std::strlen("merid://app"); *c != '\0'; ++c) {
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        }
        return name;
    });

TEST(AssetTable, IdenticalIconsShareOneStoredCopyAndServeIdenticalBytes) {
    const AssetTable table(embedded_assets());
    const AssetRecord* icon = table.find("/icon-512.png");
    const AssetRecord* maskable = table.find("/icon-maskable-512.png");
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(maskable, nullptr);
    // The same offset and size mean that both records point at one stretch of the blob.
    EXPECT_EQ(icon->offset, maskable->offset);
    EXPECT_EQ(icon->compressed_size, maskable->compressed_size);
    const auto a = table.read(*icon);
    const auto b = table.read(*maskable);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(*a, fixture_file("/icon-512.png"));
}

TEST(AssetTable, EveryFileDecompressesToItsSourceBytes) {
    const AssetTable table(embedded_assets());
    // The count follows the fixture, so adding or removing a file there means changing it here.
    // Without it, an empty table would pass the loop.
    ASSERT_EQ(table.size(), 11u);
    for (const AssetRecord& record : table.records()) {
        const auto bytes = table.read(record);
        ASSERT_TRUE(bytes) << record.path;
        if (record.path == "/index.html") {
            // The entry document is stored with the content policy placed before its scripts.
            EXPECT_TRUE(bytes->contains("<meta http-equiv=\"Content-Security-Policy\""));
            // A policy in a meta element does not cover what precedes it, so its place matters.
            // indexOf gives -1 for absent text, so a document without any script fails here too.
            EXPECT_LT(bytes->indexOf("Content-Security-Policy"), bytes->indexOf("<script"));
        } else {
            EXPECT_EQ(*bytes, fixture_file(std::string(record.path).c_str())) << record.path;
        }
    }
}

TEST(AssetTable, RecordsTheDigestsOfScriptFilesOnly) {
    const AssetTable table(embedded_assets());
    // openssl dgst -sha256 -binary assets/desktop-D0c7sQ1a.js | base64
    EXPECT_EQ(table.find("/assets/desktop-D0c7sQ1a.js")->sha256,
              "CRHanzDOYL+iIHTh1nQqf0P7BSr3vGyHkV6GH7GUTuI=");
    // One digest for each script file in the fixture; the entry document and the style sheet must
    // have none.
    EXPECT_EQ(table.script_digests().size(), 2u);
    EXPECT_TRUE(table.find("/index.html")->sha256.empty());
    EXPECT_TRUE(table.find("/assets/index-C3vZ0a9e.css")->sha256.empty());
}

// Six threads share one table and each makes 200 reads, taking the script on even turns and the
// entry document on odd ones, so reads of different records overlap. The expected bytes are read
// beforehand on a single thread.
TEST(AssetTable, ConcurrentReadersSeeTheSameBytes) {
    const AssetTable table(embedded_assets());
    const AssetRecord* script = table.resolve("/assets/index-Bx81kq2d.js");
    const AssetRecord* entry = table.resolve("/cases/12");
    const QByteArray expected_script = *table.read(*script);
    const QByteArray expected_entry = *table.read(*entry);
    std::array<int, 6> mismatches{};
    std::vector<std::thread> readers;
    for (std::size_t t = 0; t < mismatches.size(); ++t) {
        readers.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                const AssetRecord* record =
                    table.resolve(i % 2 ? "/cases/12" : "/assets/index-Bx81kq2d.js");
                const auto bytes = table.read(*record);
                // Each thread writes only its own slot, so the counters need no lock. A failed
                // read counts as a mismatch.
                if (!bytes || *bytes != (i % 2 ? expected_entry : expected_script)) ++mismatches[t];
            }
        });
    }
    // The counters may be compared only after every reader has finished writing them.
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(mismatches, (std::array<int, 6>{}));
}

// One byte long: records with 0, 1 after the path fit in it, while the one with 0, 2 runs past its
// end.
constexpr unsigned char empty_blob[] = {0};

// A known path still resolves, but with no /index.html to fall back on, a miss gives null. A
// default-constructed table gives null even for /index.html.
TEST(AssetTable, WithoutAnEntryDocumentAMissIsAFailedLoad) {
    constexpr AssetRecord records[] = {{"/assets/app.js", 0, 1, 0, ""}};
    const AssetTable table(AssetTableData{records, empty_blob});
    EXPECT_NE(table.resolve("/assets/app.js"), nullptr);
    EXPECT_EQ(table.resolve("/cases/12"), nullptr);
    EXPECT_EQ(AssetTable().resolve("/index.html"), nullptr);
}

// Each array breaks one rule the constructor must enforce: ascending paths, no duplicates, a
// leading slash, and data that lies within the blob.
TEST(AssetTable, RejectsInconsistentGeneratedData) {
    constexpr AssetRecord unsorted[] = {{"/b", 0, 1, 0, ""}, {"/a", 0, 1, 0, ""}};
    constexpr AssetRecord duplicate[] = {{"/a", 0, 1, 0, ""}, {"/a", 0, 1, 0, ""}};
    constexpr AssetRecord relative[] = {{"a", 0, 1, 0, ""}};
    constexpr AssetRecord outside[] = {{"/a", 0, 2, 0, ""}};
    EXPECT_THROW(AssetTable(AssetTableData{unsorted, empty_blob}), std::runtime_error);
    EXPECT_THROW(AssetTable(AssetTableData{duplicate, empty_blob}), std::runtime_error);
    EXPECT_THROW(AssetTable(AssetTableData{relative, empty_blob}), std::runtime_error);
    EXPECT_THROW(AssetTable(AssetTableData{outside, empty_blob}), std::runtime_error);
}

TEST(AssetTable, ADamagedStreamIsReportedNotServed) {
    const AssetTable real(embedded_assets());
    const AssetRecord* script = real.find("/assets/index-Bx81kq2d.js");
    std::vector<unsigned char> damaged(embedded_assets().blob.begin(),
                                       embedded_assets().blob.end());
    // XOR with a nonzero value changes every byte of this record's stored data while offset and
    // size stay valid, so the constructor accepts the record and the failure appears only in read.
    for (std::size_t i = 0; i < script->compressed_size; ++i) damaged[script->offset + i] ^= 0x5a;
    const AssetRecord records[] = {*script};
    const AssetTable table(AssetTableData{records, damaged});
    EXPECT_FALSE(table.read(records[0]).has_value());
}

}  // namespace
}  // namespace merid::host
