/*
 * Holds and reads the JSON bodies the page posts. parse makes two passes: a SAX pass through
 * NestingCheck that builds no tree and rejects a syntax error or nesting deeper than
 * deepestNesting, then a real parse into a tree. from keeps only objects. The typed accessors look
 * up one top-level key and return nothing when the type differs. Every string value is wiped from
 * memory when a message is destroyed, and also when a body is refused.
 */
#include "page/bridge_message.h"

#include <utility>

#include "text/wipe.h"

namespace quendle {

namespace {

using nlohmann::json;

// Reads JSON text without building anything and gives up at the first array
// or object nested deeper than allowed, or at the first syntax error. The
// reader keeps its own stack on the heap, so the text's shape cannot hurt it.
class NestingCheck {
public:
    // depth_ counts the arrays and objects open right now. With deepest 4, the body object is
    // level 1 and an array inside it is level 2. A fifth nested opening returns false, and the SAX
    // parse stops there.
    explicit NestingCheck(int deepest)
        : deepest_(deepest)
    {
    }

    bool start_object(std::size_t) { return ++depth_ <= deepest_; }
    bool start_array(std::size_t) { return ++depth_ <= deepest_; }
    bool end_object() { return leave(); }
    bool end_array() { return leave(); }
    bool key(json::string_t&) { return true; }
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(json::number_integer_t) { return true; }
    bool number_unsigned(json::number_unsigned_t) { return true; }
    bool number_float(json::number_float_t, const json::string_t&) { return true; }
    bool string(json::string_t&) { return true; }
    bool binary(json::binary_t&) { return true; }
    // Returning false makes sax_parse itself return false, so parse gives nothing at the first
    // syntax error.
    bool parse_error(std::size_t, const std::string&, const json::exception&) { return false; }

private:
    // A closing bracket never fails the check; only openings are tested against the limit.
    bool leave()
    {
        --depth_;
        return true;
    }

    int deepest_;
    int depth_ = 0;
};

}  // namespace

BridgeMessage::BridgeMessage(nlohmann::json&& body)
    : body_(std::move(body))
{
}

BridgeMessage::~BridgeMessage()
{
    wipeStrings(body_);
}

void wipeStrings(nlohmann::json& value)
{
    if (value.is_string()) {
        wipe(value.get_ref<std::string&>());
        return;
    }
    // Iterating a number or a Boolean would visit the value itself.
    if (!value.is_structured())
        return;
    // Iterating an object visits its values, not its keys, so object keys are left as they are.
    for (auto& element : value)
        wipeStrings(element);
}

std::optional<BridgeMessage> BridgeMessage::from(nlohmann::json&& body)
{
    if (!body.is_object()) {
        // A refused body is wiped before it is dropped, just as an accepted one is wiped by the
        // destructor.
        wipeStrings(body);
        return std::nullopt;
    }
    return BridgeMessage(std::move(body));
}

std::optional<BridgeMessage> BridgeMessage::parse(std::string_view jsonText)
{
    NestingCheck check(deepestNesting);
    if (!nlohmann::json::sax_parse(jsonText, &check))
        return std::nullopt;
    // This second pass runs only on text the first pass accepted. allow_exceptions false turns any
    // remaining failure into a discarded value instead of a throw.
    auto body = nlohmann::json::parse(jsonText, nullptr, false);
    if (body.is_discarded())
        return std::nullopt;
    return from(std::move(body));
}

const nlohmann::json* BridgeMessage::find(std::string_view key) const
{
    // body_ is always an object here, because from accepts nothing else.
    const auto it = body_.find(key);
    return it == body_.end() ? nullptr : &*it;
}

std::optional<std::string> BridgeMessage::string(std::string_view key) const
{
    const auto* value = find(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

std::optional<bool> BridgeMessage::boolean(std::string_view key) const
{
    const auto* value = find(key);
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

std::optional<double> BridgeMessage::number(std::string_view key) const
{
    const auto* value = find(key);
    if (!value || !value->is_number())
        return std::nullopt;
    // Integer JSON numbers are converted to double as well, so both 5 and 5.0 read as 5.0.
    return value->get<double>();
}

std::optional<std::vector<std::string>> BridgeMessage::strings(std::string_view key) const
{
    const auto* value = find(key);
    if (!value || !value->is_array())
        return std::nullopt;
    std::vector<std::string> list;
    list.reserve(value->size());
    for (const auto& element : *value) {
        // One non-string element rejects the whole array. An empty array gives an empty list.
        if (!element.is_string())
            return std::nullopt;
        list.push_back(element.get<std::string>());
    }
    return list;
}

}  // namespace quendle
