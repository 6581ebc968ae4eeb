#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/web_view.h"

namespace quendle {

class ClipboardGuard;
class EHRLabWindow;
class EHRPaster;
class MainQueue;

// The unattended check of the whole import path: the page's own import
// tests, every EHR's payload for every note format pasted into the practice
// form and read back, and every payload text through the clipboard.
namespace ImportSelfTest {

// One paste into the practice form.
struct Case {
    std::string name;
    std::vector<std::string> labels;
    std::vector<std::string> sections;
    bool tab = false;

    bool operator==(const Case&) const = default;
};

// What the native checks work with; everything must outlive the run.
struct NativeServices {
    MainQueue& queue;
    ClipboardGuard& guard;
    EHRPaster& paster;
    EHRLabWindow& lab;
};

// The page's verdict on its own import tests.
struct PageSummary {
    bool ok = false;
    long long failed = 0;
    long long ehrCount = 0;
    // What the page returned, or what went wrong; ends the report.
    std::string raw;
};

using NativeCompletion = std::function<void(bool ok, std::vector<std::string> lines)>;

// The cases that a payload text yields, in the order the formats come in
// it; nothing when the text is not a JSON object.
std::vector<Case> buildCases(const std::string& payloadText);

// Pastes every case of the payload script's result into the practice form
// and then writes every payload text to the clipboard; calls `completion`
// exactly once with the verdict and the report lines.
void runNativePasteChecks(const NativeServices& services, const ScriptResult& result, NativeCompletion completion);

PageSummary summarize(const ScriptResult& result);
// The script that builds every EHR's payload for every note format from the
// sample quote and returns them as JSON text.
std::string payloadScript();
// The report, without a final line feed.
std::string report(const PageSummary& page, bool nativeOk, const std::vector<std::string>& nativeLines);
// The result file's contents: the verdicts, without the page's raw text.
std::string resultFile(const PageSummary& page, bool nativeOk, const std::vector<std::string>& nativeLines);

struct Services {
    WebView& page;
    NativeServices native;
    // The support folder, created when asked for.
    std::function<std::filesystem::path()> supportFolder;
};

// Runs the three stages one after another; when they are done it writes
// "self-test.json" to the support folder and then calls `reported` with the
// report and whether both the page's tests and the native checks passed.
void runImportSelfTest(const Services& services, std::function<void(const std::string& report, bool passed)> reported);

}  // namespace ImportSelfTest

}  // namespace quendle
