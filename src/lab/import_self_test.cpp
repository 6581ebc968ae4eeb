/*
 * Runs the import self-test as a chain of asynchronous steps. The page's own import tests are
 * evaluated and reduced to a PageSummary. A script built from the sample quote then composes
 * payloads per format for every EHR profile, and the native paste checks run on those payloads.
 * Finally a JSON result file is written and a text report is handed to the caller. Each step
 * starts from the previous step's callback, so the order is fixed.
 */
#include "lab/import_self_test.h"

#include <fstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "page/js_string.h"
#include "page/page_calls.h"

namespace quendle::ImportSelfTest {

namespace {

const char* const sampleQuote =
    "I've been waking up at 3am and I just can't get back to sleep. Work is a mess and I snapped at my kid "
    "yesterday. I don't want to feel like this anymore, but I'm not going to hurt myself.";

// Each format once, in order of first appearance; a profile without a
// formats list takes SOAP. A missing profile list throws, so the native
// stage says it could not build payloads instead of passing on nothing.
const char* const payloadScriptRest = R"(;
  const formatsOf = (ehr) => Array.isArray(ehr && ehr.formats) ? ehr.formats : ["SOAP"];
  const formats = [];
  for (const ehr of QuendleEHRs)
    for (const format of formatsOf(ehr))
      if (!formats.includes(format)) formats.push(format);
  const payloads = {};
  for (const format of formats) {
    const model = QuendleComposer.compose({
      quote: q, format, visitType: "follow-up", setting: "in-person",
      clientLabel: "example", date: "2026-09-03", mse: {},
    });
    payloads[format] = QuendleEHRs.filter((ehr) => formatsOf(ehr).includes(format)).map((ehr) => {
      const p = QuendleEHR.payload(ehr, model, "auto");
      return {
        id: ehr.id, name: ehr.name, mode: p.mode,
        text: p.text || "", sections: p.sections || [], labels: p.labels || [],
      };
    });
  }
  return JSON.stringify(payloads);
})())";

std::string word(bool value)
{
    return value ? "true" : "false";
}

void writeResultFile(const std::filesystem::path& file, const std::string& contents)
{
    // Nothing of a failed write is reported: the report and the exit status
    // say everything the run found.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << contents;
}

}  // namespace

PageSummary summarize(const ScriptResult& result)
{
    PageSummary summary;
    if (!result.error.empty()) {
        // A script error or a missing value stops here, so the counts keep their default values
        // and only raw says what happened.
        summary.raw = "JS error: " + result.error;
        return summary;
    }
    if (!result.value) {
        summary.raw = "nil";
        return summary;
    }
    summary.raw = *result.value;
    const auto json = nlohmann::json::parse(*result.value, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return summary;
    const auto ok = json.find("ok");
    // Only a boolean true counts as ok. A missing or non-integer "failed" reads as -1, which stays
    // apart from a real count of 0.
    summary.ok = ok != json.end() && ok->is_boolean() && ok->get<bool>();
    const auto failed = json.find("failed");
    summary.failed = failed != json.end() && failed->is_number_integer() ? failed->get<long long>() : -1;
    const auto count = json.find("ehrCount");
    summary.ehrCount = count != json.end() && count->is_number_integer() ? count->get<long long>() : 0;
    return summary;
}

std::string payloadScript()
{
    // The quote goes in as a JavaScript string literal, and the fixed rest closes the function
    // that starts here and calls it, so the script's value is the JSON text of the payloads.
    return "(function(){\n  const q = " + jsString(sampleQuote) + payloadScriptRest;
}

std::string report(const PageSummary& page, bool nativeOk, const std::vector<std::string>& nativeLines)
{
    // Native lines are joined with single newlines, so the report reads: a title, the payload
    // counts, native_ok, the native lines, then the page's raw JSON.
    std::string native;
    for (const auto& line : nativeLines) {
        if (!native.empty())
            native += '\n';
        native += line;
    }
    // Without native lines their place stays as an empty line.
    return "QUENDLE REDIDU IMPORT SELF-TEST\npayload_ok=" + word(page.ok) + " payload_failed=" +
           std::to_string(page.failed) + " ehr_count=" + std::to_string(page.ehrCount) + "\nnative_ok=" +
           word(nativeOk) + "\n" + native + "\n--- payload json ---\n" + page.raw;
}

std::string resultFile(const PageSummary& page, bool nativeOk, const std::vector<std::string>& nativeLines)
{
    // The overall ok needs both stages, and the native lines go in as a JSON array.
    const nlohmann::json file{
        {"ok", page.ok && nativeOk},     {"payload_ok", page.ok}, {"payload_failed", page.failed},
        {"ehr_count", page.ehrCount},    {"native_ok", nativeOk}, {"native", nativeLines},
    };
    return file.dump(2) + "\n";
}

void runImportSelfTest(const Services& services, std::function<void(const std::string& report, bool passed)> reported)
{
    auto& page = services.page;
    page.evaluate(pagecall::importTests(), [services, reported = std::move(reported)](ScriptResult tests) mutable {
        auto summary = summarize(tests);
        // The import tests' summary is moved into the next callback, and the payloads reach the
        // native checks as the raw script result, not summarized.
        services.page.evaluate(payloadScript(), [services, summary = std::move(summary),
                                                 reported = std::move(reported)](ScriptResult payloads) mutable {
            runNativePasteChecks(services.native, payloads,
                                 [services, summary, reported](bool nativeOk, std::vector<std::string> lines) {
                                     // The file is in place before the report
                                     // appears, for readers that wait on it.
                                     writeResultFile(services.supportFolder() / "self-test.json",
                                                     resultFile(summary, nativeOk, lines));
                                     // passed mirrors the file's overall ok: the page tests and
                                     // the native checks must both succeed.
                                     reported(report(summary, nativeOk, lines), summary.ok && nativeOk);
                                 });
        });
    });
}

}  // namespace quendle::ImportSelfTest
