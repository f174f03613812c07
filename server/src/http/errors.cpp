/*
 * Maps an Errc to its HTTP status and builds the error response from it. The switch has no
 * default, so a value outside its cases ends at 500.
 */
#include "http/errors.hpp"

namespace merid::server::http {

int status_for(Errc code) {
    switch (code) {
        case Errc::NotFound:
            return 404;
        case Errc::Forbidden:
            return 403;
        case Errc::Invalid:
            return 422;
        case Errc::Conflict:
            return 409;
        case Errc::TooLarge:
            return 413;
        case Errc::TooMany:
            return 429;
        case Errc::Unavailable:
            return 503;
    }
    return 500;
}

Response error_response(const Error& e) {
    return error_response(status_for(e.code), e.detail);
}

}  // namespace merid::server::http
