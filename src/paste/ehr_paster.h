#pragma once

#include <string>

namespace quendle {

class BridgeMessage;

// The "Send to EHR" paste session and the options every bridge message sets.
class EHRPaster {
public:
    static constexpr double shortestDelay = 0.08;

    // The process's one session, made on first use and never destroyed.
    static EHRPaster& shared();

    // Every message sets all options afresh but the EHR name: what a message
    // leaves out goes back to its default, and given delays are held at
    // 0.08 seconds or more.
    void applyOptions(const BridgeMessage& message);

    std::string ehrName = "EHR";
    bool selectAllBeforePaste = true;
    bool slow = false;
    double delay = 0.18;
    double tabDelay = 0.20;
};

}  // namespace quendle
