#pragma once

#include "editor/ShortcutRows.h"
#include "toolkit/HostModifiers.h"

namespace testing_support
{
// The product editor's own shortcut rows outside Pro Tools (three groups of 7, 7 and 10 rows),
// with no actions: the sheet's look reads only the labels, descriptions and groups.
inline brenn5::ui::ShortcutSet productShortcutRows()
{
    const brenn5::ui::ScopedHostModifiers host (false);
    brenn5::ui::ShortcutSet set;
    wispel::ui::addShortcutRows (set, {});
    return set;
}
} // namespace testing_support
