#include "page/bridge_message.h"

#include <utility>

#include "text/wipe.h"

namespace quendle {

BridgeMessage::BridgeMessage(nlohmann::json body)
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
    for (auto& element : value)
        wipeStrings(element);
}

std::optional<BridgeMessage> BridgeMessage::from(nlohmann::json body)
{
    if (!body.is_object())
        return std::nullopt;
    return BridgeMessage(std::move(body));
}

std::optional<BridgeMessage> BridgeMessage::parse(std::string_view jsonText)
{
    auto body = nlohmann::json::parse(jsonText, nullptr, false);
    if (body.is_discarded())
        return std::nullopt;
    auto message = from(std::move(body));
    wipeStrings(body);
    return message;
}

const nlohmann::json* BridgeMessage::find(std::string_view key) const
{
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
        if (!element.is_string())
            return std::nullopt;
        list.push_back(element.get<std::string>());
    }
    return list;
}

}  // namespace quendle
