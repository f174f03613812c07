#pragma once
// The one table from domain failures to HTTP statuses.

#include <utility>

#include "http/message.hpp"
#include "util/result.hpp"

namespace merid::server::http {

int status_for(Errc code);

// {"detail": …} with the status of the failure's kind.
Response error_response(const Error& e);

// The value of a result, or the failure thrown as an ApiError with its mapped status.
template <class T>
T take(Result<T> r) {
    if (!r) throw ApiError{status_for(r.error().code), r.error().detail};
    return std::move(r).value();
}

inline void take(Result<void> r) {
    if (!r) throw ApiError{status_for(r.error().code), r.error().detail};
}

}  // namespace merid::server::http
