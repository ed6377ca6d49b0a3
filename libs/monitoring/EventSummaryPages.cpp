/*
 * Renders the actors' activity figures beside the template's reference values, as an HTML page or
 * as CSV text. Both writers read the template afresh into a SummaryTemplate, then for each actor
 * compute the divergences, gather rows in a map keyed by scenario name, and print that map in name
 * order. The HTML page is built in memory and handed over whole, while the CSV text is appended
 * directly to an open file. Both forms depend on columnSeparator, which splits reference values
 * into cells and also separates the CSV fields.
 */
#include "monitoring/EventSummaryPages.h"

#include "monitoring/LostOutputs.h"
#include "monitoring/StampText.h"
#include "monitoring/WholeFile.h"
#include "vyrXmlEscape.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

// Read at each use rather than copied, so a changed value affects both the splitting of reference
// values and the CSV fields from then on.
std::string columnSeparator = ";";

namespace {

// The two scenarios whose durations, omissions and repetitions every page
// shows.
const char GuidedScenario[] = "Scenario_01_FullConst2";
const char SemiGuidedScenario[] = "Scenario_02_FullConst";

// Used as a key among the template's scenario names. "A" sorts before the "S" of names such as
// Scenario_01_FullConst2, which puts this block ahead of theirs.
const char AllScenarios[] = "All Scenarios";

// The template's tables, read once per page and shared by all its actors. When the template cannot
// be opened the tables stay empty, so each actor gets only the All Scenarios block.
struct SummaryTemplate
{
    std::map<std::string, std::string> scenarios;
    // Keyed by activity name plus a suffix: _References, _Frequency, _Duration or _Latency.
    std::map<std::string, std::string> references;
    std::map<std::string, int> expected;
    // Decides which activities get rows, and in which order they are visited.
    std::map<std::string, std::vector<std::string>> lists;

    explicit SummaryTemplate(const std::string& path)
    {
        loadReferenceParameters(path, scenarios, references, expected);
        // Has to follow the load, since the lists are derived from the scenario texts just read.
        lists = convertStringIntoScenarioActivity(scenarios);
    }

    // The first scenario, in name order, whose activity text contains the
    // activity's name; the activity's rows go under it.
    const std::string* scenarioHolding(const std::string& activity) const
    {
        // The returned pointer refers to a key inside scenarios, so it is valid only while this
        // object lives and that entry stays in the map.
        for (const auto& scenario : scenarios) {
            if (scenario.second.find(activity) != std::string::npos)
                return &scenario.first;
        }
        return nullptr;
    }
};

// Markup characters as entity references; HTML 4.01 knows no "&apos;".
std::string htmlEscape(const std::string& text)
{
    return replaceString(vyrXmlEscape(text), "&apos;", "&#39;");
}

// A reference value as table cells: each cell escaped, the cells joined by
// "</td><td>"; with plusMinus, "+/-" shown as the plus-minus sign.
std::string referenceCells(const std::string& value, bool plusMinus)
{
    std::string cells;
    // For "3;+/-1" with plusMinus this yields two cells, "3" and the plus-minus sign followed by
    // 1. A value ending in the separator yields an empty last cell, and an empty value yields one
    // empty cell.
    std::size_t start = 0;
    while (true) {
        const std::size_t end = value.find(columnSeparator, start);
        // Split first, escape second: entity references end in ";", so escaping the whole value
        // beforehand would let the default separator cut them apart.
        std::string cell = htmlEscape(value.substr(start, end == std::string::npos ? end : end - start));
        // Done after escaping, which would otherwise turn the ampersand of the inserted entity
        // into text.
        if (plusMinus)
            cell = replaceString(cell, "+/-", "&plusmn;");
        cells += cell;
        // An empty separator is found at start every time and would never advance it, so the loop
        // has to end here.
        if (end == std::string::npos || columnSeparator.empty())
            break;
        cells += "</td><td>";
        start = end + columnSeparator.size();
    }
    return cells;
}

// The reference cell of key, or nothing when the template has no such row.
std::string referenceCell(const SummaryTemplate& summaryTemplate, const std::string& key, bool plusMinus)
{
    // A missing row gives no cell at all, whereas a row with an empty value still gives one empty
    // cell.
    const auto found = summaryTemplate.references.find(key);
    if (found == summaryTemplate.references.end())
        return std::string();
    return "<td>" + referenceCells(found->second, plusMinus) + "</td>";
}

// Keeps "no figure" apart from a figure of zero: an absent key shows as "-", a stored 0 as "0".
// The key is the scenario name with its _Omission or _Repetition suffix.
std::string divergenceText(const std::map<std::string, int>& divergence, const std::string& key)
{
    const auto found = divergence.find(key);
    return found == divergence.end() ? std::string("-") : std::to_string(found->second);
}

// The figures of the activity in the actor's summary; zero, with a message,
// when it holds none.
TOccurrences figuresOf(const ActorSummary& summary, const std::string& activity, const char* missingMessage)
{
    TOccurrences figures;
    const auto found = summary.find(activity);
    // The message's first character picks the line ending: a message that starts with a line break
    // ends in a plain one, any other ends in a semicolon and a line break.
    if (found == summary.end())
        std::cout << missingMessage << activity << (missingMessage[0] == '\n' ? "\n" : ";\n");
    else
        figures = found->second;
    return figures;
}

std::string allScenarioRows(const ActorSummary& summary, const std::map<std::string, int>& divergence)
{
    const std::string guided = GuidedScenario;
    const std::string semiGuided = SemiGuidedScenario;
    std::ostringstream rows;
    rows << "<tr><td>Guided-scenario:</td></tr>\n";
    rows << "<tr><td> - Duration:";
    // The scenario's name is looked up like an activity's, so a duration appears only if the
    // actor's summary has an entry under exactly that name. The same name with a suffix finds the
    // divergences below.
    const auto guidedFigures = summary.find(guided);
    if (guidedFigures != summary.end())
        rows << "</td><td>" << guidedFigures->second.duration << "</td></tr>\n";
    else
        rows << "</td><td> - </td></tr>\n";
    rows << "<tr><td> - Omission(s):</td><td>" << divergenceText(divergence, guided + "_Omission")
         << "</td></tr>\n";
    rows << "<tr><td> - Repetition(s)</td><td>" << divergenceText(divergence, guided + "_Repetition")
         << "</td></tr>\n";
    rows << "<tr><td>Semi-guided:</td></tr>\n";
    const auto semiGuidedFigures = summary.find(semiGuided);
    if (semiGuidedFigures != summary.end())
        rows << "<tr><td> - Duration:</td><td>" << semiGuidedFigures->second.duration << "</td></tr>\n";
    else
        rows << "<tr><td> - Duration:</td><td> - </td></tr>\n";
    rows << "<tr><td> - Omission(s)</td><td>" << divergenceText(divergence, semiGuided + "_Omission")
         << "</td></tr>\n";
    rows << "<tr><td> - Repetition(s)</td><td>" << divergenceText(divergence, semiGuided + "_Repetition")
         << "</td></tr>\n";
    return rows.str();
}

void writeActorBlock(std::ostream& page, int actor, const ActorSummary& summary,
                     const SummaryTemplate& summaryTemplate)
{
    // Worked out from this actor's summary alone, so one actor's repetitions do not offset
    // another's omissions.
    const auto missed = computeMissedActivities(summary, summaryTemplate.expected);
    const auto divergence = computeScenarioActivityAttributeDivergence(missed, summaryTemplate.scenarios);
    std::map<std::string, std::string> scenarioRows;
    scenarioRows[AllScenarios] = allScenarioRows(summary, divergence);

    for (const auto& list : summaryTemplate.lists) {
        for (const std::string& activity : list.second) {
            // An activity the actor never performed still gets its rows, with zero figures, so
            // that it can be compared with the reference values.
            const TOccurrences figures =
                figuresOf(summary, activity, "writeEventSummaryIntoHTMLFile:Summary Event Not found:");
            std::cout << summary.size();
            const std::string name = htmlEscape(activity);
            std::ostringstream rows;
            rows << "<tr><td>\n"
                 << name << "</td><td>&nbsp;</td>"
                 << referenceCell(summaryTemplate, activity + "_References", false) << "</tr>\n";
            rows << "<tr><td>  - Frequency (times):</td><td>" << figures.frequency << "</td>"
                 << referenceCell(summaryTemplate, activity + "_Frequency", true) << "</tr>\n";
            rows << "<tr><td>  - Duration (s):</td><td>" << figures.duration << "</td>"
                 << referenceCell(summaryTemplate, activity + "_Duration", true) << "</tr>\n";
            rows << "<tr><td>  - Latency (s):</td><td>" << figures.latency << "</td>"
                 << referenceCell(summaryTemplate, activity + "_Latency", false) << "</tr>\n";
            // Rows are appended under the scenario found by text search, which need not be the one
            // whose list is being walked. If no scenario text contains the name, the rows are
            // dropped.
            if (const std::string* scenario = summaryTemplate.scenarioHolding(activity))
                scenarioRows[*scenario] += rows.str();
        }
    }

    page << "\n<tr><td>Person:</td><td>" << actor << "</td>\n</tr>";
    // Only scenarios that received rows have an entry, so the others get no heading.
    for (const auto& entry : scenarioRows) {
        page << "<tr><td><table><tr><td>\n <strong>Scenario:</strong></td><td><strong>" << htmlEscape(entry.first)
             << "</strong></td></tr>\n"
             << entry.second << "</table></td></tr>";
    }
    page << "</table><br/>";
}

void writeCsvActorBlock(std::ostream& file, int actor, const ActorSummary& summary,
                        const SummaryTemplate& summaryTemplate)
{
    const std::string& sep = columnSeparator;
    const std::string guided = GuidedScenario;
    const std::string semiGuided = SemiGuidedScenario;
    const auto missed = computeMissedActivities(summary, summaryTemplate.expected);
    const auto divergence = computeScenarioActivityAttributeDivergence(missed, summaryTemplate.scenarios);
    std::map<std::string, std::string> scenarioRows;
    // Unlike the HTML block, this one carries omissions and repetitions without durations.
    scenarioRows[AllScenarios] = "Guided-scenario:\n - Omission(s):" + sep +
                                 divergenceText(divergence, guided + "_Omission") + "\n - Repetition(s):" + sep +
                                 divergenceText(divergence, guided + "_Repetition") + "\nSemi-guided:\n" +
                                 " - Omission(s):" + sep + divergenceText(divergence, semiGuided + "_Omission") +
                                 "\n - Repetition(s):" + sep +
                                 divergenceText(divergence, semiGuided + "_Repetition") + "\n";

    // The value goes in unsplit: its own separators are the CSV's field separators, so "3;1" fills
    // two fields. A missing row adds neither text nor separator.
    auto reference = [&](const std::string& key) {
        const auto found = summaryTemplate.references.find(key);
        return found == summaryTemplate.references.end() ? std::string() : found->second + sep;
    };
    for (const auto& list : summaryTemplate.lists) {
        for (const std::string& activity : list.second) {
            std::cout << "Event name:" << activity << "\n";
            if (summary.count(activity))
                std::cout << "Summary event found";
            const TOccurrences figures =
                figuresOf(summary, activity, "\nwriteEventSummaryIntoCSVFile:Summary Event Not found:");
            std::cout << summary.size();
            std::ostringstream rows;
            rows << "\n" << activity << sep << " " << sep << reference(activity + "_References") << "\n";
            // With a frequency of 2 and the reference "3;1", the text after the label is
            // ";2;3;1;;". Without a reference it is ";2;;".
            rows << "  - Frequency (times):" << sep << figures.frequency << sep << reference(activity + "_Frequency")
                 << sep << "\n";
            rows << "  - Duration (s):" << sep << figures.duration << sep << reference(activity + "_Duration") << sep
                 << "\n";
            rows << "  - Latency (s):" << sep << figures.latency << sep << reference(activity + "_Latency")
                 << "\n\n";
            if (const std::string* scenario = summaryTemplate.scenarioHolding(activity))
                scenarioRows[*scenario] += rows.str();
        }
    }

    file << "\nPerson:" << sep << actor << "\n";
    for (const auto& entry : scenarioRows)
        file << "\n Scenario:" << sep << entry.first << "\n\n" << entry.second;
}

} // namespace

bool writeEventSummaryIntoHTMLFile(SummaryTable& summaries, std::string templatePath, std::string fileName)
{
    std::cout << "\nWriting Summary in file:" << fileName << ", with Parameters:" << templatePath << "\n";
    const SummaryTemplate summaryTemplate(templatePath);
    // Collected in memory because writeWholeFile takes the complete text; nothing touches the
    // target file before that call.
    std::ostringstream page;
    page << "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"\"http://www.w3.org/TR/html4/strict.dtd\">"
         << "<HTML>"
         << "<HEAD><TITLE>Summary of Patient Activities</TITLE></HEAD>"
         << "<BODY>"
         // The page's own name: the pages of a run sit together, wherever
         // the run was made, and a page never shows the machine's folders.
         << "File:" << htmlEscape(std::filesystem::path(fileName).filename().string()) << "<br/><br/>\n"
         << "<strong>Summary of Patient Activities</strong><br/>\n"
         << "<br/><table border=\"0\">";
    for (const auto& actor : summaries)
        writeActorBlock(page, actor.first, actor.second, summaryTemplate);
    page << "</BODY></HTML>";
    bool opened = false;
    // An empty reason means success. The opened flag only selects which message is printed; both
    // kinds of failure are recorded as a lost page.
    const std::string reason = writeWholeFile(fileName, page.str(), opened);
    if (reason.empty())
        return true;
    if (!opened)
        std::cout << "\nwriteEventSummaryIntoHTMLFile: It was not possible to open the file: " << fileName << "\n";
    else
        std::cout << "\nwriteEventSummaryIntoHTMLFile: The file could not be written: " << fileName << "\n";
    lostOutputs().lost(LostOutputs::SummaryPages, "the run summary page " + fileName + " could not be written: " + reason);
    return false;
}

bool writeEventSummaryIntoCSVFile(SummaryTable& summaries, std::string templatePath, std::string fileName)
{
    // Opened before the template is read, so a file that cannot be opened costs no template load
    // or echo. Append mode keeps earlier content, and each call adds a complete block, headings
    // included.
    std::ofstream file(fileName, std::ios::out | std::ios::app);
    if (!file.is_open()) {
        std::cout << "\nwriteEventSummaryIntoCSVFile: It was not possible to open the file: " << fileName << "\n";
        return false;
    }
    const SummaryTemplate summaryTemplate(templatePath);
    // Spreadsheet programs that know the "sep=" line take the field separator from it.
    file << "sep=" << columnSeparator << "\n"
         << "Summary of Patient Activities" << columnSeparator << "\n";
    for (const auto& actor : summaries)
        writeCsvActorBlock(file, actor.first, actor.second, summaryTemplate);
    // Closing flushes the buffered text, so a failure that surfaces only then, such as a full
    // disk, is caught by the check below.
    file.close();
    if (!file) {
        std::cout << "\nwriteEventSummaryIntoCSVFile: The file could not be written: " << fileName << "\n";
        return false;
    }
    return true;
}
