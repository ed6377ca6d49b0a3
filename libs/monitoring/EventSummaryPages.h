#pragma once

#include "monitoring/EventSummary.h"

#include <string>

// Separates the cells of the template's reference values; the field
// separator of the CSV pages.
extern std::string columnSeparator;

// Writes one HTML 4.01 page of every actor of summaries, beside the
// template's reference figures, replacing the file whole or not at all
// (writeWholeFile); the page names itself by its file name alone. Text taken
// from events and the template is escaped. False, reported and recorded in
// lostOutputs() with the system's reason, when the page could not be
// written: an earlier file stays as it was.
bool writeEventSummaryIntoHTMLFile(SummaryTable& summaries, std::string templatePath, std::string fileName);
// Appends the same content to a semicolon-separated file. False, reported,
// when the file cannot be opened.
bool writeEventSummaryIntoCSVFile(SummaryTable& summaries, std::string templatePath, std::string fileName);
