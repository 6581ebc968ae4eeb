#pragma once

#include <memory>

#include "platform/form_window.h"

namespace quendle::gtk {

// A form window drawn from its layout: labels and plain-text fields at fixed
// places in a scrolling document.
std::unique_ptr<FormWindow> makeFormWindow(const FormWindowLayout& layout);

}  // namespace quendle::gtk
