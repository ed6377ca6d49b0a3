/*
 * Keeps a single DbFrameStore between calls, built from the settings of whichever call comes first
 * and reused until closeDbStore() or a failed openDbStore() drops it. dbStore() turns the outcome
 * of each frame into a saved or lost entry in lostOutputs(), so a database failure does not end
 * the frame loop.
 */
#include "monitoring/DbStore.h"

#include "monitoring/DbFrameStore.h"
#include "monitoring/LostOutputs.h"
#include "monitoring/MonitoringForm.h"

#include <exception>
#include <iostream>
#include <memory>

namespace {

std::unique_ptr<DbFrameStore> g_store;

void makeStore(const MonitoringSettings& settings)
{
    // The values are matched by position, so they must follow the order of the fields in Settings;
    // two swapped strings would still compile. The time limits keep their defaults.
    if (!g_store)
        g_store.reset(new DbFrameStore(
            {settings.dbName, settings.dbUser, settings.dbPassword, settings.dbHost, settings.dbConnectionPort}, true));
}

// The client library's text on one line, without its closing line break.
std::string reasonOf(const std::exception& e)
{
    std::string reason = e.what();
    // Trimmed before breaks become blanks, or the closing break would stay as a trailing blank.
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' '))
        reason.pop_back();
    for (char& c : reason) {
        if (c == '\n')
            c = ' ';
    }
    return reason;
}

} // namespace

std::string dbStoreName(const MonitoringSettings& settings)
{
    return "the database " + settings.dbName + " at " + settings.dbHost + ":" +
           std::to_string(settings.dbConnectionPort);
}

void dbStore(const MonitoringSettings& settings, std::string actorXml, std::string eventText)
{
    try {
        makeStore(settings);
        g_store->storeFrame(actorXml, eventText);
        lostOutputs().saved(LostOutputs::Database);
    } catch (const std::exception& e) {
        if (settings.profile.form == MonitoringForm::FormR)
            std::cout << "Error at storing Actor/Event Record into the database: " << e.what() << std::endl;
        else
            std::cout << "\nError at storing Actor/Event Record into the database" << std::endl;
        lostOutputs().lost(LostOutputs::Database, dbStoreName(settings) + " did not take a frame's rows: " + reasonOf(e));
    }
}

bool openDbStore(const MonitoringSettings& settings)
{
    try {
        makeStore(settings);
        g_store->open();
        return true;
    } catch (const std::exception& e) {
        // substr(4) cuts the leading "the ", replaced here by a capitalised one.
        std::cerr << "The " << dbStoreName(settings).substr(4) << " cannot be written: " << reasonOf(e) << std::endl;
        // Dropped so that a later call builds its store from its own settings.
        g_store.reset();
        return false;
    }
}

void closeDbStore()
{
    g_store.reset();
}
