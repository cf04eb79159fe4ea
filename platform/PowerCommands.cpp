/*
 * Maps each power action to a systemctl or loginctl argument vector, for a command runner to
 * start.
 */
#include "platform/PowerCommands.h"

#include <unistd.h>

namespace qw {

QStringList PowerCommandLine(PowerActionKind action)
{
    switch (action) {
    case PowerActionKind::Restart:
        return {"systemctl", "reboot"};
    case PowerActionKind::ShutDown:
        return {"systemctl", "poweroff"};
    case PowerActionKind::Hibernate:
        return {"systemctl", "hibernate"};
    case PowerActionKind::LogOff: {
        const QString session = qEnvironmentVariable("XDG_SESSION_ID");
        if (!session.isEmpty())
            return {"loginctl", "terminate-session", session};
        // Without a session id, every session of the real user (getuid) ends, not just this one.
        return {"loginctl", "terminate-user", QString::number(getuid())};
    }
    }
    return {};
}

}  // namespace qw
