#pragma once

#include "platform/SettingsStore.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The values of one settings key in memory and their text form, shared by the file-based backends.
//
// Text form, one value a line, in the manner of a registry export:
//   "OverMode"=dword:00000001
//   "PresetPath"="/home/me/presets"
// Names and texts are quoted; inside quotes \\, \", \n, \r, \t, \0 and \xHH stand for their bytes, other
// bytes (UTF-8 included) stand for themselves. A value of a type that is not interpreted
// ("Name"=hex(7):...) is kept as written. Lines starting with ';' or '#' and blank lines are comments.
// Lines that do not parse are skipped, so one damaged line costs only its own value.

namespace platform
{

struct SettingsValue
{
    std::string name;
    CSettingsKey::ValueType type = CSettingsKey::ValueType::none;
    uint32_t number = 0; // dword
    std::string text;    // sz: the stored bytes (may hold a NUL); other: the text after '='
};

class CSettingsValues
{
  public:
    // Files larger than this are not read: no settings key comes near it.
    static constexpr size_t kMaxTextSize = 1024 * 1024;

    const SettingsValue* find(std::string_view name) const; // ASCII case does not matter
    const std::vector<SettingsValue>& values() const { return list; }

    void setDword(std::string_view name, uint32_t number);
    void setSz(std::string_view name, std::string_view text);
    void clear() { list.clear(); }

    // Replaces the values with those read from text; returns the number of lines that were skipped as
    // damaged. A later line for the same name replaces an earlier one.
    size_t parse(std::string_view text);

    // The text form, starting with the comment lines of header (each line gets "; ").
    std::string format(std::string_view header) const;

  private:
    SettingsValue& slot(std::string_view name);
    std::vector<SettingsValue> list; // in the order first written, as the file shows them
};

} // namespace platform
