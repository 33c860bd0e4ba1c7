#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brenn5::ui
{
// The modifier keys whose meaning depends on the host. Fine (slow) drag: Command in Pro Tools,
// Shift elsewhere. Reset click: Alt in Pro Tools, Command elsewhere. Off macOS JUCE's Command is
// the Ctrl key, so there the reset click is Ctrl-click and only the right button opens the
// context menu (ModifierKeys::isPopupMenu), as Linux and Windows users expect.
struct HostModifiers
{
    juce::ModifierKeys fine;
    juce::ModifierKeys reset;

    static HostModifiers forHost (bool isProTools) noexcept;
};

// The modifiers of the host this process runs in, decided at the first call.
const HostModifiers& hostModifiers();

// While one exists, hostModifiers() answers for the host it names. For tests on the message
// thread; not nestable.
class ScopedHostModifiers
{
public:
    explicit ScopedHostModifiers (bool isProTools);
    ~ScopedHostModifiers();

private:
    HostModifiers modifiers;

    JUCE_DECLARE_NON_COPYABLE (ScopedHostModifiers)
};

// True when, of Shift, Ctrl, Alt and Command, exactly the modifiers of wanted are held.
bool holdsExactly (const juce::ModifierKeys& held, const juce::ModifierKeys& wanted) noexcept;
} // namespace brenn5::ui
