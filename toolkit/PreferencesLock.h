#pragma once

#include "toolkit/AdvisoryLock.h"

namespace brenn5::ui::detail
{
// The lock that keeps the read-modify-save cycles of the settings file apart across processes, on
// the lock file beside it and with the default wait.
using PreferencesLock = AdvisoryLock;
} // namespace brenn5::ui::detail
