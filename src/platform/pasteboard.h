#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quendle {

// The system clipboard as plain text.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    virtual void clear() = 0;
    // Writes note text. Backends mark it as secret, so clipboard history
    // keepers skip it, and never hand it to a clipboard store.
    virtual void setText(std::string_view utf8) = 0;
    // The clipboard's plain text, or nothing when it holds no text.
    virtual std::optional<std::string> text() = 0;
    // Rises with every change of the contents, by this process or any other.
    virtual long changeCount() const = 0;

    // Puts the user's own text back on the clipboard so that it outlives this
    // process, then calls `done` once it is safe there. Never for note text:
    // it is not marked secret and may be handed to a clipboard store.
    virtual void restoreUserText(std::string_view utf8, std::function<void()> done) = 0;
};

}  // namespace quendle
