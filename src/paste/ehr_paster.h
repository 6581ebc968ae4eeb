#pragma once

#include <string>
#include <vector>

#include "paste/paste_control.h"

namespace quendle {

class BridgeMessage;

// The "Send to EHR" paste session and the options every bridge message sets.
class EHRPaster : public PasteControl {
public:
    static constexpr double shortestDelay = 0.08;

    // The process's one session, made on first use and never destroyed.
    static EHRPaster& shared();

    // Every message sets all options afresh but the EHR name: what a message
    // leaves out goes back to its default, and given delays are held at
    // 0.08 seconds or more.
    void applyOptions(const BridgeMessage& message);

    // Takes the sections to paste, blank ones dropped. The session does not
    // arm yet: nothing can type into another application until the key
    // drivers exist, so no paste is ever reported as done.
    void start(std::vector<std::string> list, bool tabs) override;
    void stop() override;
    // Decides whether an armed paste fires; called when the application stops
    // being active. Nothing is ever armed yet, so there is nothing to decide.
    void checkTarget() {}

    std::string ehrName = "EHR";
    bool selectAllBeforePaste = true;
    bool slow = false;
    double delay = 0.18;
    double tabDelay = 0.20;

    std::vector<std::string> sections;
    bool useTabs = false;
};

}  // namespace quendle
