#pragma once
// Text helpers: the text forms of every reflected value type, tokenising and
// trimming over C strings, a splitter, a UTF-8 decoder and bounded
// concatenation. Stateless; the symbol-producing conversions belong to the
// engine thread.
#include "core/properties/PropertyType.h"

#include <glm/fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace VRN::StringUtils {

// "Not found" of the position helpers.
inline constexpr unsigned npos = 0xFFFFFFFFu;

// Byte-wise (strcmp) order for sets and maps keyed by C strings.
struct Comparitor {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

// ---- Conversion driven by a type tag ---------------------------------------

// Converts the text into the value of the given tag, in place. Tags without a
// text form leave the value unchanged; a null text reads as the empty text.
void toType(void* value, PropertyType type, const char* text);

// Replaces `out` with the text form of the value of the given tag, printed
// with `format` (null: the tag's default format). False, and `out` left as it
// was, when there is no text: tags without a text form, an empty string or
// list, a null symbol, an enumeration value without a label.
bool fromType(std::string& out, const void* value, PropertyType type, const char* format = nullptr);

// ---- Typed conversion ------------------------------------------------------

// Reads the text into *out. Scalars ignore the separator; vectors and
// matrices read their components separated by it (a blank in data), lists
// their items (a comma in data). Numbers that do not parse read as 0.
template <typename T>
void to(T* out, const char* text, char separator = ' ');

// Writes the text form into the buffer, at most size - 1 bytes and a NUL, and
// returns the buffer. A null format takes the type's default; a format that
// is not one conversion of the right kind is replaced by the default. An
// empty number list leaves the buffer as it was.
template <typename T>
char* from(char* buffer, const T* value, unsigned size, const char* format = nullptr);

#define VRN_STRINGUTILS_TYPE(T)                                           \
    template <> void to<T>(T * out, const char* text, char separator);    \
    template <> char* from<T>(char* buffer, const T* value, unsigned size, const char* format);
VRN_STRINGUTILS_TYPE(float)
VRN_STRINGUTILS_TYPE(double)
VRN_STRINGUTILS_TYPE(int)
VRN_STRINGUTILS_TYPE(unsigned int)
VRN_STRINGUTILS_TYPE(char)
VRN_STRINGUTILS_TYPE(signed char)
VRN_STRINGUTILS_TYPE(unsigned char)
VRN_STRINGUTILS_TYPE(short)
VRN_STRINGUTILS_TYPE(unsigned short)
VRN_STRINGUTILS_TYPE(bool)
VRN_STRINGUTILS_TYPE(glm::vec2)
VRN_STRINGUTILS_TYPE(glm::vec3)
VRN_STRINGUTILS_TYPE(glm::vec4)
VRN_STRINGUTILS_TYPE(glm::uvec2)
VRN_STRINGUTILS_TYPE(glm::uvec3)
VRN_STRINGUTILS_TYPE(glm::mat3)
VRN_STRINGUTILS_TYPE(glm::mat3x2)
VRN_STRINGUTILS_TYPE(glm::mat2x3)
VRN_STRINGUTILS_TYPE(std::vector<const char*>)
VRN_STRINGUTILS_TYPE(std::vector<unsigned char>)
VRN_STRINGUTILS_TYPE(std::vector<glm::vec2>)
VRN_STRINGUTILS_TYPE(std::vector<float>)
#undef VRN_STRINGUTILS_TYPE

// Converts a whole decimal text (command-line arguments); false, and the
// value untouched, otherwise.
bool to(const std::string& text, unsigned& value);

// ---- Tokens and trimming (single-character separators, byte positions) -----

// First separator at or after the start, or the terminating NUL.
const char* scanNextToken(const char* text, char separator);
char* scanNextToken(char* text, char separator);
// Index of the first separator at or after `start`, or npos (also when
// `start` lies beyond the text).
unsigned getNextTokenPosition(const char* text, char separator, unsigned start = 0);
bool hasToken(const char* text, char separator, unsigned start = 0);
// Indices of the separators from `start` on, at most maxCount; their number.
unsigned getTokenPositions(const char* text, char separator, unsigned* positions, unsigned maxCount,
                           unsigned start = 0);
// Last separator of the text, or null.
const char* scanLastToken(const char* text, char separator);
char* scanLastToken(char* text, char separator);
// Index of the last occurrence of `sought`, or npos (also for an empty one).
unsigned lastSubstringPosition(const char* text, const char* sought);

// White space: blank, \t, \n, \v, \f, \r (not isspace(), which depends on
// the locale).
bool isWhite(char c);
const char* ltrim(const char* text);
char* ltrim(char* text);
// Overwrites trailing white space with NUL bytes and returns the first
// character that is not white space.
char* trim(char* text);

// ---- Other helpers ---------------------------------------------------------

// The maximal runs of characters not in the delimiter set, in order; no empty
// strings.
std::vector<std::string> splitString(const std::string& text, const std::string& delimiters);
std::vector<std::string> splitString(const std::string& text, char delimiter);

// The path up to and including its last '/'; empty when it has none.
std::string basePath(const std::string& path);
// Bounded form: the buffer is left untouched when the path has no '/'.
char* basePath(char* destination, std::size_t size, const char* path);

// Code point of the UTF-8 sequence at the text; 0xFFFFFFFF for an invalid or
// cut sequence (length then not written). Length may be null.
uint32_t decodeUTF8Char(const char* text, unsigned* length);

// Appends the texts, up to the first null one, to the destination's text;
// never writes more than `size` bytes in all (NUL included).
char* append(char* destination, std::size_t size, std::initializer_list<const char*> texts);

} // namespace VRN::StringUtils
