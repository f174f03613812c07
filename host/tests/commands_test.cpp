/*
 * Pins a command lookup to one fixed reply for one exactly spelled name, and to an empty result
 * for near misses.
 */
#include "bridge/commands.hpp"

#include <gtest/gtest.h>

namespace merid::host {
namespace {

TEST(Commands, DesktopStatusIsTheSameExactTextEveryTime) {
    const auto first = handle_command("get_desktop_status");
    const auto second = handle_command("get_desktop_status");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second);
    // The size counts bytes: the dash takes three in UTF-8, so 77 characters make 79.
    EXPECT_EQ(first->size(), 79u);
    EXPECT_EQ(
        *first,
        "Merid Intelligence v8.7.0 Desktop Engine Online \xE2\x80\x94 Secure Local Storage Active");
}

TEST(Commands, EveryOtherNameIsDeclined) {
    for (const char* name : {"", "get_desktop_statu", "get_desktop_status ", "GET_DESKTOP_STATUS",
                             "get-desktop-status", "get_desktop_status\n", "greet"}) {
        EXPECT_FALSE(handle_command(name).has_value()) << name;
    }
}

}  // namespace
}  // namespace merid::host
