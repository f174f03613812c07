/*
 * Checks path functions that work on text alone: the sample paths need not exist, and the working
 * directory is passed in as an argument.
 */
#include "bridge/path_ops.hpp"

#include <gtest/gtest.h>

namespace merid::host::path_ops {
namespace {

struct Pair {
    const char* in;
    const char* out;
};

TEST(PathOps, Normalize) {
    // A .. at the root is dropped, while in a relative path it is kept once nothing is left to
    // cancel: a/../.. becomes .. and an empty path becomes a dot.
    for (const Pair& c : {Pair{"", "."}, Pair{"/", "/"}, Pair{"//a//b/", "/a/b"},
                          Pair{"/a/./b/../c", "/a/c"}, Pair{"/../../etc", "/etc"},
                          Pair{"a/../..", ".."}, Pair{"./a", "a"}, Pair{"a/b/../../..", ".."}}) {
        EXPECT_EQ(normalize(c.in), QString::fromUtf8(c.out)) << c.in;
    }
}

TEST(PathOps, Components) {
    for (const Pair& c : {Pair{"/cases/12/deposition.PDF", "deposition.PDF"},
                          Pair{"/cases/12/", "12"}, Pair{"/", ""}, Pair{"file", "file"}}) {
        EXPECT_EQ(basename(c.in), QString::fromUtf8(c.out)) << c.in;
    }
    // The suffix is cut off unless it is the whole name.
    EXPECT_EQ(basename("/docs/a.pdf", ".pdf"), "a");
    EXPECT_EQ(basename("/docs/.pdf", ".pdf"), ".pdf");
    for (const Pair& c : {Pair{"/cases/12/a.pdf", "/cases/12"}, Pair{"/cases", "/"}, Pair{"/", "/"},
                          Pair{"a", "."}, Pair{"a/b/", "a"}, Pair{"", "."}}) {
        EXPECT_EQ(dirname(c.in), QString::fromUtf8(c.out)) << c.in;
    }
    // The last dot counts, but a leading one does not start an extension.
    for (const Pair& c :
         {Pair{"/a/report.final.pdf", ".pdf"}, Pair{"/a/.bashrc", ""}, Pair{"/a/README", ""},
          Pair{"/a.d/file", ""}, Pair{"x.", "."}, Pair{"..", ""}}) {
        EXPECT_EQ(extname(c.in), QString::fromUtf8(c.out)) << c.in;
    }
}

TEST(PathOps, JoinAndResolve) {
    EXPECT_EQ(join({"/Users/kim", "cases", "", "12/../13", "a.pdf"}), "/Users/kim/cases/13/a.pdf");
    EXPECT_EQ(join({}), ".");
    EXPECT_EQ(resolve({"cases", "a.pdf"}, "/work"), "/work/cases/a.pdf");
    // A later absolute part discards what came before it, so /tmp and /work drop out, and docs/..
    // cancels itself.
    EXPECT_EQ(resolve({"/tmp", "/home/kim", "docs/.."}, "/work"), "/home/kim");
    EXPECT_EQ(resolve({}, "/work"), "/work");
}

}  // namespace
}  // namespace merid::host::path_ops
