/*
 * Picks per-actor or fixed drawing colours from a program's form.
 */
#include "monitoring/MonitoringForm.h"

bool drawsInActorColours(MonitoringForm form)
{
    return form == MonitoringForm::FormB || form == MonitoringForm::FormX;
}
