#include "monitoring/DbStore.h"

#include "monitoring/DbFrameStore.h"
#include "monitoring/MonitoringForm.h"

#include <exception>
#include <iostream>
#include <memory>

namespace {

std::unique_ptr<DbFrameStore> g_store;

} // namespace

void dbStore(const MonitoringSettings& settings, std::string actorXml, std::string eventText)
{
    try {
        if (!g_store)
            g_store.reset(new DbFrameStore({settings.dbName, settings.dbUser, settings.dbPassword,
                                                  settings.dbHost, settings.dbConnectionPort}, true));
        g_store->storeFrame(actorXml, eventText);
    } catch (const std::exception& e) {
        if (settings.profile.form == MonitoringForm::FormR)
            std::cout << "Error at storing Actor/Event Record into the database: " << e.what() << std::endl;
        else
            std::cout << "\nError at storing Actor/Event Record into the database" << std::endl;
    }
}

void closeDbStore()
{
    g_store.reset();
}
