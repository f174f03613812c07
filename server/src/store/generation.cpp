/*
 * Turns SQLite's data_version into a counter, raised when the value differs from the last look;
 * the lock guards connection and counter together.
 */
#include "store/generation.hpp"

namespace merid::server::store {

std::uint64_t WriteWatch::generation() {
    const std::lock_guard lock(mutex_);
    if (!conn_) conn_ = std::make_unique<Connection>(file_);
    auto st = conn_->prepare("PRAGMA data_version");
    st.step();
    const auto version = st.get_int(0);
    if (version != last_version_) {
        last_version_ = version;
        ++generation_;
    }
    return generation_;
}

}  // namespace merid::server::store
