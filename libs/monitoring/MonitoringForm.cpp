#include "monitoring/MonitoringForm.h"

MonitoringForm g_monitoringForm = MonitoringForm::FormA;

bool drawsInActorColours(MonitoringForm form)
{
    return form == MonitoringForm::FormB || form == MonitoringForm::FormX;
}
