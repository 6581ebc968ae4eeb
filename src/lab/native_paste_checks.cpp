// The third stage of the import self-test: each payload is pasted into the
// practice form by the real paste session and compared field by field, then
// every payload text makes a round trip through the clipboard.
#include <memory>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "clipboard/clipboard_guard.h"
#include "lab/ehr_lab_window.h"
#include "lab/import_self_test.h"
#include "paste/ehr_paster.h"
#include "platform/main_queue.h"
#include "text/unicode.h"

namespace quendle::ImportSelfTest {

namespace {

using Json = nlohmann::ordered_json;

// Delays are in seconds, as the paster uses them. Pastes and tabs are 0.02 s apart, and the fields
// are read 0.04 s after the paste session reports done.
constexpr double pasteDelay = 0.02;
constexpr double settleDelay = 0.04;
// A PASS line is written after every 40th passing case and after the last case. With 95 passing
// cases, lines appear at 40, 80 and 95.
constexpr std::size_t passLineEvery = 40;
// Graphemes shown per field in a FAIL line.
constexpr std::size_t previewLength = 40;
// A whole-note case opens the practice form with one field of this label.
const char* const singleLabel = "Progress note";

// An entry that is not an object has no members at all.
std::optional<std::string> stringMember(const Json& entry, const char* key)
{
    const auto found = entry.find(key);
    if (found == entry.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

// An array whose every element is a string; anything else counts as absent.
std::optional<std::vector<std::string>> stringsMember(const Json& entry, const char* key)
{
    const auto found = entry.find(key);
    if (found == entry.end() || !found->is_array())
        return std::nullopt;
    // Any non-string element rejects the whole array; an empty array gives an empty list.
    std::vector<std::string> strings;
    for (const auto& item : *found) {
        if (!item.is_string())
            return std::nullopt;
        strings.push_back(item.get<std::string>());
    }
    return strings;
}

std::optional<Json> parseObject(const std::string& text)
{
    // With exceptions off, a syntax error gives a discarded value instead of a throw.
    auto json = Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    return json;
}

// Calls `visit(format, entry)` for every entry object of every format, in
// the payload's own order. A format whose value is not an array has none.
template <typename Visit>
void forEachEntry(const Json& payload, Visit visit)
{
    // ordered_json keeps the text's own key order, so cases and clipboard checks run format by
    // format as written.
    for (const auto& [format, entries] : payload.items()) {
        if (!entries.is_array())
            continue;
        for (const auto& entry : entries)
            visit(format, entry);
    }
}

std::vector<Case> casesOf(const Json& payload)
{
    std::vector<Case> cases;
    forEachEntry(payload, [&](const std::string& format, const Json& entry) {
        // The display name is "name", else "id", else "?". The case name appends the format, as in
        // "X soap".
        const auto display = stringMember(entry, "name").value_or(stringMember(entry, "id").value_or("?"));
        const auto name = display + " " + format;
        const auto mode = stringMember(entry, "mode").value_or("all");
        const auto sections = stringsMember(entry, "sections");
        const auto labels = stringsMember(entry, "labels");
        // A fields case needs mode "fields", a non-empty sections array and a labels array of any
        // length. Otherwise the entry falls back to its text. An entry with neither yields no
        // case.
        if (mode == "fields" && sections && !sections->empty() && labels) {
            cases.push_back(Case{name, *labels, *sections, true});
            return;
        }
        const auto text = stringMember(entry, "text");
        if (text && !text->empty())
            cases.push_back(Case{name, {singleLabel}, {*text}, false});
    });
    return cases;
}

bool sameTexts(const std::vector<std::string>& got, const std::vector<std::string>& want)
{
    // The field count must match, and each pair must pass text::canonicallyEqual rather than byte
    // equality.
    if (got.size() != want.size())
        return false;
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (!text::canonicallyEqual(got[i], want[i]))
            return false;
    }
    return true;
}

// One run, held by each of its pending steps.
struct Run : std::enable_shared_from_this<Run> {
    NativeServices services;
    std::vector<Case> cases;
    std::vector<std::string> lines;
    bool ok = true;
    Json payload;
    NativeCompletion completion;
    // The scheduled check of the current case; each case replaces it.
    std::unique_ptr<Scheduled> settle;

    Run(NativeServices s, Json p, NativeCompletion c)
        : services(s)
        , cases(casesOf(p))
        , payload(std::move(p))
        , completion(std::move(c))
    {
    }

    // Opens the practice form with the case's labels, clears it, focuses the first field and
    // pastes with a lab key driver. After a settle delay, checkCase reads the fields back and
    // calls runCase for the next case, so the cases run strictly one after another.
    void runCase(std::size_t i)
    {
        if (i >= cases.size()) {
            checkClipboardCopies();
            // The run ends here; nothing may keep it alive any more.
            auto done = std::move(completion);
            auto pending = std::move(settle);
            // Called once: completion has been moved out, and `pending` goes out of scope only
            // after done returns.
            done(ok, std::move(lines));
            return;
        }
        const auto& c = cases[i];
        auto& lab = services.lab;
        lab.open(c.name, c.labels);
        lab.clearFields();
        lab.focusField(0);
        auto driver = std::make_shared<LabKeyDriver>(lab);
        auto& paster = services.paster;
        paster.delay = pasteDelay;
        paster.tabDelay = pasteDelay;
        // Selecting all before each paste replaces a field's content instead of adding to it.
        paster.selectAllBeforePaste = true;
        // The paster's own verdict is ignored; a case passes or fails only on the texts read back.
        paster.startNow(c.sections, c.tab, std::move(driver), [run = shared_from_this(), i](bool) {
            run->settle = run->services.queue.after(settleDelay, [run, i] { run->checkCase(i); });
        });
    }

    void checkCase(std::size_t i)
    {
        const auto& c = cases[i];
        const auto got = services.lab.fieldTexts();
        if (sameTexts(got, c.sections)) {
            if (i + 1 == cases.size() || (i + 1) % passLineEvery == 0)
                lines.push_back("PASS native paste " + std::to_string(i + 1) + "/" + std::to_string(cases.size()));
        } else {
            ok = false;
            std::string previews;
            for (std::size_t field = 0; field < got.size(); ++field) {
                if (field > 0)
                    previews += " | ";
                previews += text::graphemePrefix(got[field], previewLength);
            }
            lines.push_back("FAIL " + c.name + " got=" + std::to_string(got.size()) + " want=" +
                            std::to_string(c.sections.size()) + " preview=" + previews);
        }
        // The next case runs whether this one passed or failed.
        runCase(i + 1);
    }

    // Visits every entry, including those that yielded no case. A fields entry copies each of its
    // sections; any other entry copies its text, where a missing text counts as empty.
    void checkClipboardCopies()
    {
        std::size_t failures = 0;
        std::size_t payloads = 0;
        forEachEntry(payload, [&](const std::string& format, const Json& entry) {
            ++payloads;
            std::vector<std::string> chunks;
            if (stringMember(entry, "mode") == "fields")
                chunks = stringsMember(entry, "sections").value_or(std::vector<std::string>{});
            else
                chunks.push_back(stringMember(entry, "text").value_or(""));
            for (const auto& chunk : chunks) {
                // A chunk that is blank or fails to copy counts one failure for the entry and
                // stops checking that entry.
                if (!text::trimWhitespace(chunk).empty() && copyToClipboard(services.guard, chunk))
                    continue;
                ++failures;
                lines.push_back("FAIL clipboard " + stringMember(entry, "id").value_or("?") + " " + format);
                break;
            }
        });
        // Any failure fails the run without a PASS line. Otherwise one line gives the count of
        // entries visited.
        if (failures > 0)
            ok = false;
        else
            lines.push_back("PASS clipboard verified for " + std::to_string(payloads) + " EHR \u00d7 format payloads");
    }
};

}  // namespace

std::vector<Case> buildCases(const std::string& payloadText)
{
    const auto payload = parseObject(payloadText);
    return payload ? casesOf(*payload) : std::vector<Case>{};
}

void runNativePasteChecks(const NativeServices& services, const ScriptResult& result, NativeCompletion completion)
{
    // An absent value and a value that is not a JSON object are both treated as failure.
    auto payload = result.value ? parseObject(*result.value) : std::nullopt;
    if (!payload) {
        // An empty error is reported as "nil".
        const auto why = result.error.empty() ? std::string("nil") : result.error;
        completion(false, {"native: could not build payloads (" + why + ")"});
        return;
    }
    // Made through make_shared so that runCase can call shared_from_this.
    auto run = std::make_shared<Run>(services, std::move(*payload), std::move(completion));
    run->runCase(0);
}

}  // namespace quendle::ImportSelfTest
