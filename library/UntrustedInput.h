#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Readers for XML and JSON text that comes from outside the program (patch
// files, a host's saved state, pattern files).
//
// JUCE's XML parser recurses once per level of nesting, expands document type
// definitions and their entities (which can name other files or expand without
// end), computes character references in plain int arithmetic and grows an
// attribute's text by one exact-size copy per reference (so a long value full
// of references takes quadratic time). The XML reader here gives the same
// elements, attributes and text for the documents the program and JUCE write,
// in linear time and without recursion, and refuses document types, nesting
// deeper than maxNesting, character references that name no character and
// elements with hundreds of attributes. JUCE's JSON parser recurses the same
// way, so JSON nested too deeply is refused before it is parsed. Text that is
// not valid UTF-8 is refused by both: JUCE's strings step past a broken
// sequence, and past the end of the text.
//
// JUCE keeps every name of an element, an attribute or a JSON member in its
// process-wide string pool (a sorted array, grown one insertion at a time),
// and JUCE's objects search their members one by one on every insertion.
// Names from outside therefore stay plain bytes here while the text is
// checked; only names of what is built reach the pool, and a document with
// more distinct names than any the program reads, or a JSON object with more
// members than its format can use, is refused before JUCE sees it.
namespace brevalon::untrusted
{
inline constexpr int maxNesting = 256;

// The most distinct names one document may hold (element and attribute names,
// or JSON member names); the program's own documents hold under a hundred.
inline constexpr int maxNames = 1024;

// The most members one JSON object may hold; the largest object the program
// reads (the settings of a pattern document) has 50.
inline constexpr int maxObjectMembers = 256;

// The document element, or null when the text is refused or is not XML.
// Never reads another file.
std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text);

// The same for bytes: decoded as juce::String::createStringFromData does
// (UTF-8, or UTF-16 with a byte-order mark in either order).
std::unique_ptr<juce::XmlElement> parseXml (const void* data, size_t numBytes);

// The document element alone, with its attributes: the whole text is read and
// checked as parseXml does, but nothing below the element is built.
std::unique_ptr<juce::XmlElement> parseDocumentElement (const juce::String& text);

// The same for a file (decoded as for bytes); null when it is missing, is not
// a regular file or holds more than maxBytes.
std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file, juce::int64 maxBytes,
                                                bool documentElementOnly = false);

// The XML of a plug-in state block in the form AudioProcessor::copyXmlToBinary
// writes (magic number, length, UTF-8 text); null when it is not one or is refused.
std::unique_ptr<juce::XmlElement> parseXmlFromBinary (const void* data, int sizeInBytes);

// Whether the bytes are UTF-8 as RFC 3629 defines it: every sequence whole
// and in its shortest form, no encoded surrogate, nothing above U+10FFFF.
bool isValidUtf8 (const char* bytes, size_t numBytes) noexcept;

// The same for the text's bytes, up to its first zero byte.
bool isValidUtf8 (const juce::String& text);

// The parsed JSON value, or a void var when the text is not valid UTF-8, is
// nested deeper than maxNesting, holds more than maxNames distinct member
// names or an object of more than maxObjectMembers members, or does not parse.
juce::var parseJson (const juce::String& text);

// Removes every text node below the element, leaving only elements (JUCE's
// one-line XML writer cannot write an element that mixes text and elements,
// and a ValueTree has no place for text).
void removeTextContent (juce::XmlElement& element);
} // namespace brevalon::untrusted
