#include "library/UntrustedInput.h"

#include "platform/Files.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace brevalon::untrusted
{
namespace
{
    bool startsWith (const char* p, const char* end, const char* prefix) noexcept
    {
        const auto n = std::strlen (prefix);
        return (size_t) (end - p) >= n && std::memcmp (p, prefix, n) == 0;
    }

    const char* find (const char* p, const char* end, const char* what) noexcept
    {
        const auto n = std::strlen (what);
        for (; (size_t) (end - p) >= n; ++p)
            if (*p == *what && std::memcmp (p, what, n) == 0)
                return p;
        return nullptr;
    }

    bool isSpace (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }

    // The characters JUCE's parser takes as part of a name; bytes of
    // characters beyond ASCII count too, and the name is checked whole after.
    bool isNameByte (char c) noexcept
    {
        const auto u = (unsigned char) c;
        return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_' || c == '-' || c == ':' || c == '.';
    }

    int hexValue (char c) noexcept
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
            return (c | 0x20) - 'a' + 10;
        return -1;
    }

    void appendUtf8 (std::string& out, juce::juce_wchar c)
    {
        char bytes[8] {};
        juce::CharPointer_UTF8 writer (bytes);
        writer.write (c);
        out.append (bytes, (size_t) (writer.getAddress() - bytes));
    }

    // A reader of XML text that gives the same elements, attributes and text
    // as JUCE's parser for every document that parser reads, in time linear in
    // the text and without recursion. It refuses what JUCE's parser could not
    // read safely: document types (their entities may name other files or
    // expand without end), nesting deeper than maxNesting, character
    // references that name no character, and elements with more attributes
    // than any the program writes. It can check a whole document while
    // building only its document element.
    class Reader
    {
    public:
        Reader (const juce::String& text, bool buildChildren)
            : p (text.toRawUTF8()), end (p + std::strlen (p)), build (buildChildren)
        {
        }

        std::unique_ptr<juce::XmlElement> read()
        {
            if (startsWith (p, end, "\xef\xbb\xbf"))
                p += 3;
            if (! skipProlog() || p == end || *p != '<')
                return nullptr;
            ++p;

            bool closed = false;
            const auto* rootName = readStartTag (true, closed);
            if (rootName == nullptr)
                return nullptr;
            std::unique_ptr<juce::XmlElement> root (current.release());
            if (closed)
                return root;

            // The open elements; those not built keep only their names.
            struct Open
            {
                const Name* name;
                juce::XmlElement* element;
                std::vector<juce::XmlElement*> children;
            };
            std::vector<Open> open;
            open.push_back ({ rootName, root.get(), {} });

            const auto finish = [&open]
            {
                // Children are put in place front to back in one pass (appending
                // to JUCE's list one by one would walk it each time).
                auto& top = open.back();
                for (auto it = top.children.rbegin(); it != top.children.rend(); ++it)
                    top.element->prependChildElement (*it);
                open.pop_back();
            };
            const auto abandon = [&open]
            {
                for (auto& o : open)
                    for (auto* child : o.children)
                        delete child;
                return nullptr;
            };

            std::string text;
            bool textMatters = false;
            const auto addText = [&open] (const char* data, size_t size)
            {
                if (open.back().element != nullptr)
                    open.back().children.push_back (juce::XmlElement::createTextElement (juce::String::fromUTF8 (data, (int) size)));
            };
            const auto flushText = [&]
            {
                if (textMatters)
                    addText (text.data(), text.size());
                text.clear();
                textMatters = false;
            };

            while (! open.empty())
            {
                if (p == end)
                    return abandon();

                if (*p == '&')
                {
                    const auto before = text.size();
                    if (! readReference (text))
                        return abandon();
                    for (auto i = before; i < text.size(); ++i)
                        textMatters = textMatters || ! isSpace (text[i]);
                    continue;
                }
                if (*p != '<')
                {
                    // Line ends become line feeds, as JUCE's parser reads them.
                    const auto* run = p;
                    while (p < end && *p != '<' && *p != '&' && *p != '\r')
                    {
                        textMatters = textMatters || ! isSpace (*p);
                        ++p;
                    }
                    text.append (run, (size_t) (p - run));
                    if (p < end && *p == '\r')
                    {
                        text += '\n';
                        p += (p + 1 < end && p[1] == '\n') ? 2 : 1;
                    }
                    continue;
                }

                if (startsWith (p, end, "<!--"))
                {
                    if (! skipPast (4, "-->"))
                        return abandon();
                    continue;
                }

                flushText();

                if (startsWith (p, end, "<![CDATA["))
                {
                    const auto* content = p + 9;
                    if (! skipPast (9, "]]>"))
                        return abandon();
                    addText (content, (size_t) (p - 3 - content));
                    continue;
                }
                if (startsWith (p, end, "<?"))
                {
                    if (! skipPast (2, "?>"))
                        return abandon();
                    continue;
                }
                if (startsWith (p, end, "<!"))
                    return abandon();

                if (startsWith (p, end, "</"))
                {
                    p += 2;
                    const auto* nameStart = p;
                    while (p < end && isNameByte (*p))
                        ++p;
                    const bool matches = open.back().name->bytes == std::string_view (nameStart, (size_t) (p - nameStart));
                    while (p < end && isSpace (*p))
                        ++p;
                    if (p == end || *p != '>' || ! matches)
                        return abandon();
                    ++p;
                    finish();
                    continue;
                }

                ++p;
                if ((int) open.size() >= maxNesting)
                    return abandon();
                const bool built = build && open.back().element != nullptr;
                bool childClosed = false;
                const auto* name = readStartTag (built, childClosed);
                if (name == nullptr)
                    return abandon();
                auto* child = current.release();
                if (child != nullptr)
                    open.back().children.push_back (child);
                if (! childClosed)
                    open.push_back ({ name, child, {} });
            }
            // What follows the document element is not read, as JUCE's parser does.
            return root;
        }

    private:
        static constexpr int maxAttributes = 512;

        // Declarations, comments and processing instructions before the element.
        bool skipProlog()
        {
            for (;;)
            {
                while (p < end && isSpace (*p))
                    ++p;
                if (startsWith (p, end, "<?"))
                {
                    const auto* close = find (p + 2, end, "?>");
                    if (close == nullptr)
                        return false;
                    p = close + 2;
                }
                else if (startsWith (p, end, "<!--"))
                {
                    const auto* close = find (p + 4, end, "-->");
                    if (close == nullptr)
                        return false;
                    p = close + 3;
                }
                else if (startsWith (p, end, "<!"))
                {
                    return false; // a document type
                }
                else
                {
                    return true;
                }
            }
        }

        // A name of the document: its bytes, and the identifier JUCE's
        // elements hold it by, made only once an element or attribute of that
        // name is built (every identifier goes into JUCE's process-wide pool).
        struct Name
        {
            std::string_view bytes;
            juce::Identifier identifier;
        };

        const juce::Identifier& identifierOf (Name& name)
        {
            if (name.identifier.isNull())
                name.identifier = juce::Identifier (juce::String::fromUTF8 (name.bytes.data(), (int) name.bytes.size()));
            return name.identifier;
        }

        // A name, checked once per document: a document repeats a handful of
        // names many times. Null when it is not a name, or when the document
        // holds more distinct names than any document the program reads.
        Name* readName()
        {
            const auto* start = p;
            while (p < end && isNameByte (*p))
                ++p;
            const std::string_view bytes (start, (size_t) (p - start));
            if (const auto found = names.find (bytes); found != names.end())
                return &found->second;

            if ((int) names.size() >= maxNames
                || ! juce::XmlElement::isValidXmlName (juce::String::fromUTF8 (start, (int) bytes.size())))
                return nullptr;
            // The key views the document's own bytes, which outlive the reader.
            return &names.emplace (bytes, Name { bytes, {} }).first->second;
        }

        // After "<": the name, the attributes and ">" or "/>". When built, the
        // element is left in current. Null when the tag is not well formed.
        const Name* readStartTag (bool built, bool& closed)
        {
            auto* name = readName();
            if (name == nullptr)
                return nullptr;
            if (built)
                current = std::make_unique<juce::XmlElement> (identifierOf (*name));

            seen.clear();
            for (;;)
            {
                while (p < end && isSpace (*p))
                    ++p;
                if (p == end)
                    return nullptr;
                if (*p == '>')
                {
                    ++p;
                    closed = false;
                    return name;
                }
                if (startsWith (p, end, "/>"))
                {
                    p += 2;
                    closed = true;
                    return name;
                }

                auto* attribute = readName();
                if (attribute == nullptr)
                    return nullptr;
                while (p < end && isSpace (*p))
                    ++p;
                if (p == end || *p != '=')
                    return nullptr;
                ++p;
                while (p < end && isSpace (*p))
                    ++p;
                if (p == end || (*p != '"' && *p != '\''))
                    return nullptr;
                const char quote = *p++;

                attributeValue.clear();
                while (p < end && *p != quote)
                {
                    if (*p == '&')
                    {
                        if (! readReference (attributeValue))
                            return nullptr;
                        continue;
                    }
                    const auto* run = p;
                    while (p < end && *p != quote && *p != '&')
                        ++p;
                    attributeValue.append (run, (size_t) (p - run));
                }
                if (p == end)
                    return nullptr;
                ++p;

                // The first of two attributes with one name counts, as with JUCE's parser.
                if (std::find (seen.begin(), seen.end(), attribute) != seen.end())
                    continue;
                if ((int) seen.size() >= maxAttributes)
                    return nullptr;
                seen.push_back (attribute);
                if (current != nullptr)
                    current->setAttribute (identifierOf (*attribute), juce::String::fromUTF8 (attributeValue.data(), (int) attributeValue.size()));
            }
        }

        // Past the terminator, which is looked for from the given offset on.
        bool skipPast (size_t offset, const char* terminator)
        {
            const auto* close = find (p + offset, end, terminator);
            if (close == nullptr)
                return false;
            p = close + std::strlen (terminator);
            return true;
        }

        // At "&": appends what the reference stands for.
        bool readReference (std::string& out)
        {
            ++p;
            if (p < end && *p == '#')
            {
                ++p;
                const bool hex = p < end && (*p == 'x' || *p == 'X');
                if (hex)
                    ++p;
                long value = 0;
                int digits = 0;
                for (; p < end && *p != ';'; ++p)
                {
                    const int digit = hex ? hexValue (*p) : (*p >= '0' && *p <= '9' ? *p - '0' : -1);
                    if (digit < 0 || ++digits > (hex ? 6 : 7))
                        return false;
                    value = value * (hex ? 16 : 10) + digit;
                }
                if (p == end || digits == 0 || value <= 0 || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
                    return false;
                ++p;
                appendUtf8 (out, (juce::juce_wchar) value);
                return true;
            }

            const auto* start = p;
            while (p < end && isNameByte (*p) && p - start < 64)
                ++p;
            if (p == end || *p != ';' || p == start)
                return false;
            const auto length = (size_t) (p - start);
            ++p;

            // JUCE compares these ignoring case; an unknown name stands for itself.
            const auto is = [start, length] (const char* name)
            { return std::strlen (name) == length && juce::String::fromUTF8 (start, (int) length).equalsIgnoreCase (name); };
            const auto exactly = [start, length] (const char* name)
            { return std::strlen (name) == length && std::memcmp (start, name, length) == 0; };

            if (exactly ("quot") || exactly ("amp") || exactly ("lt") || exactly ("gt") || exactly ("apos"))
                out += start[0] == 'q' ? '"' : start[0] == 'l' ? '<' : start[0] == 'g' ? '>' : start[1] == 'm' ? '&' : '\'';
            else if (is ("amp"))  out += '&';
            else if (is ("quot")) out += '"';
            else if (is ("apos")) out += '\'';
            else if (is ("lt"))   out += '<';
            else if (is ("gt"))   out += '>';
            else                  out.append (start, length);
            return true;
        }

        const char* p;
        const char* end;
        const bool build;
        std::unique_ptr<juce::XmlElement> current;
        // Kept between tags so that their storage is reused.
        std::vector<const Name*> seen;
        std::string attributeValue;
        std::unordered_map<std::string_view, Name> names;
    };
} // namespace

bool isValidUtf8 (const char* bytes, size_t numBytes) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*> (bytes);
    const auto* const end = p + numBytes;
    const auto continuation = [] (unsigned char c) { return (c & 0xc0) == 0x80; };

    while (p < end)
    {
        const auto lead = *p;
        if (lead < 0x80)
        {
            ++p;
            continue;
        }

        // The lead byte gives the length and the range of the second byte
        // that keeps the form shortest, off the surrogates and at most U+10FFFF.
        size_t length = 0;
        unsigned char low = 0x80, high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf)      length = 2;
        else if (lead == 0xe0)                 { length = 3; low = 0xa0; }
        else if (lead == 0xed)                 { length = 3; high = 0x9f; }
        else if (lead >= 0xe1 && lead <= 0xef) length = 3;
        else if (lead == 0xf0)                 { length = 4; low = 0x90; }
        else if (lead == 0xf4)                 { length = 4; high = 0x8f; }
        else if (lead >= 0xf1 && lead <= 0xf3) length = 4;
        else                                   return false;

        if ((size_t) (end - p) < length || p[1] < low || p[1] > high)
            return false;
        for (size_t i = 2; i < length; ++i)
            if (! continuation (p[i]))
                return false;
        p += length;
    }
    return true;
}

bool isValidUtf8 (const juce::String& text)
{
    const char* s = text.toRawUTF8();
    return isValidUtf8 (s, std::strlen (s));
}

std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text)
{
    if (text.isEmpty() || ! isValidUtf8 (text))
        return nullptr;
    return Reader (text, true).read();
}

std::unique_ptr<juce::XmlElement> parseDocumentElement (const juce::String& text)
{
    if (text.isEmpty() || ! isValidUtf8 (text))
        return nullptr;
    return Reader (text, false).read();
}

std::unique_ptr<juce::XmlElement> parseXml (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return nullptr;
    return parseXml (juce::String::createStringFromData (data, (int) std::min<size_t> (numBytes, (size_t) std::numeric_limits<int>::max())));
}

std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file, juce::int64 maxBytes, bool documentElementOnly)
{
    const auto bytes = platform::readRegularFile (file, maxBytes);
    if (! bytes.has_value() || bytes->isEmpty())
        return nullptr;
    const auto text = juce::String::createStringFromData (bytes->getData(), (int) bytes->getSize());
    return documentElementOnly ? parseDocumentElement (text) : parseXml (text);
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

    // The open objects and arrays, with the members each object has so far.
    struct Open
    {
        bool object;
        int members;
    };
    std::vector<Open> open;
    // The member names, as their bytes in the text: JUCE's parser makes each
    // name an identifier, which stays in its process-wide pool, and searches
    // an object's members one by one for every member it adds.
    std::unordered_set<std::string_view> names;
    bool expectName = false;

    juce::juce_wchar quote = 0;
    const char* stringStart = nullptr;
    bool stringIsName = false;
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
            {
                quote = 0;
                if (stringIsName)
                {
                    if (++open.back().members > maxObjectMembers)
                        return {};
                    names.insert (std::string_view (stringStart, (size_t) (p.getAddress() - stringStart)));
                    if ((int) names.size() > maxNames)
                        return {};
                }
            }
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
        {
            quote = c;
            stringStart = p.getAddress() + 1;
            stringIsName = expectName && ! open.empty() && open.back().object;
            expectName = false;
        }
        else if (c == '[' || c == '{')
        {
            if ((int) open.size() >= maxNesting)
                return {};
            open.push_back ({ c == '{', 0 });
            expectName = c == '{';
        }
        else if (c == ']' || c == '}')
        {
            if (! open.empty())
                open.pop_back();
            expectName = false;
        }
        else if (c == ',')
            expectName = ! open.empty() && open.back().object;
        else if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            expectName = false;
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
