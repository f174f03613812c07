/*
 * Checks the two name helpers on plain text, with a set playing the folder's part, so neither a
 * web profile nor a real file is needed.
 */
#include "window/downloads.hpp"

#include <gtest/gtest.h>

#include <QSet>

namespace merid::host {
namespace {

TEST(Downloads, FileNameKeepsOnlyTheLastComponent) {
    struct Case {
        const char* suggested;
        const char* saved;
    };
    // Both slash styles separate components. Only an empty name, "." or ".." becomes "download",
    // so ".bashrc" keeps its leading dot.
    const Case cases[] = {
        {"exhibits.csv", "exhibits.csv"},
        {"Smith v. Jones - Report.docx", "Smith v. Jones - Report.docx"},
        {"../../.bashrc", ".bashrc"},
        {"/etc/passwd", "passwd"},
        {"..\\..\\Windows\\evil.exe", "evil.exe"},
        {"notes/", "download"},
        {"..", "download"},
        {".", "download"},
        {"", "download"},
        {"  ", "download"},
        {"a\nb\tc.txt", "abc.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(download_file_name(QString::fromUtf8(c.suggested)), QString::fromUtf8(c.saved))
            << c.suggested;
    }
}

TEST(Downloads, UniqueNameCountsUpBeforeTheLastSuffix) {
    const QSet<QString> present = {"report.csv", "report (1).csv", "archive.tar.gz", "README",
                                   ".env"};
    const auto taken = [&](const QString& n) { return present.contains(n); };
    EXPECT_EQ(unique_file_name("brief.docx", taken), "brief.docx");
    // "report.csv" and "report (1).csv" are both present, so counting stops at 2.
    EXPECT_EQ(unique_file_name("report.csv", taken), "report (2).csv");
    // Only ".gz" is the suffix; the stem is "archive.tar".
    EXPECT_EQ(unique_file_name("archive.tar.gz", taken), "archive.tar (1).gz");
    EXPECT_EQ(unique_file_name("README", taken), "README (1)");
    // The only dot is at index 0, so the number goes at the end.
    EXPECT_EQ(unique_file_name(".env", taken), ".env (1)");
}

}  // namespace
}  // namespace merid::host
