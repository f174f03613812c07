#pragma once
// Writing the answer: the configured model provider writes it from the passages, or the local
// writer quotes them when no provider is set or the provider fails before writing anything.
// Either way the asker sees a `route` event, a `status` event and the text as `token` events.

#include <optional>
#include <string>

#include "app/services.hpp"
#include "chat/compose.hpp"
#include "chat/events.hpp"
#include "http/message.hpp"

namespace merid::server::chat {

struct Written {
    Composed composed;  // the text with its citations
    std::string model;
    std::string route;  // provider_grounded | local_extractive
};

// Nothing when the asker left, or when the provider stopped mid-answer (the asker is told with
// an `error` event). `token_pace_ms` spaces the local writer's pieces.
std::optional<Written> write_answer(app::Services& s, store::Connection& c,
                                    const http::Principal& who, const ComposeInput& in,
                                    EventSink& sink, int token_pace_ms);

}  // namespace merid::server::chat
