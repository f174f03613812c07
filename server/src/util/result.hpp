#pragma once
// Expected failures of domain and store code, told apart by kind. The domain never names an HTTP
// status: http/errors.hpp maps each kind to one, in one table.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace merid::server {

enum class Errc {
    NotFound,     // does not exist, or the caller may not see it
    Forbidden,    // the caller may see it but may not do this
    Invalid,      // the input breaks a rule of the domain
    Conflict,     // the record's present state does not allow this
    TooLarge,     // over a size limit
    TooMany,      // too many attempts; try again later
    Unavailable,  // something the work needs (a provider, a file) is not there now
};

struct Error {
    Errc code;
    std::string detail;  // shown to the caller as it stands
};

// Thrown from code too deep to return a Result; caught where the request enters.
[[noreturn]] inline void raise(Errc code, std::string detail) {
    throw Error{code, std::move(detail)};
}

// A value or the expected failure that prevented it.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    const Error& error() const { return std::get<1>(v_); }

private:
    std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *error_; }

private:
    std::optional<Error> error_;
};

}  // namespace merid::server
