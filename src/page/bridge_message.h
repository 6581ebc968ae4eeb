#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quendle {

// The body the page posts to the shell: an object of typed values. A value of
// the wrong type reads as absent, so every caller falls back to its default.
class BridgeMessage {
public:
    // The deepest nesting a message may have. Real messages need two levels,
    // the body and its arrays of strings; deeper ones are refused at the parse,
    // before any tree is built, so no shape of message can exhaust the stack
    // of the code that walks, copies or compares the tree.
    static constexpr int deepestNesting = 4;

    // Nothing unless `body` is an object. The tree is moved in, never copied.
    static std::optional<BridgeMessage> from(nlohmann::json&& body);
    // Nothing unless `jsonText` parses as an object nested no deeper than
    // `deepestNesting`.
    static std::optional<BridgeMessage> parse(std::string_view jsonText);

    // Moved, never copied: a copy would walk the whole tree and leave one
    // more copy of the page's texts to wipe.
    BridgeMessage(const BridgeMessage&) = delete;
    BridgeMessage(BridgeMessage&&) noexcept = default;
    BridgeMessage& operator=(const BridgeMessage&) = delete;
    BridgeMessage& operator=(BridgeMessage&&) noexcept = default;
    // The texts the page posted are wiped from memory with the message.
    ~BridgeMessage();

    std::optional<std::string> string(std::string_view key) const;
    std::optional<bool> boolean(std::string_view key) const;
    std::optional<double> number(std::string_view key) const;
    // An array whose elements are all strings.
    std::optional<std::vector<std::string>> strings(std::string_view key) const;

private:
    explicit BridgeMessage(nlohmann::json&& body);
    const nlohmann::json* find(std::string_view key) const;

    nlohmann::json body_;
};

// Wipes every string value in `value`, at any depth (object keys stay: they
// are names, not the clinician's words).
void wipeStrings(nlohmann::json& value);

}  // namespace quendle
