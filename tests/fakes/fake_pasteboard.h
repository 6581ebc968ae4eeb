#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pasteboard.h"

namespace quendle::fakes {

// An in-memory clipboard whose change count rises on every change, ours or
// another application's.
class FakePasteboard : public Pasteboard {
public:
    void clear() override;
    void setText(std::string_view utf8) override;
    std::optional<std::string> text() override;
    long changeCount() const override { return changes_; }
    // Puts the text back at once but holds `done` until completeRestore(), so
    // a test can see what waits for the restore.
    void restoreUserText(std::string_view utf8, std::function<void()> done) override;

    // Another application puts its own text on the clipboard.
    void otherApplicationCopies(std::string_view utf8);
    // The next write of ours lands as `stored` instead, as a system that
    // changes what it is given would store it.
    void storeNextWriteAs(std::optional<std::string> stored);

    bool restorePending() const { return bool(restoreDone_); }
    void completeRestore();
    // The last text restored as the user's own, which is not marked secret.
    const std::optional<std::string>& restored() const { return restored_; }

private:
    std::optional<std::string> contents_;
    long changes_ = 0;
    bool mangleNext_ = false;
    std::optional<std::string> mangled_;
    std::optional<std::string> restored_;
    std::function<void()> restoreDone_;
};

}  // namespace quendle::fakes
