#pragma once

#include <QStringList>

namespace qw {

enum class PowerActionKind { Restart, ShutDown, Hibernate, LogOff };

// The Linux command for each power action:
//   restart    systemctl reboot          (Windows: shutdown -r)
//   shut down  systemctl poweroff        (Windows: shutdown -s)
//   hibernate  systemctl hibernate       (Windows: rundll32 powrprof.dll,SetSuspendState)
//   log off    loginctl terminate-session $XDG_SESSION_ID, or terminate-user
//              for the current user when no session id is known (Windows: shutdown -l)
QStringList PowerCommandLine(PowerActionKind action);

}  // namespace qw
