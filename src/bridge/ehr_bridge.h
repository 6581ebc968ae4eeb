#pragma once

#include <string_view>

namespace quendle {

class BridgeHost;
class BridgeMessage;
class ClipboardGuard;
class EHRPaster;
class PasteControl;

// Reads each message the page posts and starts the one operation it asks for.
// Malformed or unknown messages are dropped without a reply.
class EHRBridge {
public:
    EHRBridge(EHRPaster& paster, PasteControl& paste, ClipboardGuard& guard);

    // The application this bridge serves; nothing while there is none, and
    // then the copy reply, the practice form, export and links do nothing.
    BridgeHost* app = nullptr;

    void handleMessage(const BridgeMessage& message);
    // The posted object as JSON text, as the web view hands it over; text
    // that is no message (BridgeMessage::parse) is dropped.
    void handleMessageText(std::string_view jsonText);

private:
    EHRPaster& paster_;
    PasteControl& paste_;
    ClipboardGuard& guard_;
};

}  // namespace quendle
