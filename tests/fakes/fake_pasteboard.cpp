/*
 * Keeps the clipboard contents in an optional and bumps the change count on every clear, write,
 * restore and foreign copy, so code comparing counts notices each one.
 */
#include "fake_pasteboard.h"

#include <utility>

namespace quendle::fakes {

void FakePasteboard::clear()
{
    contents_.reset();
    ++changes_;
}

void FakePasteboard::setText(std::string_view utf8)
{
    // storeNextWriteAs arms exactly one write: the armed value, even nullopt, replaces what was
    // given, and the armed slot is emptied.
    if (mangleNext_) {
        mangleNext_ = false;
        contents_ = std::exchange(mangled_, std::nullopt);
    } else {
        contents_ = std::string(utf8);
    }
    ++changes_;
}

std::optional<std::string> FakePasteboard::text()
{
    return contents_;
}

void FakePasteboard::restoreUserText(std::string_view utf8, std::function<void()> done)
{
    contents_ = std::string(utf8);
    restored_ = contents_;
    ++changes_;
    restoreDone_ = std::move(done);
}

void FakePasteboard::completeRestore()
{
    std::exchange(restoreDone_, nullptr)();
}

void FakePasteboard::otherApplicationCopies(std::string_view utf8)
{
    contents_ = std::string(utf8);
    ++changes_;
}

void FakePasteboard::storeNextWriteAs(std::optional<std::string> stored)
{
    mangleNext_ = true;
    mangled_ = std::move(stored);
}

}  // namespace quendle::fakes
