/*
 * Keeps the named values of a key in a list and converts them to and from text. parse() cuts the
 * text into lines, parseLine() reads each into a temporary value, and only a fully read one
 * reaches the list through slot(), which finds a name or adds it. format() writes the list back
 * with escapes that readQuoted() understands, so names, numbers and texts survive the round trip.
 * Lookups scan the list from the front.
 */
#include "platform/SettingsValues.h"

#include <cstdio>

namespace platform
{

namespace
{
// Does not ask the C locale, so matching cannot change with setlocale; bytes outside A to Z, UTF-8
// included, pass unchanged.
char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
        {
            return false;
        }
    }
    return true;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    c = lowerAscii(c);
    return (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
}

void appendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text)
    {
        // Unsigned for the range test below: where char is signed, UTF-8 bytes are negative and
        // would count as control bytes.
        const auto byte = static_cast<unsigned char>(c);
        switch (c)
        {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F)
            {
                // Room for four characters and the terminator: byte 0x1B becomes \x1b. The width
                // is fixed at two digits because readQuoted() takes exactly two, so a hex letter
                // that follows in the text is not swallowed.
                char escape[5];
                std::snprintf(escape, sizeof escape, "\\x%02x", byte);
                out += escape;
            }
            else
            {
                out += c;
            }
        }
    }
    out += '"';
}

// Reads a quoted text at the start of line into out and drops it from line; false when it is malformed.
bool readQuoted(std::string_view& line, std::string& out)
{
    if (line.empty() || line.front() != '"')
    {
        return false;
    }
    out.clear();
    size_t i = 1;
    while (i < line.size())
    {
        const char c = line[i++];
        if (c == '"')
        {
            // i is already past the closing quote. From "a"="b" the first call leaves ="b", which
            // parseLine() goes on with.
            line.remove_prefix(i);
            return true;
        }
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
        {
            return false; // raw control bytes mean a binary or damaged line
        }
        if (c != '\\')
        {
            out += c;
            continue;
        }
        if (i >= line.size())
        {
            return false;
        }
        const char escape = line[i++];
        switch (escape)
        {
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case '0':
            out += '\0';
            break;
        case 'x':
        {
            // The length test comes first so that both digit reads stay inside the line. \x41
            // gives 4 * 16 + 1 = 65, the letter A.
            if (i + 2 > line.size() || hexDigit(line[i]) < 0 || hexDigit(line[i + 1]) < 0)
            {
                return false;
            }
            out += static_cast<char>(hexDigit(line[i]) * 16 + hexDigit(line[i + 1]));
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    return false; // no closing quote: a truncated line
}

bool parseDword(std::string_view digits, uint32_t& number)
{
    // Eight hex digits fill 32 bits exactly, so the multiplication below cannot overflow. Fewer
    // are accepted: 1f gives 1 * 16 + 15 = 31.
    if (digits.empty() || digits.size() > 8)
    {
        return false;
    }
    uint32_t value = 0;
    for (const char c : digits)
    {
        const int digit = hexDigit(c);
        if (digit < 0)
        {
            return false;
        }
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    number = value;
    return true;
}

bool isTypeName(std::string_view type)
{
    if (type.empty() || type.size() > 16)
    {
        return false;
    }
    for (const char c : type)
    {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '(' || c == ')';
        if (!allowed)
        {
            return false;
        }
    }
    return true;
}

bool isPrintableLine(std::string_view text)
{
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
        {
            return false;
        }
    }
    return true;
}

bool parseLine(std::string_view line, SettingsValue& value)
{
    if (!readQuoted(line, value.name) || line.empty() || line.front() != '=')
    {
        return false;
    }
    line.remove_prefix(1);
    if (!line.empty() && line.front() == '"')
    {
        value.type = CSettingsKey::ValueType::sz;
        // Anything left after the closing quote makes the line damaged.
        return readQuoted(line, value.text) && line.empty();
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || !isTypeName(line.substr(0, colon)))
    {
        return false;
    }
    if (line.substr(0, colon) == "dword")
    {
        value.type = CSettingsKey::ValueType::dword;
        return parseDword(line.substr(colon + 1), value.number);
    }
    if (!isPrintableLine(line))
    {
        return false;
    }
    value.type = CSettingsKey::ValueType::other;
    // The type prefix stays in the text, as in hex(7):61,00, because format() writes it unquoted
    // right after '='. That is also why control bytes were refused above.
    value.text = std::string(line);
    return true;
}
} // namespace

const SettingsValue* CSettingsValues::find(std::string_view name) const
{
    for (const SettingsValue& value : list)
    {
        if (sameName(value.name, name))
        {
            return &value;
        }
    }
    return nullptr;
}

// The reference holds only until the next addition, which may move the elements. A name that
// matches keeps its first spelling and its place in the list.
SettingsValue& CSettingsValues::slot(std::string_view name)
{
    for (SettingsValue& value : list)
    {
        if (sameName(value.name, name))
        {
            return value;
        }
    }
    SettingsValue& added = list.emplace_back();
    added.name = std::string(name);
    return added;
}

void CSettingsValues::setDword(std::string_view name, uint32_t number)
{
    SettingsValue& value = slot(name);
    value.type = CSettingsKey::ValueType::dword;
    value.number = number;
    value.text.clear();
}

void CSettingsValues::setSz(std::string_view name, std::string_view text)
{
    SettingsValue& value = slot(name);
    value.type = CSettingsKey::ValueType::sz;
    value.number = 0;
    value.text = std::string(text);
}

size_t CSettingsValues::parse(std::string_view text)
{
    list.clear();
    size_t skipped = 0;
    while (!text.empty())
    {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
        {
            line.remove_suffix(1);
        }
        // Only leading blanks are dropped; one after a closing quote or after a dword's digits
        // makes parseLine() refuse the line.
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        {
            line.remove_prefix(1);
        }
        if (line.empty() || line.front() == ';' || line.front() == '#')
        {
            continue;
        }
        // Fresh for each line, since parseLine() may fill in the name or type before it fails; the
        // list is touched only on success.
        SettingsValue value;
        if (!parseLine(line, value))
        {
            ++skipped;
            continue;
        }
        SettingsValue& target = slot(value.name);
        target.type = value.type;
        target.number = value.number;
        target.text = std::move(value.text);
    }
    return skipped;
}

std::string CSettingsValues::format(std::string_view header) const
{
    std::string out;
    // Each header line becomes a comment that parse() passes over; an empty header adds nothing.
    while (!header.empty())
    {
        const size_t end = header.find('\n');
        out += "; ";
        out += header.substr(0, end);
        out += '\n';
        header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
    }
    for (const SettingsValue& value : list)
    {
        appendQuoted(out, value.name);
        out += '=';
        switch (value.type)
        {
        case CSettingsKey::ValueType::dword:
        {
            char digits[16];
            // Padded to eight digits: 31 becomes dword:0000001f, 14 characters and the terminator.
            std::snprintf(digits, sizeof digits, "dword:%08x", static_cast<unsigned>(value.number));
            out += digits;
            break;
        }
        case CSettingsKey::ValueType::sz:
            appendQuoted(out, value.text);
            break;
        default:
            out += value.text;
            break;
        }
        out += '\n';
    }
    return out;
}

} // namespace platform
