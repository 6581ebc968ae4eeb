/*
 * Tests the practice form. practiceFormLayout computes its geometry and text: an instruction, then
 * a bold title and a field for each label. EHRLabWindow shows the form through the shell. It
 * reuses the window when the new labels equal the old ones and replaces it otherwise. LabKeyDriver
 * types into the focused field from the pasteboard. FakeShell writes each window step into a text
 * log, and logSince hands that log over, so each assertion sees only the newest steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_pasteboard.h"
#include "fake_shell.h"
#include "lab/ehr_lab_window.h"

namespace quendle {
namespace {

// The suffix every form title gets after the EHR name.
const std::string dash = " \u2014 practice form";

struct Lab {
    fakes::FakeShell shell;
    fakes::FakePasteboard pasteboard;
    EHRLabWindow lab{shell, pasteboard};

    std::string logSince()
    {
        // A moved-from string has an unspecified value, so clear leaves the shell log surely
        // empty.
        auto log = std::move(shell.log);
        shell.log.clear();
        return log;
    }
};

TEST(PracticeFormLayout, GrowsWithItsLabelsAndKeepsEveryFieldInsideTheDocument)
{
    const struct {
        std::size_t labels;
        int windowHeight;
        int documentHeight;
    } cases[] = {{0, 120, 120}, {1, 250, 250}, {5, 770, 770}, {6, 820, 900}, {7, 820, 1054}, {12, 820, 1754}};
    for (const auto& row : cases) {
        const auto layout = practiceFormLayout("Chartwell", std::vector<std::string>(row.labels, "Plan"));
        EXPECT_EQ(layout.width, 620);
        EXPECT_EQ(layout.height, row.windowHeight) << row.labels;
        EXPECT_EQ(layout.documentWidth, 600);
        EXPECT_EQ(layout.documentHeight, row.documentHeight) << row.labels;
        ASSERT_EQ(layout.fields.size(), row.labels);
        // One label more than fields: the instruction comes first.
        ASSERT_EQ(layout.labels.size(), row.labels + 1);
        for (const auto& field : layout.fields)
            EXPECT_LE(field.frame.y + field.frame.height, layout.documentHeight) << row.labels;
    }
}

TEST(PracticeFormLayout, PlacesTheInstructionThenATitleAboveEachField)
{
    const auto layout = practiceFormLayout("Chartwell", {"Subjective", "Plan"});
    // The title is the EHR name followed by the dash suffix.
    EXPECT_EQ(layout.title, "Chartwell" + dash);
    const auto& instruction = layout.labels[0];
    EXPECT_EQ(instruction.text,
              "This is a practice Chartwell chart. Click Send to Chartwell in Quendle, then click the first field here.");
    EXPECT_TRUE(instruction.wraps);
    // The document is 380 high: the instruction's lower-left corner sits at
    // 380 - 44, the second title's at 380 - 88 - 140 and its field's at
    // 380 - 198 - 140, so from the top they are 8, 210 and 238 down.
    EXPECT_EQ(instruction.frame.y, 8);
    // Index 2 is the second field's title, because index 0 holds the instruction.
    const auto& title = layout.labels[2];
    EXPECT_EQ(title.text, "Plan");
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(title.fontSize, 11);
    EXPECT_EQ((std::vector<int>{title.frame.x, title.frame.y, title.frame.width, title.frame.height}),
              (std::vector<int>{16, 210, 568, 18}));
    const auto& field = layout.fields[1].frame;
    EXPECT_EQ((std::vector<int>{field.x, field.y, field.width, field.height}), (std::vector<int>{16, 238, 568, 100}));
    EXPECT_EQ(layout.fields[1].name, "Plan");
    // Ten points between a title and its field.
    EXPECT_EQ(field.y - (title.frame.y + title.frame.height), 10);
}

TEST(EHRLabWindow, EqualLabelsReuseTheWindowOtherLabelsReplaceIt)
{
    Lab t;
    t.lab.open("Chartwell", {"Subjective", "Plan"});
    // A first open builds the form, presents it and focuses the first field, which starts empty.
    EXPECT_EQ(t.logSince(), "form Chartwell" + dash + "; present; present; focus 0; ");
    EXPECT_EQ(t.lab.fieldTexts(), (std::vector<std::string>{"", ""}));
    auto* first = t.shell.form;
    // Text is typed into the first form to show that reuse empties its fields.
    first->texts = {"typed", "more"};

    // With the same labels only the title changes: the same window object is kept, its fields are
    // cleared, and the new name is stored.
    t.lab.open("Northgate", {"Subjective", "Plan"});
    EXPECT_EQ(t.logSince(), "title Northgate" + dash + "; present; focus 0; ");
    EXPECT_EQ(t.lab.window.get(), first);
    EXPECT_EQ(t.lab.fieldTexts(), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(t.lab.ehrName, "Northgate");
    // The instruction keeps the name of the build it was made in.
    EXPECT_EQ(first->layout.labels[0].text.find("practice Chartwell chart"), 10u);

    // Canonically equal labels: "é" precomposed and decomposed.
    t.lab.open("Northgate", {"Caf\u00e9"});
    t.logSince();
    t.lab.open("Northgate", {"Cafe\u0301"});
    EXPECT_EQ(t.logSince(), "title Northgate" + dash + "; present; focus 0; ");

    // Letter case counts.
    t.lab.open("Northgate", {"cafe\u0301"});
    // A difference in case replaces the window: the old form is hidden, a new one is built and
    // presented, and the old form is gone.
    EXPECT_EQ(t.logSince(), "hide; form Northgate" + dash + "; present; form gone; present; focus 0; ");
    EXPECT_EQ(t.lab.labels, (std::vector<std::string>{"cafe\u0301"}));
}

TEST(EHRLabWindow, AFormWithoutFieldsIsShownOnceAndNotBroughtBackByReuse)
{
    Lab t;
    t.lab.open("EHR", {});
    // A form with no fields has nothing to focus.
    EXPECT_EQ(t.logSince(), "form EHR" + dash + "; present; ");
    EXPECT_EQ(t.lab.fieldTexts(), std::vector<std::string>{});
    t.lab.open("EHR", {});
    // Reuse only retitles a form without fields; it is not presented again.
    EXPECT_EQ(t.logSince(), "title EHR" + dash + "; ");
}

TEST(EHRLabWindow, PositionsOutsideTheFieldsDoNothing)
{
    Lab t;
    // Before any form exists, focus and paste requests log nothing.
    t.lab.focusField(0);
    t.lab.pasteIntoField(0);
    EXPECT_EQ(t.logSince(), "");
    t.lab.open("EHR", {"A", "B"});
    t.logSince();
    // For a two-field form, -1, 2 and 99 all fall outside and are ignored.
    for (const long position : {-1L, 2L, 99L}) {
        t.lab.focusField(position);
        t.lab.selectAllInField(position);
        t.lab.pasteIntoField(position);
    }
    EXPECT_EQ(t.logSince(), "");
}

TEST(LabKeyDriver, PastesTheClipboardOverTheSelectionAndStopsAtTheLastField)
{
    Lab t;
    t.lab.open("EHR", {"A", "B"});
    t.shell.form->texts = {"old", "kept"};
    t.logSince();
    LabKeyDriver driver(t.lab);
    // Returns false for text and for an empty string alike, so a caller has to type through keys.
    EXPECT_FALSE(driver.setFocusedValue("anything"));
    EXPECT_FALSE(driver.setFocusedValue(""));

    // The paste over the selection replaces "old" with "first". The second field is never
    // selected, so " second" is added after "kept". nextField on the last field stays at index 1
    // and focuses it again.
    t.pasteboard.setText("first");
    driver.selectAll();
    driver.paste();
    driver.nextField();
    t.pasteboard.setText(" second");
    driver.paste();
    driver.nextField();
    EXPECT_EQ(driver.index, 1);
    EXPECT_EQ(t.logSince(), "select 0; focus 0; paste 0; present; focus 1; focus 1; paste 1; present; focus 1; ");
    EXPECT_EQ(t.lab.fieldTexts(), (std::vector<std::string>{"first", "kept second"}));

    // With no fields the index goes to 0 and nothing is focused.
    t.lab.open("EHR", {});
    t.logSince();
    LabKeyDriver empty(t.lab);
    // An index past the end is reset to 0 when there are no fields, and nothing is focused.
    empty.index = 3;
    empty.nextField();
    EXPECT_EQ(empty.index, 0);
    EXPECT_EQ(t.logSince(), "");
}

}  // namespace
}  // namespace quendle
