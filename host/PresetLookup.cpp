/*
 * Turns a preset name into a file path by walking an ordered list of folders. presetFolders builds
 * that list from the settings file, the plug-in library's location and the program's folder;
 * findPresetFile and presetNames then search it. Both walk the folders through forEachPreset,
 * whose visitor ends the walk by returning true. Nothing is cached, so a call sees the folders as
 * they are at that moment. A folder that cannot be read counts as empty instead of ending the
 * lookup.
 */
#include "host/PresetLookup.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <pwd.h>
#include <set>
#include <unistd.h>

namespace merlow::render
{

namespace fs = std::filesystem;

namespace
{

// The plug-in keeps its per-user settings here, below the configuration folder.
constexpr const char* kSettingsFile = "/Vela Plugins/Limiter (Native).conf";
constexpr const char* kDefaultLibrary = "/Dravik/Merlow Plugins/Presets/Native/Merlow Limiter";
// No leading slash here: operator/ on paths would let an absolute right-hand side replace the
// prefix. kDefaultLibrary is appended as plain text and so needs its slash.
constexpr const char* kFactoryBelowPrefix = "share/merlow/presets";
constexpr const char* kExtension = ".vpt";
// Settings files are small; a preset tree deeper than this is not one a person keeps.
constexpr std::streamsize kMostSettingsBytes = 1 << 20;
// The searched folder is depth 0 and a subfolder is entered only from a depth below 8. Since
// is_directory follows symbolic links, this also ends a walk through links that form a circle.
constexpr int kDeepestFolder = 8;

// A relative or empty HOME is ignored in favour of the password database. The result is empty when
// neither gives a folder, and callers test for that.
std::string homeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return {};
}

// A relative value counts as unset. With the variable unset and HOME at /home/u, "/.config" gives
// /home/u/.config; belowHome must begin with a slash because the two are joined as text.
std::string userFolder(const char* variable, const char* belowHome)
{
    if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/')
        return value;
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + belowHome;
}

// Gives 0 to 15, for example 11 for 'b' or 'B', and -1 for anything else, which unquoted() uses to
// reject a bad \x escape.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The text of a quoted settings value ("..." with \\, \", \n, \r, \t, \0 and \xHH); empty when malformed.
std::string unquoted(const std::string& quoted)
{
    if (quoted.size() < 2 || quoted.front() != '"')
        return {};
    std::string text;
    for (size_t i = 1; i < quoted.size(); ++i)
    {
        const char c = quoted[i];
        // The first quote without a backslash ends the value; the rest of the line is ignored.
        if (c == '"')
            return text;
        if (c != '\\')
        {
            text += c;
            continue;
        }
        if (++i >= quoted.size())
            return {};
        switch (quoted[i])
        {
        case 'n':
            text += '\n';
            break;
        case 'r':
            text += '\r';
            break;
        case 't':
            text += '\t';
            break;
        case '0':
            text += '\0';
            break;
        case 'x':
            // i stands on the x, so both i + 1 and i + 2 must exist before they are read. Exactly
            // two digits are taken: \x41 gives 4 * 16 + 1 = 65, and a third digit would be
            // ordinary text.
            if (i + 2 >= quoted.size() || hexValue(quoted[i + 1]) < 0 || hexValue(quoted[i + 2]) < 0)
                return {};
            text += static_cast<char>(hexValue(quoted[i + 1]) * 16 + hexValue(quoted[i + 2]));
            i += 2;
            break;
        default:
            text += quoted[i]; // \\ and \"
        }
    }
    // Reached only when the closing quote is missing; the text gathered so far is dropped.
    return {};
}

// Section headings are not looked at, so the key counts wherever it starts a line. A settings file
// that cannot be opened yields no lines and therefore an empty path.
std::string presetPathSetting()
{
    const std::string config = userFolder("XDG_CONFIG_HOME", "/.config");
    if (config.empty())
        return {};
    std::ifstream file(config + kSettingsFile);
    std::string path;
    std::streamsize seen = 0;
    // seen covers the lines before the current one, so the line that crosses the limit is still
    // used and the next one ends the loop.
    for (std::string line; std::getline(file, line) && seen < kMostSettingsBytes;)
    {
        seen += static_cast<std::streamsize>(line.size()) + 1;
        const std::string key = "\"presetpath\"=";
        std::string lowered = line.substr(0, key.size());
        std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lowered == key)
            path = unquoted(line.substr(key.size())); // a later line replaces an earlier one
    }
    return path;
}

// The entry name a preset file is listed under: its name up to the first ".vpt".
bool presetEntryName(const fs::path& file, std::string& name)
{
    const std::string fileName = file.filename().string();
    // The first match counts, so "Warm.vpt.bak" is listed as "Warm" too. A file called just ".vpt"
    // would have an empty name and is skipped.
    const auto at = fileName.find(kExtension);
    if (at == std::string::npos || at == 0)
        return false;
    name = fileName.substr(0, at);
    return true;
}

// A directory iterator promises no order, so the entries are collected first and sorted after. An
// error while reading ends the collection but keeps what was read before it.
std::vector<fs::directory_entry> sortedEntries(const fs::path& folder)
{
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(*it);
    // The order the preset bar lists them in: by name, case aside, then as written.
    const auto folded = [](std::string text)
    {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    std::sort(entries.begin(), entries.end(),
              [&](const auto& a, const auto& b)
              {
                  const std::string x = a.path().filename().string(), y = b.path().filename().string();
                  const std::string fx = folded(x), fy = folded(y);
                  // Folding puts "alpha" before "Beta", which plain byte order would reverse. The
                  // second comparison separates names that differ in case only, so the order is
                  // the same on each run.
                  return fx != fy ? fx < fy : x < y;
              });
    return entries;
}

// Every preset file below folder, depth first, a folder's entries in name order.
void forEachPreset(const fs::path& folder, int depth,
                   const std::function<bool(const fs::path&, const std::string&)>& visit, bool& stop)
{
    // stop is one variable shared by all levels of the recursion, so a visitor that returns true
    // deep in the tree ends the loops above it as well.
    for (const fs::directory_entry& entry : sortedEntries(folder))
    {
        if (stop)
            return;
        std::error_code error;
        std::string name;
        if (entry.is_directory(error))
        {
            if (depth < kDeepestFolder)
                forEachPreset(entry.path(), depth + 1, visit, stop);
        }
        else if (entry.is_regular_file(error) && presetEntryName(entry.path(), name))
            stop = visit(entry.path(), name);
    }
}

bool sameName(const std::string& a, const std::string& b, bool caseAside)
{
    if (!caseAside)
        return a == b;
    // The sizes must match first, because this form of std::equal reads as many characters from b
    // as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The first preset file below folder, depth first, listed under name; empty when there is none.
std::string firstPresetNamed(const std::string& folder, const std::string& name, bool caseAside)
{
    std::string found;
    bool stop = false;
    forEachPreset(
        folder, 0,
        [&](const fs::path& file, const std::string& entry)
        {
            if (!sameName(entry, name, caseAside))
                return false;
            found = file.string();
            return true;
        },
        stop);
    return found;
}

} // namespace

std::string userPresetFolder()
{
    // As the plug-in takes it: only an absolute folder of at most 259 characters; anything else would be
    // found against the working folder of whoever runs the program.
    const std::string chosen = presetPathSetting();
    if (!chosen.empty() && chosen.front() == '/' && chosen.size() <= 259)
        return chosen;
    const std::string data = userFolder("XDG_DATA_HOME", "/.local/share");
    return data.empty() ? std::string() : data + kDefaultLibrary;
}

// The order is the priority: a user's preset hides a factory preset of the same exact name.
std::vector<std::string> presetFolders(const std::string& pluginLibrary, const std::string& programFolder)
{
    std::vector<fs::path> candidates{userPresetFolder()};
    // Three steps up lead from the library to its prefix: /usr/lib/vst/limiter.so gives /usr, then
    // /usr/share/merlow/presets. The path is made absolute first, since a relative one may have
    // too few parents.
    if (!pluginLibrary.empty())
        candidates.push_back(fs::absolute(pluginLibrary).parent_path().parent_path().parent_path() /
                             kFactoryBelowPrefix);
    if (!programFolder.empty())
        candidates.push_back(fs::path(programFolder).parent_path() / kFactoryBelowPrefix);

    std::vector<std::string> folders;
    std::set<fs::path> seen;
    for (const fs::path& candidate : candidates)
    {
        std::error_code error;
        if (candidate.empty() || !fs::is_directory(candidate, error))
            continue;
        // The resolved path serves only to recognise a folder reached by two routes, so it is
        // searched once; the list keeps the spelling of the candidate.
        if (seen.insert(fs::weakly_canonical(candidate, error)).second)
            folders.push_back(candidate.lexically_normal().string());
    }
    return folders;
}

// Runs two rounds over all folders, so an exact name in the last folder still beats a differently
// cased one in the first.
std::string findPresetFile(const std::string& name, const std::vector<std::string>& folders)
{
    const std::string extension = kExtension;
    const bool isPath = name.empty() || name.find('/') != std::string::npos ||
                        (name.size() > extension.size() &&
                         name.compare(name.size() - extension.size(), extension.size(), extension) == 0);
    if (isPath)
        return name;
    for (const std::string& folder : folders)
    {
        std::error_code error;
        // A preset directly in the folder is found here without walking the tree.
        const fs::path direct = fs::path(folder) / (name + extension);
        if (fs::is_regular_file(direct, error))
            return direct.string();
        if (const std::string found = firstPresetNamed(folder, name, false); !found.empty())
            return found;
    }
    // The library lists names case aside, so a name typed in another case still finds its preset.
    for (const std::string& folder : folders)
        if (const std::string found = firstPresetNamed(folder, name, true); !found.empty())
            return found;
    return name;
}

// The set merges names found in several folders and sorts them by bytes, so capitals come before
// small letters, unlike in sortedEntries.
std::vector<std::string> presetNames(const std::vector<std::string>& folders)
{
    std::set<std::string> names;
    for (const std::string& folder : folders)
    {
        bool stop = false;
        forEachPreset(
            folder, 0,
            [&](const fs::path&, const std::string& entry)
            {
                names.insert(entry);
                return false;
            },
            stop);
    }
    return {names.begin(), names.end()};
}

} // namespace merlow::render
