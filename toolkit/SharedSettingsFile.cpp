#include "toolkit/SharedSettingsFile.h"

#include "toolkit/OutsideText.h"

#include <juce_events/juce_events.h>

#include <mutex>

namespace brenn5::ui::detail
{
namespace
{
    juce::PropertiesFile::Options settingsOptions()
    {
        juce::PropertiesFile::Options o;
        o.applicationName = "TamsicUI";
        o.filenameSuffix = ".settings";
        o.folderName = "Tamsic Audio";
        o.osxLibrarySubFolder = "Application Support";
        o.commonToAllUsers = false;
        o.ignoreCaseOfKeyNames = false;
        o.doNotSave = false;
        o.millisecondsBeforeSaving = -1;
        o.storageFormat = juce::PropertiesFile::storeAsXML;
        o.processLock = nullptr;
        return o;
    }

#if JUCE_LINUX || JUCE_BSD
    // The XDG base directories: an empty or relative value counts as unset. Only the all-users
    // variable is a list (of which the first, most important folder is read); the user's folder is
    // one path, which may hold a colon.
    juce::File xdgFolder (const char* variable, const char* fallback, bool isList)
    {
        auto value = juce::SystemStats::getEnvironmentVariable (variable, {});
        if (isList)
            value = value.upToFirstOccurrenceOf (":", false, false);
        return juce::File::isAbsolutePath (value) ? juce::File (value) : juce::File (fallback);
    }
#endif

    juce::File settingsFile (const juce::PropertiesFile::Options& o)
    {
#if JUCE_LINUX || JUCE_BSD
        const auto root = o.commonToAllUsers ? xdgFolder ("XDG_CONFIG_DIRS", "/etc/xdg", true)
                                             : xdgFolder ("XDG_CONFIG_HOME", "~/.config", false);
        return root.getChildFile (o.folderName).getChildFile (o.applicationName + o.filenameSuffix);
#else
        return o.getDefaultFile();
#endif
    }

    // JUCE reads these files with a UTF-8 decoder that runs past the end of a truncated sequence and
    // an XML parser that never returns on some documents, follows a document type to other files and
    // recurses once per level: a text reaches JUCE only after our own reading accepts it. An empty
    // text is harmless.
    bool juceMayReadText (const juce::String& text)
    {
        return text.getNumBytesAsUTF8() <= maxSettingsFileBytes &&
               (text.isEmpty() || parseOutsideXml (text) != nullptr);
    }

    // A missing file is harmless too.
    bool juceMayRead (const juce::File& file)
    {
        if (!file.existsAsFile())
            return true;
        const auto text = readUtf8File (file, maxSettingsFileBytes);
        return text.has_value() && juceMayReadText (*text);
    }

    // A writer killed between making its temporary file and renaming it leaves the file behind. Its
    // name holds no process id; a minute is far longer than any live writer keeps one.
    void removeTemporariesOlderThanAMinute (const juce::File& settings)
    {
        const auto pattern = settings.getFileNameWithoutExtension() + "_temp*" + settings.getFileExtension();
        const auto oldest = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (1);
        for (const auto& leftover :
             settings.getParentDirectory().findChildFiles (juce::File::findFiles, false, pattern))
            if (leftover.getLastModificationTime() < oldest)
                leftover.deleteFile();
    }

    // JUCE's own save ignores a short write (a full disk, a size limit): it would replace the file
    // with a truncated one and report success. This writes the same XML, and replaces the file only
    // when every byte reached the disk, and never with one the reader refuses (too large, or a value's
    // XML nested too deep inside the file's own two levels), which would leave every setting
    // unreadable and every later write refused.
    bool saveIfNeeded (juce::PropertiesFile& file)
    {
        if (!file.needsToBeSaved())
            return true;

        juce::XmlElement document ("PROPERTIES");
        const auto& properties = file.getAllProperties();
        for (int i = 0; i < properties.size(); ++i)
        {
            auto* entry = document.createNewChildElement ("VALUE");
            entry->setAttribute ("name", properties.getAllKeys()[i]);
            // As JUCE stores it: a value that parses as XML is kept as an element.
            if (auto element = parseOutsideXml (properties.getAllValues()[i]))
                entry->addChildElement (element.release());
            else
                entry->setAttribute ("val", properties.getAllValues()[i]);
        }

        const auto text = document.toString();
        if (!juceMayReadText (text))
            return false;

        const auto bytes = text.getNumBytesAsUTF8();
        removeTemporariesOlderThanAMinute (file.getFile());
        const juce::TemporaryFile temporary (file.getFile());
        {
            juce::FileOutputStream out (temporary.getFile());
            if (!out.openedOk() || !out.write (text.toRawUTF8(), bytes))
                return false;
            out.flush();
            if (out.getStatus().failed())
                return false;
        }
        if (temporary.getFile().getSize() != (juce::int64)bytes || !temporary.overwriteTargetFileWithTemporary())
            return false;

        file.setNeedsToBeSaved (false);
        return true;
    }

    bool isMessageThreadOnlyKey (const juce::String& key)
    {
        return key.startsWith ("editor.") || key.startsWith ("controller.");
    }
} // namespace

SharedSettingsFile::SharedSettingsFile() : options (settingsOptions())
{
    const auto file = getSettingsFile();
    // Without the folder there is no lock file, and without it every write fails. Another process
    // may create the folder, or one of its parents, between JUCE's check and its mkdir, which JUCE
    // then reports as a failure without making the folders below it: try again once they exist.
    const auto folder = file.getParentDirectory();
    bool folderReady = false;
    for (int attempt = 0; attempt < 3 && !folderReady; ++attempt)
        folderReady = folder.createDirectory().wasOk() || folder.isDirectory();
    preferencesLock =
        std::make_unique<PreferencesLock> (folderReady ? juce::File (file.getFullPathName() + ".lock") : juce::File());
}

SharedSettingsFile::~SharedSettingsFile()
{
    tooltipsListeners.clear();
    preferencesLock.reset();
    userFile.reset();
    allUsersFile.reset();
}

juce::File SharedSettingsFile::getSettingsFile()
{
    return settingsFile (settingsOptions());
}

void SharedSettingsFile::openFiles()
{
    if (userFile != nullptr)
        return;

    // JUCE reads a file as it opens it. A user file it may not read stays unopened (no settings, and
    // writes fail) until it is mended; an all-users file it may not read is not consulted.
    const auto userPath = settingsFile (options);
    if (!juceMayRead (userPath))
        return;

    auto allUsers = options;
    allUsers.commonToAllUsers = true;
    const auto allUsersPath = settingsFile (allUsers);
    if (juceMayRead (allUsersPath))
        allUsersFile = std::make_unique<juce::PropertiesFile> (allUsersPath, allUsers);
    userFile = std::make_unique<juce::PropertiesFile> (userPath, options);
    userFile->setFallbackPropertySet (allUsersFile.get());
}

juce::PropertiesFile* SharedSettingsFile::getUserSettings()
{
    const std::scoped_lock lock (mutex);
    openFiles();
    return userFile.get();
}

bool SharedSettingsFile::reloadReplacing (juce::PropertiesFile& file)
{
    // JUCE's reload() adds what it reads to what is in memory: a key another process removed would
    // come back with our next save. Start from nothing, and put memory back if the file is unreadable.
    auto& properties = file.getAllProperties();
    const auto previous = properties;
    properties.clear();

    // An empty file (a crashed writer, a touched file) holds no settings; JUCE would call it unreadable.
    const auto onDisk = file.getFile();
    if (onDisk.existsAsFile() && onDisk.getSize() == 0)
        return true;

    if (juceMayRead (onDisk) && file.reload())
        return true;

    properties = previous;
    return false;
}

void SharedSettingsFile::refresh()
{
    if (!juce::MessageManager::existsAndIsCurrentThread())
        return;

    const std::scoped_lock lock (mutex);
    auto* file = getUserSettings();
    if (file == nullptr || !preferencesLock->enter())
        return;

    {
        const juce::ScopedLock setLock (file->getLock());
        reloadReplacing (*file);
    }
    preferencesLock->exit();
}

bool SharedSettingsFile::mayWriteFromThisThread (const juce::NamedValueSet& values)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        return true;

    for (const auto& value : values)
        if (isMessageThreadOnlyKey (value.name.toString()))
            return false;
    return true;
}

bool SharedSettingsFile::update (const juce::NamedValueSet& values)
{
    if (!mayWriteFromThisThread (values))
        return false;

    const std::scoped_lock lock (mutex);
    auto* file = getUserSettings();
    if (file == nullptr || !preferencesLock->enter())
        return false;

    const juce::ScopeGuard unlockFile{[this] { preferencesLock->exit(); }};
    const juce::ScopedLock setLock (file->getLock());

    // A file that exists but cannot be read is never overwritten: it may hold what the user wants.
    if (!reloadReplacing (*file))
        return false;

    const auto snapshot = file->getAllProperties();
    for (const auto& value : values)
        if (value.name.isValid() && value.name.toString().isNotEmpty())
            file->setValue (value.name.toString(), value.value);

    const auto saved = saveIfNeeded (*file);
    if (!saved)
    {
        file->getAllProperties() = snapshot;
        file->setNeedsToBeSaved (false);
    }
    return saved;
}

void SharedSettingsFile::addTooltipsListener (TooltipsListener* listener)
{
    tooltipsListeners.add (listener);
}

void SharedSettingsFile::removeTooltipsListener (TooltipsListener* listener)
{
    tooltipsListeners.remove (listener);
}

// GCC 12 mistakes the list's stack-linked iterator for a dangling pointer.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdangling-pointer")
void SharedSettingsFile::callTooltipsListeners (bool enabled)
{
    tooltipsListeners.call ([enabled] (TooltipsListener& l) { l.tooltipsPreferenceChanged (enabled); });
}
JUCE_END_IGNORE_WARNINGS_GCC_LIKE
} // namespace brenn5::ui::detail
