#pragma once
// The statutory evaluation of a case under Labor Law §§ 240(1), 240(2), 240(3), 241(6) and 200,
// built by fixed rules from the case's facts; every passage it shows is one of those facts.

#include <boost/json.hpp>

#include "intelligence/material.hpp"

namespace merid::server::intelligence {

// The evaluation record (`case_id` as decimal text).
boost::json::object analyze(const Material& m);

// What the accident was, as the rules classify it.
struct AccidentShape {
    bool same_level = false;      // a slip, trip or fall on one level
    bool falling_object = false;  // struck by something falling
    bool elevation = false;       // a height differential or falling load is shown
    bool device = false;          // a ladder, scaffold, hoist, harness or like device is involved
    bool scaffold = false;
    bool scaffold_failed = false;  // the scaffold broke or collapsed under its load
    bool premises_condition = false;
    int height = 0;
    bool height_disputed = false, device_disputed = false;
};
AccidentShape shape_of(const Material& m);

}  // namespace merid::server::intelligence
