#pragma once

namespace quendle {

class Application;
class Dialogs;
class MainQueue;
class Pasteboard;
class Windows;

// Every platform service the product uses, filled once by the process entry.
struct Platform {
    MainQueue& mainQueue;
    Pasteboard& pasteboard;
    Application& application;
    Dialogs& dialogs;
    Windows& windows;
};

}  // namespace quendle
