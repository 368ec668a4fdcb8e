/*
 * Each DoCommand turns the values stored in its command into a request on the commander or its
 * link. Send results are dropped here, so a failed send does not keep the next command from
 * running.
 */
#include "asynccommand.h"

#include "commander.h"

void AsyncCommandOnState::DoCommand(Commander& commander)
{
    ConsoleLink* link = commander.Link();
    if (!link) return;
    const uint32_t number = m_unit.GetNumber();
    if (m_unit.IsController())
        link->SendStateController(m_on, m_base.GetValue(), number, m_unit.GetType());
    else if (m_unit.IsWS())
        link->SendStateWS(m_on, number);
    else if (m_unit.IsVCX())
        link->SendStateCOC(m_on, number);
    else if (m_unit.IsGateway())
        link->SendStateDG(m_on, number);
}

void AsyncCommandSetControllerSettings::DoCommand(Commander& commander)
{
    if (ConsoleLink* link = commander.Link())
        link->SendTuneController(m_base.GetValue(), m_unit.GetNumber(), m_unit.GetType(), m_tune);
}

// Goes through the commander, whose mutex and condition the wait needs.
void AsyncCommandSetConfiguration::DoCommand(Commander& commander) { commander.SetConfigurationAndWait(m_guid); }
