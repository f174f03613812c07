/*
 * Checks which paths a read scope allows, using real folders and links in a temporary directory.
 * The fixture builds the tree anew for each test; a test then makes a scope from root folders, may
 * add picked folders or files, and compares verdicts. The central rule is that a path is resolved
 * first and judged by where it really leads.
 */
#include "bridge/read_scope.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace merid::host {
namespace {

// A home folder with documents, a file, a link that points out of the scope and one that
// stays inside, next to a folder outside the scope.
class ReadScopeTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        // The temporary folder may itself be reached through a link. Starting from its canonical
        // path lets the tests compare results with base_ as text.
        base_ = QDir(temp_.path()).canonicalPath();
        for (const char* dir :
             {"home/Documents/cases", "home/.hidden", "outside/secrets", "picked/sub"}) {
            ASSERT_TRUE(QDir().mkpath(base_ + "/" + dir));
        }
        for (const char* file : {"home/Documents/cases/a.pdf", "outside/secrets/key.txt",
                                 "picked/top.pdf", "picked/sub/deep.pdf"}) {
            QFile f(base_ + "/" + file);
            // A fatal failure in SetUp keeps the test body from running on a half-built tree. The
            // file closes when f leaves the loop body.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        ASSERT_TRUE(QFile::link(base_ + "/outside/secrets", base_ + "/home/escape"));
        ASSERT_TRUE(QFile::link(base_ + "/home/Documents/cases", base_ + "/home/shortcut"));
    }

    QString path(const char* relative) const { return base_ + "/" + relative; }

    // Owns the folder on disk and removes it when the fixture is destroyed; base_ is just its path
    // as text.
    QTemporaryDir temp_;
    QString base_;
};

TEST_F(ReadScopeTest, ResolvesBeforeChecking) {
    const ReadScope scope({path("home"), path("home/Documents")});
    struct Case {
        QString path;
        ScopeVerdict verdict;
    };
    // home/escape/key.txt looks inside but resolves to outside/secrets/key.txt, so it is refused,
    // while home/shortcut/a.pdf leads to home/Documents/cases/a.pdf and passes. A missing file is
    // not_found inside the roots only; elsewhere it is reported as outside, the same as an
    // existing file there. Relative and empty paths are outside as well.
    const Case cases[] = {
        {path("home"), ScopeVerdict::allowed},
        {path("home/Documents"), ScopeVerdict::allowed},
        {path("home/Documents/cases/a.pdf"), ScopeVerdict::allowed},
        {path("home/.hidden"), ScopeVerdict::allowed},
        {path("home/shortcut/a.pdf"), ScopeVerdict::allowed},
        {path("home//Documents/./cases/../cases/a.pdf"), ScopeVerdict::allowed},
        {path("outside/secrets/key.txt"), ScopeVerdict::outside},
        {path("home/../outside/secrets/key.txt"), ScopeVerdict::outside},
        {path("home/Documents/../../outside"), ScopeVerdict::outside},
        {path("home/escape/key.txt"), ScopeVerdict::outside},
        {path("home/escape"), ScopeVerdict::outside},
        {base_, ScopeVerdict::outside},
        {QStringLiteral("/etc/hostname"), ScopeVerdict::outside},
        {QStringLiteral("/"), ScopeVerdict::outside},
        {path("home/Documents/cases/missing.pdf"), ScopeVerdict::not_found},
        {path("home/missing/deeper/file.pdf"), ScopeVerdict::not_found},
        {path("outside/missing.txt"), ScopeVerdict::outside},
        {path("home/../outside/missing.txt"), ScopeVerdict::outside},
        {QStringLiteral("home/Documents"), ScopeVerdict::outside},
        {QString(), ScopeVerdict::outside},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scope.check(c.path).verdict, c.verdict) << c.path.toStdString();
    }
    // The result carries the resolved path, with the link replaced by its destination.
    EXPECT_EQ(scope.check(path("home/shortcut/a.pdf")).canonical_path,
              path("home/Documents/cases/a.pdf"));
}

TEST_F(ReadScopeTest, APrefixOfARootNameIsNotInside) {
    // home2 starts with the text of the root home, so containment has to end at a path separator.
    ASSERT_TRUE(QDir().mkpath(path("home2")));
    const ReadScope scope({path("home")});
    EXPECT_EQ(scope.check(path("home2")).verdict, ScopeVerdict::outside);
}

TEST_F(ReadScopeTest, UnusableRootsNeverWidenTheScope) {
    // A root of / would open the whole disk. It is dropped together with the empty, relative and
    // nonexistent entries, which leaves one usable root.
    const ReadScope scope({QStringLiteral("/"), QString(), QStringLiteral("relative/home"),
                           path("does-not-exist"), path("home")});
    EXPECT_EQ(scope.roots(), QStringList{path("home")});
    EXPECT_EQ(scope.check(QStringLiteral("/etc/hostname")).verdict, ScopeVerdict::outside);
}

TEST_F(ReadScopeTest, APickedFolderIsReadableWithItsDirectEntriesOnly) {
    // Not const, because grants change the scope after construction.
    ReadScope scope({path("home")});
    EXPECT_EQ(scope.check(path("picked/top.pdf")).verdict, ScopeVerdict::outside);
    scope.grant_picked_folder(path("picked"));
    EXPECT_EQ(scope.check(path("picked")).verdict, ScopeVerdict::allowed);
    EXPECT_EQ(scope.check(path("picked/top.pdf")).verdict, ScopeVerdict::allowed);
    // sub is a direct entry of the picked folder and may be read, but deep.pdf lies one level
    // further down and may not.
    EXPECT_EQ(scope.check(path("picked/sub")).verdict, ScopeVerdict::allowed);
    EXPECT_EQ(scope.check(path("picked/sub/deep.pdf")).verdict, ScopeVerdict::outside);
    EXPECT_EQ(scope.check(path("outside/secrets/key.txt")).verdict, ScopeVerdict::outside);

    scope.grant_picked_file(path("outside/secrets/key.txt"));
    EXPECT_EQ(scope.check(path("outside/secrets/key.txt")).verdict, ScopeVerdict::allowed);
    // Granting a file does not open the folder that holds it.
    EXPECT_EQ(scope.check(path("outside/secrets")).verdict, ScopeVerdict::outside);
}

}  // namespace
}  // namespace merid::host
