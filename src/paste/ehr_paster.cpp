#include "paste/ehr_paster.h"

#include <algorithm>
#include <optional>

#include "page/bridge_message.h"
#include "text/unicode.h"

namespace quendle {

namespace {

double delayFrom(std::optional<double> milliseconds, double fallback)
{
    // std::max keeps its first argument when the second is not a number.
    return milliseconds ? std::max(EHRPaster::shortestDelay, *milliseconds / 1000) : fallback;
}

}  // namespace

EHRPaster& EHRPaster::shared()
{
    // Never destroyed, so no static destructor runs while the toolkit lives.
    static auto* paster = new EHRPaster;
    return *paster;
}

void EHRPaster::applyOptions(const BridgeMessage& message)
{
    if (auto name = message.string("ehr"))
        ehrName = std::move(*name);
    selectAllBeforePaste = message.boolean("selectAll").value_or(true);
    slow = message.boolean("slow").value_or(false);
    delay = delayFrom(message.number("delayMs"), slow ? 0.32 : 0.18);
    tabDelay = delayFrom(message.number("tabDelayMs"), slow ? 0.28 : 0.20);
}

void EHRPaster::start(std::vector<std::string> list, bool tabs)
{
    stop();
    for (auto& section : list) {
        // A section of only white space would paste nothing, so it is dropped;
        // a kept one keeps its white space.
        if (!text::trimWhitespace(section).empty())
            sections.push_back(std::move(section));
    }
    useTabs = tabs;
}

void EHRPaster::stop()
{
    sections.clear();
}

}  // namespace quendle
