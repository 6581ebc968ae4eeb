#pragma once

#include <functional>
#include <optional>
#include <string>

#include "paste/ehr_paster.h"

namespace quendle {

// Where a Send to EHR run types: the practice form, or the application that
// was in front when the session fired.
struct EHRPaster::Target {
    bool practiceForm = false;
    std::optional<std::string> application;

    bool operator==(const Target&) const = default;
};

// One paste run, from `fire` or `startNow` to its done action, which it
// calls at most once. A Send to EHR run (`guarded`) also watches where its
// keys go and whether each section landed.
struct EHRPaster::Run {
    std::function<void()> done;
    bool guarded = false;
    Target target;
    // The section pasted last, for the check that it landed.
    std::string lastText;
    bool ended = false;

    void complete()
    {
        if (ended)
            return;
        ended = true;
        done();
    }
};

}  // namespace quendle
