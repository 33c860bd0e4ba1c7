/*
 * Steps through the factory presets, builds and shows the preset menu and carries out the item
 * picked. Stepping and menu choices both arrive at pick, which sorts the ID into a factory row or
 * a user item, ends running gestures and only then acts. User IDs are offsets into
 * presetMenu.entries, which buildMenu refills, so they refer to the list built last. Calls that
 * can close the editor are followed by a check of a SafePointer to the owner, since this object
 * goes with it. The preset folder opens in a child process that is kept until it has finished.
 */
#include "editor/PresetActions.h"

#include "presets/FactoryPresets.h"

#include <cstring>
#include <unistd.h>

namespace wispel::ui
{

namespace
{
    using wispel::presets::factory;
    using wispel::presets::numFactoryPresets;

    // The factory section breaks into its second column before this row's category.
    constexpr int secondColumnRow = 13;

    juce::String fromUtf8 (const std::string& text)
    {
        return juce::String::fromUTF8 (text.data(), (int)text.size());
    }

    // The executable file `name` names: itself when it holds a slash, else the first match on PATH.
    // Empty entries of PATH (the working folder) are passed over.
    juce::String findProgram (const juce::String& name)
    {
        // A folder can carry the execute permission too, so being a regular file is tested as
        // well.
        const auto executable = [] (const juce::String& path)
        { return juce::File (path).existsAsFile() && ::access (path.toRawUTF8(), X_OK) == 0; };

        // A name with a slash skips PATH. A relative one such as "bin/tool" gives an empty string
        // and is not resolved against the working folder.
        if (name.containsChar ('/'))
            return juce::File::isAbsolutePath (name) && executable (name) ? name : juce::String();

        // getenv gives null when PATH is unset; the empty text used instead yields no folders, so
        // the program counts as not found.
        const auto* path = std::getenv ("PATH");
        for (const auto& folder : juce::StringArray::fromTokens (path != nullptr ? path : "", ":", ""))
            if (juce::File::isAbsolutePath (folder))
                if (const auto candidate = juce::File (folder).getChildFile (name).getFullPathName();
                    executable (candidate))
                    return candidate;
        return {};
    }
} // namespace

// startProcess and notify get working defaults here and can be replaced later. The default notify
// holds the menu by reference, so the menu has to outlive this object.
PresetActions::PresetActions (ActionContext actionContext, tamsic::presets::UserPresetMenu& menu,
                              std::function<void (const juce::String&)> nameShower)
    : startProcess ([this] (const juce::StringArray& arguments) { return startProgram (arguments); }),
      notify ([&menu] (const juce::String& title, const std::string& message) { menu.showNotice (title, message); }),
      context (std::move (actionContext)), presetMenu (menu), showName (std::move (nameShower))
{
}

PresetActions::~PresetActions()
{
    reapChildren();
}

void PresetActions::step (int delta)
{
    const auto shown = context.processor.shownPreset.get();
    auto start = shown.factoryIndex;
    // With no factory row to start from, start is put just outside the list: -1 + 1 gives row 0,
    // and 24 - 1 gives row 23.
    if (shown.userName.isNotEmpty() || start < 0 || start >= numFactoryPresets)
        start = delta > 0 ? -1 : numFactoryPresets;

    // The remainder of a negative number is negative in C++, hence the second round. With 24 rows,
    // row 0 and delta -1 give -1, then 23; row 23 and delta +1 give 24, then 0.
    const auto row = ((start + delta) % numFactoryPresets + numFactoryPresets) % numFactoryPresets;
    pick (row + 1);
}

juce::PopupMenu PresetActions::buildMenu (const juce::String& shownName)
{
    juce::PopupMenu menu;
    const auto noUserPreset = presetMenu.current.isEmpty();
    for (int row = 0; row < numFactoryPresets; ++row)
    {
        const auto& preset = factory[(size_t)row];
        // A header is added where the category differs from the row above, so presets of one
        // category must stand together in the table or their header repeats.
        if (row == 0 || std::strcmp (preset.category, factory[(size_t)row - 1].category) != 0)
        {
            // This sits inside the category test, so the column breaks only if row 13 opens a
            // category. Regrouping the table means checking secondColumnRow too.
            if (row == secondColumnRow && menu.getNumItems() > 0)
                menu.addColumnBreak();
            menu.addSectionHeader (juce::String::fromUTF8 (preset.category));
        }
        const auto name = juce::String::fromUTF8 (preset.name);
        // IDs start at 1 because JUCE reports 0 for a menu dismissed without a choice.
        menu.addItem (row + 1, name, true, noUserPreset && shownName == name);
    }

    auto entries = presetMenu.adapter.makeStore().list();
    // The cap keeps the ID ranges apart: entry 399 loads as 10499, just below renameBase at 10500.
    // One more entry would read as renaming the first preset.
    if (entries.size() > (size_t)maxUserItems)
        entries.resize ((size_t)maxUserItems);
    presetMenu.entries = std::move (entries);
    const auto& listed = presetMenu.entries;

    menu.addSeparator();
    menu.addSectionHeader ("User");
    // The placeholder is disabled, and its ID matches no branch in pickUserItem.
    if (listed.empty())
        menu.addItem (noUserPresetsItem, "No saved presets yet", false, false);
    for (size_t j = 0; j < listed.size(); ++j)
    {
        const auto name = fromUtf8 (listed[j].name);
        menu.addItem (loadBase + (int)j, name, true, !presetMenu.current.isEmpty() && presetMenu.current == name);
    }

    menu.addSeparator();
    menu.addItem (saveItem, "Save preset...");

    // All three actions share the index j, so the third preset is 10102 to load, 10502 to rename
    // and 10902 to delete.
    juce::PopupMenu rename, remove;
    for (size_t j = 0; j < listed.size(); ++j)
    {
        rename.addItem (renameBase + (int)j, fromUtf8 (listed[j].name));
        remove.addItem (deleteBase + (int)j, fromUtf8 (listed[j].name));
    }
    menu.addSubMenu ("Rename preset", rename, !listed.empty());
    menu.addSubMenu ("Delete preset", remove, !listed.empty());
    menu.addItem (folderItem, "Show preset folder");
    return menu;
}

void PresetActions::showMenu (juce::Component* target, const juce::String& shownName)
{
    // The callback also captures this, which is valid only while the owner lives, so owner is
    // tested before pick is called.
    const juce::Component::SafePointer<juce::Component> owner (&context.owner);
    auto menu = buildMenu (shownName);
    // The editor's look, which is tinted for its menus; the target alone would not lend it.
    menu.setLookAndFeel (&context.owner.getLookAndFeel());
    menu.showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (target).withMinimumNumColumns (2).withMaximumNumColumns (2),
        [this, owner] (int result)
        {
            if (owner != nullptr)
                pick (result);
        });
}

void PresetActions::pick (int id)
{
    const juce::Component::SafePointer<juce::Component> owner (&context.owner);
    const auto isUserItem = id >= noUserPresetsItem && id < userItemsEnd;
    const auto isFactoryRow = id >= 1 && id <= numFactoryPresets;
    // A dismissed menu sends 0 and leaves here, before gestures are ended, so closing it disturbs
    // nothing.
    if (!isUserItem && !isFactoryRow)
        return;

    if (!context.endControlGestures() || owner == nullptr)
        return;

    if (isUserItem)
    {
        pickUserItem (id);
        return;
    }

    // A parameter write can reach host code that closes the editor, and this object with it.
    auto& processor = context.processor;
    presets::applyFactoryPreset (processor.parameters, processor.shownPreset, id - 1);
    if (owner == nullptr)
        return;

    presetMenu.forgetCurrent();
    showName (juce::String::fromUTF8 (factory[(size_t)id - 1].name));
}

void PresetActions::pickUserItem (int id)
{
    const auto& entries = presetMenu.entries;
    // An ID can lie in a valid range yet past the end of the list: with three presets 10105 does
    // nothing.
    const auto listed = [&entries] (int j) { return j >= 0 && (size_t)j < entries.size(); };

    if (id == folderItem)
        showPresetFolder();
    else if (id == saveItem)
        presetMenu.promptSave();
    else if (id >= loadBase && id < renameBase && listed (id - loadBase))
        loadUserPreset (entries[(size_t)(id - loadBase)]);
    else if (id >= renameBase && id < deleteBase && listed (id - renameBase))
        presetMenu.promptRename (entries[(size_t)(id - renameBase)]);
    else if (id >= deleteBase && listed (id - deleteBase))
        presetMenu.confirmDelete (entries[(size_t)(id - deleteBase)]);
}

void PresetActions::loadUserPreset (const tamsic::presets::Entry& entry)
{
    // Applying an entry can close the editor, so a failure is reported only if the owner is still
    // there.
    const juce::Component::SafePointer<juce::Component> owner (&context.owner);
    const auto result = presetMenu.applyEntry (entry);
    if (!result.ok() && owner != nullptr)
        notify ("Could not load preset", result.message);
}

void PresetActions::showPresetFolder()
{
    const auto store = presetMenu.adapter.makeStore();
    if (store.folders.empty())
        return;

    // The first folder is the fallback, to be created below; the loop prefers the first one that
    // already exists.
    auto chosen = store.folders.front();
    for (const auto& folder : store.folders)
        if (const auto text = fromUtf8 (folder); juce::File::isAbsolutePath (text) && juce::File (text).isDirectory())
        {
            chosen = folder;
            break;
        }

    const auto path = fromUtf8 (chosen);
    if (path.isEmpty() || !juce::File::isAbsolutePath (path))
        return;

    const juce::File folder (path);
    if (!folder.isDirectory())
        folder.createDirectory();
    // Testing the folder again covers a failed creation without needing createDirectory's result.
    if (!folder.isDirectory())
    {
        notify ("Could not show preset folder", ("The preset folder " + path + " could not be created.").toStdString());
        return;
    }

    // The folder travels as one argument of its own; no shell sees it.
    if (!startProcess ({"xdg-open", folder.getFullPathName()}))
        notify ("Could not show preset folder",
                ("No file browser could be opened: xdg-open was not found. Your presets are in " + path + ".")
                    .toStdString());
}

bool PresetActions::startProgram (const juce::StringArray& arguments)
{
    reapChildren();

    const auto program = findProgram (arguments[0]);
    if (program.isEmpty())
        return false;

    // The resolved path replaces the bare name, so the file that was checked is the one started;
    // the other arguments stay as given.
    auto command = arguments;
    command.set (0, program);
    auto child = std::make_unique<juce::ChildProcess>();
    // Flags of 0 ask for no output, so there is no pipe to be read.
    if (!child->start (command, 0))
        return false;

    // The handle is kept so that reapChildren can collect the exit later.
    children.push_back (std::move (child));
    return true;
}

void PresetActions::reapChildren()
{
    // isRunning collects the exit of a finished child, so none stays behind as a zombie.
    children.erase (std::remove_if (children.begin(), children.end(), [] (const auto& c) { return !c->isRunning(); }),
                    children.end());
}

} // namespace wispel::ui
