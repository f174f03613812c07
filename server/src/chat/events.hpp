#pragma once
// Where an answer's events go as it is worked out (server-sent events to the asker).

#include <boost/json.hpp>
#include <string>

namespace merid::server::chat {

class EventSink {
public:
    virtual ~EventSink() = default;
    // False once the asker has gone; the work stops.
    virtual bool emit(const std::string& event, const boost::json::object& data) = 0;
};

}  // namespace merid::server::chat
