#include "library/UntrustedInput.h"

#include <cstring>
#include <limits>

namespace brevalon::untrusted
{
namespace
{
    bool startsWith (const char* s, const char* prefix) noexcept
    {
        return std::strncmp (s, prefix, std::strlen (prefix)) == 0;
    }

    bool isHexDigit (char c) noexcept
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    int hexValue (char c) noexcept
    {
        return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    }

    // At an '&': false when it begins a character reference ("&#...;") that
    // names no character. Named references need no check: without a document
    // type they expand to themselves.
    bool isSafeReference (const char* s) noexcept
    {
        if (s[1] != '#')
            return true;

        const bool hex = s[2] == 'x' || s[2] == 'X';
        const char* p = s + (hex ? 3 : 2);
        long value = 0;
        int digits = 0;
        for (; *p != ';'; ++p)
        {
            if (hex ? ! isHexDigit (*p) : (*p < '0' || *p > '9'))
                return false;
            if (++digits > (hex ? 6 : 7))
                return false;
            value = hex ? value * 16 + hexValue (*p) : value * 10 + (*p - '0');
        }
        return digits > 0 && value > 0 && value <= 0x10ffff && ! (value >= 0xd800 && value <= 0xdfff);
    }

    const char* skipPast (const char* s, const char* terminator) noexcept
    {
        const char* end = std::strstr (s, terminator);
        return end != nullptr ? end + std::strlen (terminator) : nullptr;
    }
} // namespace

bool isValidUtf8 (const juce::String& text)
{
    const char* s = text.toRawUTF8();
    return juce::CharPointer_UTF8::isValidString (s, (int) std::min<size_t> (std::strlen (s), (size_t) std::numeric_limits<int>::max()));
}

bool isSafeXmlText (const juce::String& text)
{
    if (! isValidUtf8 (text))
        return false;

    const char* s = text.toRawUTF8();
    int depth = 0;

    while (*s != 0)
    {
        if (*s == '&')
        {
            if (! isSafeReference (s))
                return false;
            ++s;
            continue;
        }
        if (*s != '<')
        {
            ++s;
            continue;
        }

        if (startsWith (s, "<!--"))
            s = skipPast (s + 4, "-->");
        else if (startsWith (s, "<![CDATA["))
            s = skipPast (s + 9, "]]>");
        else if (startsWith (s, "<?"))
            s = skipPast (s + 2, "?>");
        else if (s[1] == '!')
            return false; // a document type or other declaration
        else if (s[1] == '/')
        {
            depth = std::max (0, depth - 1);
            s = skipPast (s + 2, ">");
        }
        else
        {
            if (++depth > maxNesting)
                return false;

            // The rest of the start tag, with its quoted attribute values.
            ++s;
            char quote = 0;
            for (; *s != 0; ++s)
            {
                if (quote != 0)
                {
                    if (*s == quote)
                        quote = 0;
                    else if (*s == '&' && ! isSafeReference (s))
                        return false;
                }
                else if (*s == '"' || *s == '\'')
                    quote = *s;
                else if (*s == '>')
                {
                    if (s[-1] == '/')
                        --depth;
                    ++s;
                    break;
                }
            }
        }

        if (s == nullptr)
            return false; // unterminated: the parser would refuse it too
    }
    return true;
}

std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text)
{
    if (text.isEmpty() || ! isSafeXmlText (text))
        return nullptr;
    // A document built from text has no input source, so it never opens a file.
    juce::XmlDocument document (text);
    return document.getDocumentElement();
}

std::unique_ptr<juce::XmlElement> parseXml (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return nullptr;
    return parseXml (juce::String::createStringFromData (data, (int) std::min<size_t> (numBytes, (size_t) std::numeric_limits<int>::max())));
}

std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file, juce::int64 maxBytes)
{
    if (! file.existsAsFile() || file.getSize() > maxBytes)
        return nullptr;

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes) || (juce::int64) bytes.getSize() > maxBytes)
        return nullptr;
    return parseXml (bytes.getData(), bytes.getSize());
}

std::unique_ptr<juce::XmlElement> parseXmlFromBinary (const void* data, int sizeInBytes)
{
    // The block's form: the magic number, the text's length, the UTF-8 text.
    constexpr juce::uint32 magicXmlNumber = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return nullptr;

    const auto length = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length == 0 || length > (juce::uint32) std::numeric_limits<int>::max())
        return nullptr;

    const auto* text = static_cast<const char*> (data) + 8;
    return parseXml (juce::String::fromUTF8 (text, std::min (sizeInBytes - 8, (int) length)));
}

juce::var parseJson (const juce::String& text)
{
    if (! isValidUtf8 (text))
        return {};

    // JUCE's parser reads the digits of a number before its point into a
    // 64-bit integer, and its exponent into an int, without overflow checks:
    // numbers with more digits there than those can hold are refused.
    constexpr int maxIntegerDigits = 18;
    constexpr int maxExponentDigits = 9;

    int depth = 0;
    juce::juce_wchar quote = 0;
    enum class Number { none, integer, fraction, exponent } number = Number::none;
    int digits = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (quote != 0)
        {
            if (c == '\\')
            {
                ++p;
                if (p.isEmpty())
                    break;
            }
            else if (c == quote)
                quote = 0;
            continue;
        }

        if (c >= '0' && c <= '9')
        {
            if (number == Number::none)
            {
                number = Number::integer;
                digits = 0;
            }
            if (number == Number::exponent && digits == 0 && c == '0')
                continue; // leading zeros of an exponent add nothing
            if (number != Number::fraction
                && ++digits > (number == Number::exponent ? maxExponentDigits : maxIntegerDigits))
                return {};
            continue;
        }
        if (number == Number::integer && c == '.')
        {
            number = Number::fraction;
            continue;
        }
        if ((number == Number::integer || number == Number::fraction) && (c == 'e' || c == 'E'))
        {
            number = Number::exponent;
            digits = 0;
            continue;
        }
        if (number == Number::exponent && digits == 0 && (c == '+' || c == '-'))
            continue;
        number = Number::none;

        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '[' || c == '{')
        {
            if (++depth > maxNesting)
                return {};
        }
        else if (c == ']' || c == '}')
            depth = std::max (0, depth - 1);
    }

    juce::var result;
    if (juce::JSON::parse (text, result).failed())
        return {};
    return result;
}

void removeTextContent (juce::XmlElement& element)
{
    element.deleteAllTextElements();
    for (auto* child : element.getChildIterator())
        removeTextContent (*child);
}
} // namespace brevalon::untrusted
