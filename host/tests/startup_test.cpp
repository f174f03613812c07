/*
 * Covers the start of the host: running a body on a thread with a chosen stack size, the process
 * exits when that goes wrong, and the context built from options and an asset table. Failures
 * inside the context thread end the process, so those cases run as death tests in a child process.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "app/context.hpp"
#include "app/stack_thread.hpp"

namespace merid::host {
namespace {

TEST(StackThread, RunsTheBodyOnItsOwnThreadWithTheRequestedStack) {
    const auto caller = std::this_thread::get_id();
    std::thread::id runner;
    volatile unsigned char sum = 0;
    // The body writes to locals of this test, which are read right after the call, so
    // run_with_stack must not return before the body has finished.
    const auto error = run_with_stack(context_stack_bytes, [&] {
        runner = std::this_thread::get_id();
        // Six MiB of locals: more than many platforms' default secondary-thread stack.
        unsigned char big[6 << 20];
        // Touches one byte in every 4096, so the array is used along its whole length and not just
        // declared.
        for (std::size_t i = 0; i < sizeof big; i += 4096) big[i] = static_cast<unsigned char>(i);
        for (std::size_t i = 0; i < sizeof big; i += 4096)
            sum = static_cast<unsigned char>(sum + big[i]);
    });
    EXPECT_FALSE(error.has_value());
    EXPECT_NE(runner, std::thread::id{});
    EXPECT_NE(runner, caller);
}

TEST(StackThread, ReportsWhenTheThreadCannotBeCreated) {
    bool ran = false;
    // 1 << 50 bytes is 1 PiB, more than the 128 TiB of user address space usual on x86-64.
    const auto error = run_with_stack(std::size_t{1} << 50, [&] { ran = true; });
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->empty());
    EXPECT_FALSE(ran);
}

TEST(ContextThreadDeathTest, AFailureInsideTheContextThreadExitsWith101) {
    // The threadsafe style starts the test program again for the child instead of continuing from
    // a plain fork, which matters when threads are involved.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        build_context_or_exit([]() -> Context { throw std::runtime_error("bad asset table"); }),
        testing::ExitedWithCode(101),
        "the generated context panicked during creation: bad asset table");
}

TEST(ContextThreadDeathTest, AThreadThatCannotBeCreatedAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 8 << 47 is again 2^50 bytes. The body must not run, so its own message would not match the
    // pattern.
    EXPECT_DEATH(build_context_or_exit([]() -> Context { throw std::logic_error("not reached"); },
                                       std::size_t{8} << 47),
                 "unable to create thread with [0-9]+MiB stack: ");
}

TEST(Context, TheReleaseContextServesTheTableAtOurOrigin) {
    constexpr unsigned char blob[] = {0};
    // /b comes before /a, which breaks the required order and makes the release build of the
    // context throw.
    constexpr AssetRecord unsorted[] = {{"/b", 0, 1, 0, ""}, {"/a", 0, 1, 0, ""}};
    EXPECT_THROW(build_context(Options{}, AssetTableData{unsorted, blob}), std::runtime_error);

    const Context release = build_context(Options{}, AssetTableData{});
    EXPECT_EQ(release.content_url.toString(), "merid://app/index.html");
    EXPECT_EQ(release.content_origin, "merid://app");
    EXPECT_EQ(release.window.label, "main");
    EXPECT_EQ(release.window.title, "Merid Intelligence");
    EXPECT_EQ(release.window.inner_size, QSize(1400, 900));

    Options dev;
    dev.dev_url = QUrl("http://localhost:5173/");
    // The same unsorted table does no harm here: with a development address set, the context's own
    // table stays empty.
    const Context development = build_context(dev, AssetTableData{unsorted, blob});
    EXPECT_TRUE(development.development);
    EXPECT_TRUE(development.assets.empty());
    // The origin drops the trailing slash of the address.
    EXPECT_EQ(development.content_origin, "http://localhost:5173");
}

}  // namespace
}  // namespace merid::host
