#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The one settings file "Brevalon.settings" that the standalone program and the
// plug-in share on disk, and the process-wide holders through which the editor,
// the patch browser and the pattern page find the file in use.
//
// The file lives in the program's folder inside the per-user application-data
// folder (on Linux the XDG configuration folder): "Brevalon/Brevalon.settings".
// Every load and save takes the inter-process lock "Brevalon.settings", so a
// standalone program and a host running the plug-in never write it at once.
// Everything here runs on the message thread.
namespace brevalon::settingsfile
{
// The options both deliverables open the file with: XML, saved at once on every
// change, guarded by processLock().
juce::PropertiesFile::Options options();

// The inter-process lock of the file (created on first use, lives until exit).
juce::InterProcessLock& processLock();

// Set first thing in the standalone program's initialisation, cleared last thing
// in its shut-down.
void setStandalone (bool running);
bool isStandalone();

// The standalone program's own file while it is open (null during shut-down).
void publishStandaloneFile (juce::PropertiesFile* file);
juce::PropertiesFile* standaloneFile();

// The file in use: the published standalone file, otherwise the plug-in's shared
// file while some processor holds it, otherwise null (callers then use their
// defaults and skip writing).
juce::PropertiesFile* current();

// The plug-in's way of holding the file (createEditor): makes holder share the
// process-wide file, creating it when no processor holds one, and reloads it from
// disk so that a newly opened editor sees what others saved meanwhile. The file
// object lives while any holder keeps it and saves any change when it goes.
juce::PropertiesFile* openSharedFile (std::shared_ptr<juce::PropertiesFile>& holder);

// Whether this process has marked itself as running the program or the plug-in
// (the lock "BREVALON_RUNNING", held shared from the first use of this unit on).
bool isRunningMarkerHeld();
} // namespace brevalon::settingsfile
