/*
 * Turns a setting from the command line into a setParameter call and prints the parameter table.
 * applySetting finds the index through findParameter, then either checks a normalised number
 * itself or lets findDisplayedValue work through CPluginProbe. That search runs on the live
 * plug-in, so the parameter moves while values are tried and applySetting has to put a final value
 * in afterwards.
 */
#include "host/ParameterControl.h"

#include "host/ParameterSearch.h"
#include "host/PluginInstance.h"
#include "host/RenderError.h"

#include <algorithm>
#include <iomanip>
#include <vector>

namespace merlow::render
{

namespace
{

// The plug-in is asked for its display text by index alone, so a value has to be set before its
// text can be read.
class CPluginProbe : public IDisplayProbe
{
  public:
    CPluginProbe(CPluginInstance& aPlugin, int aIndex) : plugin(aPlugin), index(aIndex) {}
    std::string displayAt(float normalised) override
    {
        plugin.setParameter(index, normalised);
        return plugin.parameterDisplay(index);
    }

  private:
    CPluginInstance& plugin;
    int index;
};

bool isIndex(const std::string& text)
{
    // The empty check is needed because all_of accepts an empty range; at most five digits, up to
    // 99999, keep std::stoi from overflowing.
    return !text.empty() && text.size() < 6 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

int findParameter(CPluginInstance& plugin, const std::string& nameOrIndex)
{
    const std::string wanted = lowerTrimmed(nameOrIndex);
    for (int i = 0; i < plugin.numParams(); ++i)
        if (!wanted.empty() && lowerTrimmed(plugin.parameterName(i)) == wanted)
            return i;
    // Names were tried first, so a parameter named "3" wins over the one at index 3.
    if (isIndex(wanted) && std::stoi(wanted) < plugin.numParams())
        return std::stoi(wanted);
    throw CRenderError(kExitUsage, "unknown parameter '" + nameOrIndex +
                                       "' (merlow-render --list shows the " +
                                       std::to_string(plugin.numParams()) + " parameters)");
}

void applySetting(CPluginInstance& plugin, const ParameterSetting& setting)
{
    const int index = findParameter(plugin, setting.parameter);
    std::string name = plugin.parameterName(index);
    if (lowerTrimmed(name).empty())
        name = "parameter " + std::to_string(index);

    float value = 0.0f;
    if (setting.normalised)
    {
        double number = 0.0;
        // Passing true refuses trailing text, so "0.5x" fails here instead of counting as 0.5.
        if (!parseNumber(setting.value, number, true))
            throw CRenderError(kExitUsage,
                               name + "=" + setting.value + ": a normalised value is a number from 0 to 1");
        if (number < 0.0 || number > 1.0)
            throw CRenderError(kExitUsage, name + "=" + setting.value + ": value outside its range (0 to 1)");
        value = static_cast<float>(number);
    }
    else
    {
        const float before = plugin.parameter(index);
        CPluginProbe probe(plugin, index);
        try
        {
            value = findDisplayedValue(probe, setting.value, plugin.parameterLabel(index), name);
        }
        catch (...)
        {
            // Put the old value back, since the probe left the last one it tried.
            plugin.setParameter(index, before);
            throw;
        }
    }
    plugin.setParameter(index, value);
}

void listParameters(CPluginInstance& plugin, std::ostream& out)
{
    struct Row
    {
        std::string index, name, display, label;
    };
    std::vector<Row> rows;
    // The headings count towards the widths, so they stay aligned above values shorter than
    // themselves.
    Row widths{"#", "Name", "Value", "Unit"};
    size_t wide[3] = {widths.index.size(), widths.name.size(), widths.display.size()};
    for (int i = 0; i < plugin.numParams(); ++i)
    {
        Row row{std::to_string(i), trimmed(plugin.parameterName(i)), trimmed(plugin.parameterDisplay(i)),
                trimmed(plugin.parameterLabel(i))};
        wide[0] = std::max(wide[0], row.index.size());
        wide[1] = std::max(wide[1], row.name.size());
        wide[2] = std::max(wide[2], row.display.size());
        rows.push_back(row);
    }
    const auto line = [&](const Row& row)
    {
        std::string text = std::string(wide[0] - row.index.size(), ' ') + row.index + "  " + row.name +
                           std::string(wide[1] - row.name.size(), ' ') + "  " + row.display +
                           std::string(wide[2] - row.display.size(), ' ') + "  " + row.label;
        // A row without a label would otherwise end in the blanks that pad and separate the
        // columns.
        text.erase(text.find_last_not_of(' ') + 1);
        out << text << '\n';
    };
    line(widths);
    for (const Row& row : rows)
        line(row);
}

} // namespace merlow::render
