/*
 * Keeps one loss record per output name and turns it into messages and an exit status. Callers
 * pass a save's result to note(), or call lost() and saved() directly; printReport() sums up at
 * the end. The writability checks stand apart and touch no record.
 */
#include "monitoring/LostOutputs.h"

#include "vyrFrameLogFile.h"

#include <iostream>

const char* const LostOutputs::EventLog = "event log";
const char* const LostOutputs::MobileXml = "mobile-object XML file";
const char* const LostOutputs::Database = "database";
const char* const LostOutputs::SummaryPages = "summary pages";

void LostOutputs::note(const std::string& output, const std::string& error)
{
    if (error.empty())
        saved(output);
    else
        lost(output, error);
}

void LostOutputs::lost(const std::string& output, const std::string& message)
{
    Losses& losses = m_outputs[output];
    ++losses.count;
    losses.last = message;
    // The sequence lost, lost, saved, lost counts 3 losses but prints two lines, for the first and
    // the last.
    if (!losses.failing)
        std::cerr << "Output lost: " << message << std::endl;
    losses.failing = true;
}

void LostOutputs::saved(const std::string& output)
{
    // Looks up without inserting: a new entry here would make any() true and the exit status 1 for
    // a run that lost nothing.
    const auto found = m_outputs.find(output);
    if (found != m_outputs.end())
        found->second.failing = false;
}

void LostOutputs::printReport() const
{
    for (const auto& output : m_outputs)
        std::cerr << "Output lost: " << output.first << ": " << output.second.count
                  << (output.second.count == 1 ? " loss" : " losses") << ", the last: " << output.second.last
                  << std::endl;
}

namespace
{

bool writable(const std::string& output, const std::string& path, const std::string& probe)
{
    // The probe is tested but the path is named in the message, so a folder check reports the
    // folder, not the file name tried in it.
    const std::string reason = vyrFrameLogFile(probe, std::string(), std::string()).checkWritable();
    if (reason.empty())
        return true;
    std::cerr << "The " << output << " " << path << " cannot be written: " << reason << std::endl;
    return false;
}

} // namespace

bool LostOutputs::checkWritable(const std::string& output, const std::string& path)
{
    return writable(output, path, path);
}

bool LostOutputs::checkFolderWritable(const std::string& output, const std::string& folder)
{
    return writable(output, folder, folder + "write-check");
}

LostOutputs& lostOutputs()
{
    static LostOutputs record;
    return record;
}
