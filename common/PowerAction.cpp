/*
 * Maps an event text to the power action it names by exact comparison with the four texts; any
 * other text, even one with an extra blank, is no action.
 */
#include "common/PowerAction.h"

namespace qw {

std::optional<PowerActionKind> PowerActionOf(const QString& eventText)
{
    if (eventText == kRestartText)
        return PowerActionKind::Restart;
    if (eventText == kShutDownText)
        return PowerActionKind::ShutDown;
    if (eventText == kHibernateText)
        return PowerActionKind::Hibernate;
    if (eventText == kLogOffText)
        return PowerActionKind::LogOff;
    return std::nullopt;
}

}  // namespace qw
