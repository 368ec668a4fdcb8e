// Console commands that change the installation. Each is queued on the
// Commander and run on its thread while the server is in edit mode.
#pragma once

#include "consolelink.h"
#include "identificator.h"
#include "types.h"

class Commander;

class AsyncCommand {
public:
    virtual ~AsyncCommand() = default;
    // Sends the command's request through the commander's console link; runs
    // on the command thread.
    virtual void DoCommand(Commander& commander) = 0;
};

// Switches a unit on or off; the request depends on the unit's kind, and
// kinds without one send nothing.
class AsyncCommandOnState : public AsyncCommand {
public:
    AsyncCommandOnState(IDENTIFICATOR unit, IDENTIFICATOR base, bool on) : m_unit(unit), m_base(base), m_on(on) {}
    void DoCommand(Commander& commander) override;

private:
    IDENTIFICATOR m_unit;
    IDENTIFICATOR m_base;
    bool m_on;
};

// Sends a controller's tuning record.
class AsyncCommandSetControllerSettings : public AsyncCommand {
public:
    AsyncCommandSetControllerSettings(IDENTIFICATOR unit, IDENTIFICATOR base, const TuneControllerBytes& tune)
        : m_unit(unit), m_base(base), m_tune(tune)
    {
    }
    void DoCommand(Commander& commander) override;

private:
    IDENTIFICATOR m_unit;
    IDENTIFICATOR m_base;
    TuneControllerBytes m_tune;
};

// Makes a configuration current and waits, bounded, for the server's answer
// before the next command goes out.
class AsyncCommandSetConfiguration : public AsyncCommand {
public:
    explicit AsyncCommandSetConfiguration(const _GUID& guid) : m_guid(guid) {}
    void DoCommand(Commander& commander) override;

private:
    _GUID m_guid;
};
