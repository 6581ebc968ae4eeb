/*
 * Builds the main menu bar's three menus and carries out the small menu actions. The note items do
 * no work in the shell: each one evaluates a script from the page-call helpers, so the page's own
 * code composes, copies and pastes. Edit items carry an edit command instead of an action. About
 * and the legal notice go through the platform's dialogs, and refusing the notice quits the
 * application.
 */
#include "app/app_delegate.h"
#include "app/app_texts.h"
#include "page/page_calls.h"
#include "platform/dialogs.h"

namespace quendle {

namespace {

// A default-built item, with no title, shortcut or action, serves as the line between groups.
MenuItem separator()
{
    return MenuItem{};
}

MenuItem edit(std::string title, EditCommand command, Shortcut shortcut)
{
    // The action slot is left empty, so the item is driven only by its edit command.
    return MenuItem{std::move(title), std::move(shortcut), {}, command};
}

}  // namespace

std::vector<Menu> AppDelegate::buildMainMenu()
{
    auto& application = platform_.application;
    // The actions capture `this` or the application by reference, so both must outlive the menu.
    return {
        Menu{texts::appName,
             {
                 MenuItem{"About Quendle Redidu", std::nullopt, [this] { showAbout(); }},
                 separator(),
                 MenuItem{"Hide Quendle Redidu", Shortcut{"h", true}, [this] { hide(); }},
                 MenuItem{"Quit Quendle Redidu", Shortcut{"q", true}, [&application] { application.quit(); }},
             }},
        Menu{"Edit",
             {
                 edit("Undo", EditCommand::undo, Shortcut{"z", true}),
                 edit("Redo", EditCommand::redo, Shortcut{"z", true, true}),
                 separator(),
                 edit("Cut", EditCommand::cut, Shortcut{"x", true}),
                 edit("Copy", EditCommand::copy, Shortcut{"c", true}),
                 edit("Paste", EditCommand::paste, Shortcut{"v", true}),
                 edit("Select All", EditCommand::selectAll, Shortcut{"a", true}),
             }},
        Menu{"Note",
             {
                 MenuItem{"Quick Note\u2026", Shortcut{"n", true}, [this] { quickNote(); }},
                 MenuItem{"Lock Now", Shortcut{"l", true}, [this] { lockNow(); }},
                 MenuItem{"Compose", Shortcut{"Return", true}, [this] { runCompose(); }},
                 MenuItem{"Copy Full Note", Shortcut{"e", true}, [this] { copyNote(); }},
                 separator(),
                 MenuItem{"Paste Into EHR Field", Shortcut{"v", true, true}, [this] { pasteIntoEHR(); }},
                 MenuItem{"Fill Note Fields (Tab)", Shortcut{"t", true, true}, [this] { fillEHRFields(); }},
             }},
    };
}

void AppDelegate::showAbout()
{
    // No credits: the About window shows name and version only.
    platform_.dialogs.showAbout(AboutInfo{texts::appName, texts::version, ""});
}

void AppDelegate::runCompose()
{
    evaluate(pagecall::clickCompose());
}

void AppDelegate::copyNote()
{
    evaluate(pagecall::copyNote());
}

void AppDelegate::pasteIntoEHR()
{
    evaluate(pagecall::pasteWholeNote());
}

void AppDelegate::fillEHRFields()
{
    evaluate(pagecall::pasteByFields());
}

bool AppDelegate::showLegalNotice()
{
    // The buttons are accept then Quit, so only index 0 counts as acceptance.
    const int choice =
        platform_.dialogs.runAlert(Alert{texts::legalTitle, texts::legalText, {texts::legalAccept, texts::legalQuit}});
    // Quitting is asked for here, so a caller that gets false must not go on to build the window.
    if (choice != 0)
        platform_.application.quit();
    return choice == 0;
}

}  // namespace quendle
