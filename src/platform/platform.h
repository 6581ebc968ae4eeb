#pragma once

namespace quendle {

class Application;
class Dialogs;
class MainQueue;
class Pasteboard;
class Selections;
class SessionEvents;
class Windows;
class Workspace;

// Every platform service the product uses, filled once by the process entry.
struct Platform {
    MainQueue& mainQueue;
    Pasteboard& pasteboard;
    Application& application;
    Dialogs& dialogs;
    Windows& windows;
    Workspace& workspace;
    SessionEvents& sessionEvents;
    Selections& selections;
};

}  // namespace quendle
