/*
 * Carries out the user's load, save, rename and delete of presets and asks for names and consent
 * in modal dialogs. A prompt opens a dialog and returns at once; its callback later runs the
 * matching action, and a failure comes back as a result that a notice shows. Actions do their file
 * work first and touch `current` and the shared shown-preset record only once it has succeeded,
 * then notify through a hook. Callbacks test the shared `alive` flag before using the menu,
 * because a dialog's callback can outlast it.
 */
#include "presets/UserPresetMenu.h"

#include "presets/AtomicTempFile.h"
#include "presets/Files.h"
#include "presets/PresetNames.h"

namespace tamsic::presets
{
namespace fs = std::filesystem;

namespace
{
    juce::String fromUtf8 (const std::string& text)
    {
        return juce::String::fromUTF8 (text.data(), (int)text.size());
    }

    // Takes the name stored in the file, which can differ from the typed one: typing "bass" may
    // report "Bass".
    PresetResult nameTaken (const std::string& storedName)
    {
        return PresetResult::failure (codes::nameTaken, "A preset called \"" + storedName + "\" already exists.");
    }

    // Must build the file name just as Store::existingFor does, or a save would write to a
    // different file from the one it looked up.
    std::string presetFileNameFor (const std::string& validatedName)
    {
        return fileStemFor (validatedName) + std::string (presetExtension);
    }

    bool isRegularFile (const fs::path& path)
    {
        std::error_code error;
        return fs::is_regular_file (path, error) && !error;
    }

    // False when either file is missing or cannot be examined, so an empty path matches nothing.
    bool sameFile (const fs::path& a, const fs::path& b)
    {
        std::error_code error;
        return fs::equivalent (a, b, error) && !error;
    }

    // On a case-sensitive file system a name's file can have twins that differ only in case. The
    // listing shows one preset per name ignoring case, so the replaced preset's file and twins
    // holding the saved or the replaced name go; a twin holding another preset stays.
    void removeReplacedTwins (const Store& store, const fs::path& folder, const std::string& fileName,
                              const fs::path& written, const std::string& savedName, const fs::path& replacedFile,
                              const std::string& replacedName)
    {
        for (const auto& twin : Store::filesNamedLike (folder, fileName))
        {
            // The written file is itself among the results, and on a file system that ignores case
            // it may come up under a second spelling. Comparing files instead of names keeps the
            // new preset from being deleted either way.
            if (sameFile (twin, written))
                continue;

            // The replaced file goes even when its header cannot be read. Any other twin must
            // prove by its header that it holds this product and one of the two names, so an
            // unreadable one stays.
            auto holdsReplaced = sameFile (twin, replacedFile);
            if (std::string product, stored; !holdsReplaced && Store::readHeader (twin, product, stored))
                holdsReplaced =
                    product == store.productCode && (detail::equalsIgnoringAsciiCase (stored, savedName) ||
                                                     detail::equalsIgnoringAsciiCase (stored, replacedName));

            if (holdsReplaced)
            {
                // The error is dropped because the new preset is already written; a twin that
                // cannot be removed does not turn the save into a failure.
                std::error_code error;
                fs::remove (twin, error);
            }
        }
    }
} // namespace

UserPresetMenu::UserPresetMenu (Adapter presetAdapter) : adapter (std::move (presetAdapter)) {}

UserPresetMenu::~UserPresetMenu()
{
    *alive = false;
    // Deleted now rather than when the modal manager gets round to it: by then the owner and the
    // look-and-feel the dialog paints with may be gone.
    for (auto& dialog : openDialogs)
    {
        // The pointer is null for a dialog that was dismissed and deleted earlier.
        if (auto* window = dialog.getComponent())
        {
            window->setLookAndFeel (nullptr);
            // Zero is also what Cancel gives, and the flag is already false, so neither test in a
            // callback lets the action run.
            window->exitModalState (0);
            delete window;
        }
    }
}

void UserPresetMenu::adoptShown()
{
    current = adapter.shownPreset != nullptr ? adapter.shownPreset->get().userName : juce::String();
}

// Only the name is cleared: unlike deleteEntry, this leaves the record's factoryIndex and
// generation as they are.
void UserPresetMenu::forgetCurrent()
{
    current.clear();
    if (auto* record = adapter.shownPreset)
    {
        const juce::SpinLock::ScopedLockType hold (record->lock);
        record->userName.clear();
    }
}

void UserPresetMenu::loadEntry (const Entry& entry)
{
    if (const auto result = applyEntry (entry); !result.ok())
        showNotice ("Could not load preset", result.message);
}

// Loading and applying must both succeed before `current` changes, so a failure keeps the old name
// on show. The new name comes from the file and not from the entry, which may be older than the
// file.
PresetResult UserPresetMenu::applyEntry (const Entry& entry)
{
    Preset preset;
    auto result = adapter.makeStore().load (entry.path, preset);
    if (result.ok())
        result = applyPreset (adapter, preset);
    if (!result.ok())
        return result;

    current = fromUtf8 (preset.name);
    if (onNameShown)
        onNameShown (current);
    return result;
}

void UserPresetMenu::promptSave()
{
    showTextDialog ("Save preset", "Name this preset:", current, "Save",
                    [this] (const juce::String& text)
                    {
                        const auto result = saveAs (text, false);
                        // The first attempt never replaces, so this code means nothing has been
                        // written yet. Other failures go straight to a notice.
                        if (result.code == codes::nameTaken)
                            showConfirm ("Replace preset?",
                                         fromUtf8 (result.message) + " Replace it with the current settings?",
                                         "Replace",
                                         [this, text]
                                         {
                                             // The whole save runs again, so the settings stored
                                             // are those at the moment of consent, not those when
                                             // the name was typed.
                                             const auto replaced = saveAs (text, true);
                                             if (!replaced.ok())
                                                 showNotice ("Could not save preset", replaced.message);
                                         });
                        else if (!result.ok())
                            showNotice ("Could not save preset", result.message);
                    });
}

// Everything that can fail without the disk comes first: product, name and serializing are settled
// before a folder is touched. `replace` is the user's consent; without it an existing file for the
// name ends the save with nameTaken.
PresetResult UserPresetMenu::saveAs (const juce::String& name, bool replace)
{
    const auto store = adapter.makeStore();

    Preset preset{adapter.productCode, name.toStdString(), {}, {}};
    for (auto* parameter : coveredParameters (adapter))
        preset.params.emplace_back (parameter->paramID.toStdString(), parameter->getValue());
    if (adapter.captureExtras)
        adapter.captureExtras (preset);

    // Product and name are checked after captureExtras has been handed the preset, so what is
    // checked is what gets serialized.
    if (preset.product != store.productCode)
        return PresetResult::failure (codes::otherProduct, "This preset belongs to a different plugin.");

    std::string validated;
    if (auto result = validateName (preset.name, validated); !result.ok())
        return result;
    // From here the stored name, the file name and `current` share one form; surrounding blanks
    // typed by the user are gone from all three.
    preset.name = validated;

    std::string text;
    if (auto result = serialize (preset, text); !result.ok())
        return result;
    if (store.folders.empty())
        return PresetResult::failure (codes::noFolder, "Could not find a place to keep presets.");

    // The preset a replacing save replaces: the file the name's question was about.
    Entry replaced;
    // Stays empty when nothing is being replaced, which the refusal test in the loop relies on.
    fs::path replacedFile;
    if (store.existingFor (validated, replaced))
    {
        if (!replace)
            return nameTaken (replaced.name);
        detail::toFsPath (replaced.path, replacedFile);
    }

    const auto writeFailed = PresetResult::failure (
        codes::writeFailed, "Could not write the preset. Check the presets folder and free space.");

    // A replacing save writes into the first folder that takes it, wherever the old file was. Once
    // the folder holding the replaced file has refused, a later folder's file would lose the
    // listing to it, so the save fails instead of reporting a replacement that does not show.
    bool replacedFolderRefused = false;
    const auto fileName = presetFileNameFor (validated);
    for (const auto& folderText : store.folders)
    {
        fs::path folder, target;
        // A folder whose path cannot be formed is passed over without counting as a refusal.
        if (!detail::toFsPath (folderText, folder) || !detail::childPath (folder, fileName, target))
            continue;

        // With folders A and B and the old file in A, a failed write to A stops here before B.
        // With the old file in B, a failure in A still lets B be tried. If the old file has
        // vanished meanwhile, a later folder is fine again, as nothing is left to hide the new
        // file.
        if (replacedFolderRefused && isRegularFile (replacedFile))
            return writeFailed;

        // Held until the twins are gone: a writer of a twin in another process then either comes
        // first, and its file goes here, or removes this one after, so the last writer's file stays.
        bool written = false;
        {
            // A busy lock counts as a failed write, so the loop moves on to the next folder
            // instead of waiting here.
            const files::FolderWriteLock lock (folder);
            written = !lock.busy() && files::writeTextFileAtomic (detail::fromFsPath (target), text);
            if (written)
                removeReplacedTwins (store, folder, fileName, target, validated, replacedFile, replaced.name);
        }
        if (!written)
        {
            // Once set, the flag stays set for the remaining folders. Folders are compared as
            // files on disk, so two spellings of one folder match.
            replacedFolderRefused =
                replacedFolderRefused || (!replacedFile.empty() && sameFile (replacedFile.parent_path(), folder));
            continue;
        }

        // The lock's block has ended by now, so whatever onChanged does runs without the folder
        // being held.
        current = fromUtf8 (validated);
        changed();
        return PresetResult::success();
    }
    return writeFailed;
}

// The entry is taken and captured by value because the dialog's callback runs after this call has
// returned, when the caller's list may have changed.
void UserPresetMenu::promptRename (Entry entry)
{
    showTextDialog ("Rename preset", "New name:", fromUtf8 (entry.name), "Rename",
                    [this, entry] (const juce::String& text)
                    {
                        if (const auto result = renameEntry (entry, text); !result.ok())
                            showNotice ("Could not rename preset", result.message);
                    });
}

PresetResult UserPresetMenu::renameEntry (const Entry& entry, const juce::String& newName)
{
    const auto store = adapter.makeStore();

    // The renamed file carries what is on disk, not the current settings.
    Preset preset;
    // Loading needs a readable, undamaged preset of this product, so a damaged file cannot be
    // renamed, though deleteEntry can still remove it.
    if (auto result = store.load (entry.path, preset); !result.ok())
        return result;

    std::string validated;
    if (auto result = validateName (newName.toStdString(), validated); !result.ok())
        return result;

    // load returns only the contents, so ownership is checked again to obtain the file's path for
    // writing and removal.
    fs::path oldFile;
    if (!store.ownedFile (entry.path, oldFile))
        return PresetResult::failure (codes::notOwned, "That is not one of this plugin's presets.");

    // The old file itself never counts as taken, so a change of letter case renames in place, while
    // a different preset whose file name differs only in case is never overwritten.
    if (Entry taken; store.existingFor (validated, taken, entry.path))
        return nameTaken (taken.name);

    preset.name = validated;
    std::string text;
    if (auto result = serialize (preset, text); !result.ok())
        return result;

    fs::path target;
    // The target lies beside the old file, so a rename does not move a preset between folders.
    if (!detail::childPath (oldFile.parent_path(), presetFileNameFor (validated), target))
        return PresetResult::failure (codes::badName, "That name cannot be used as a file name.");
    {
        // Writing comes before removing, so a failed write leaves the old preset in place.
        // Renaming "Bass" to "BASS" where case is ignored makes both paths lead to one file;
        // equivalent then holds and removal is skipped, as it would delete the text just written.
        // If the comparison itself fails, the old file is kept too.
        const files::FolderWriteLock lock (oldFile.parent_path());
        if (lock.busy() || !files::writeTextFileAtomic (detail::fromFsPath (target), text))
            return PresetResult::failure (codes::writeFailed, "Could not rename the preset.");

        // Both files may remain when this fails; the listing then shows one of them.
        if (std::error_code error; !fs::equivalent (oldFile, target, error) && !error)
            fs::remove (oldFile, error);
    }

    const auto oldName = fromUtf8 (entry.name);
    const auto renamed = fromUtf8 (validated);
    // `current` follows only if it named this very preset, matched with case. `current` and the
    // record are tested separately because they can hold different names.
    if (current.isNotEmpty() && current == oldName)
        current = renamed;
    if (auto* record = adapter.shownPreset)
    {
        const juce::SpinLock::ScopedLockType hold (record->lock);
        if (record->userName.isNotEmpty() && record->userName == oldName)
            record->userName = renamed;
    }
    changed();
    return PresetResult::success();
}

void UserPresetMenu::confirmDelete (Entry entry)
{
    showConfirm ("Delete preset?", "Delete \"" + fromUtf8 (entry.name) + "\"? This cannot be undone.", "Delete",
                 [this, entry]
                 {
                     if (const auto result = deleteEntry (entry); !result.ok())
                         showNotice ("Could not delete preset", result.message);
                 });
}

// Only ownership is checked and the contents are not parsed, so a preset too damaged to load can
// still be deleted.
PresetResult UserPresetMenu::deleteEntry (const Entry& entry)
{
    fs::path file;
    if (!adapter.makeStore().ownedFile (entry.path, file))
        return PresetResult::failure (codes::notOwned, "That is not one of this plugin's presets.");

    std::error_code error;
    // remove returns false without an error when the file is already gone, so both outcomes are
    // tested and both count as failure.
    if (!fs::remove (file, error) || error)
        return PresetResult::failure (codes::writeFailed, "Could not delete the preset.");

    const auto name = fromUtf8 (entry.name);
    if (current.isNotEmpty() && current == name)
        current.clear();

    if (auto* record = adapter.shownPreset)
    {
        // Carries the decision out of the locked block. Both fields change under one hold of the
        // lock, so a reader taking it does not see a half-cleared record.
        bool cleared = false;
        {
            const juce::SpinLock::ScopedLockType hold (record->lock);
            if (record->userName.isNotEmpty() && record->userName == name)
            {
                record->factoryIndex = -1;
                record->userName.clear();
                cleared = true;
            }
        }
        // Advanced after the fields are cleared, so a reader that notices the new generation and
        // then takes the lock finds the cleared record. A delete of some other preset leaves the
        // generation alone.
        if (cleared)
            record->generation.fetch_add (1);
    }
    changed();
    return PresetResult::success();
}

void UserPresetMenu::changed()
{
    // Calling an empty std::function throws, so a menu without a listener needs this test.
    if (onChanged)
        onChanged();
}

// The caller must make the returned window modal with deletion on dismissal, as the show methods
// do. The menu keeps only a safe pointer, which turns null when the window goes and lets the
// destructor find the ones still open.
juce::AlertWindow* UserPresetMenu::makeWindow (const juce::String& title, const juce::String& message)
{
    auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, owner);
    if (owner != nullptr)
        window->setLookAndFeel (&owner->getLookAndFeel());

    // Pointers to dismissed dialogs are dropped before each new one is added, so the list does not
    // grow with every dialog shown.
    openDialogs.erase (
        std::remove_if (openDialogs.begin(), openDialogs.end(), [] (const auto& dialog) { return dialog == nullptr; }),
        openDialogs.end());
    openDialogs.emplace_back (window);
    return window;
}

void UserPresetMenu::showNotice (const juce::String& title, const std::string& message)
{
    auto* window = makeWindow (title, fromUtf8 (message));
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    // No callback is needed, as closing a notice triggers nothing; the last argument has the
    // window deleted on dismissal.
    window->enterModalState (true, nullptr, true);
}

void UserPresetMenu::showTextDialog (const juce::String& title, const juce::String& prompt,
                                     const juce::String& initialText, const juce::String& buttonText,
                                     std::function<void (const juce::String&)> onEntered)
{
    auto* window = makeWindow (title, prompt);
    window->addTextEditor ("name", initialText);
    // The editor owns the filter through the final true. It only limits typing; validateName still
    // decides whether the name is accepted.
    window->getTextEditor ("name")->setInputFilter (
        new juce::TextEditor::LengthAndCharacterRestriction (maxNameCharacters, {}), true);
    window->addButton (buttonText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The callback reads the text out of the window itself, so it needs a pointer that turns null
    // if the window is deleted first.
    juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [flag = alive, safeWindow, onEntered = std::move (onEntered)] (int result)
                                 {
                                     // Only the action button gives 1. The flag is tested before
                                     // onEntered because that function uses the menu, while the
                                     // flag is shared and outlives it.
                                     if (result == 1 && *flag && safeWindow != nullptr)
                                         onEntered (safeWindow->getTextEditor ("name")->getText());
                                 }),
                             true);
}

void UserPresetMenu::showConfirm (const juce::String& title, const juce::String& message,
                                  const juce::String& buttonText, std::function<void()> onConfirmed)
{
    auto* window = makeWindow (title, message);
    window->addButton (buttonText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // onConfirmed is moved into the callback since it runs after this method has returned. Return
    // confirms and Escape cancels, and a result other than 1 does nothing.
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [flag = alive, onConfirmed = std::move (onConfirmed)] (int result)
                                 {
                                     if (result == 1 && *flag)
                                         onConfirmed();
                                 }),
                             true);
}
} // namespace tamsic::presets
