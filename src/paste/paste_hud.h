#pragma once

#include <cstddef>
#include <string>

#include "platform/floating_panel.h"

namespace quendle {

// The floating panel that tells the clinician what to do while a paste
// waits for them to click into the EHR.
FloatingPanelLayout hudLayout(const std::string& ehrName);
std::string hudText(const std::string& ehrName, bool useTabs, std::size_t sectionCount);

}  // namespace quendle
