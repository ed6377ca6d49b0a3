#pragma once

#include <QByteArray>
#include <QString>

// Bounds on how deeply a text file nests, found in one streaming pass that
// never recurses. The parsers that build trees from these files recurse once
// per level, so a file nested tens of thousands of levels deep overflows the
// stack; such files are refused before a parser sees them. No real file of
// this system comes near the limit.
namespace vyrNestingDepth
{

// The deepest nesting any file read here may have.
constexpr int maxDepth = 100;

// Deepest element nesting of an XML text; a text that is no well-formed XML
// gives the depth reached before the fault.
int xml(const QByteArray& text);
// Deepest nesting of arrays and objects of a JSON text.
int json(const QByteArray& text);
// Deepest nesting of a YAML text: block levels (indentation and "- "
// entries) plus flow collections.
int yaml(const QByteArray& text);
// Deepest nesting of an OpenCV storage text, read as XML when it starts with
// "<", as JSON when it starts with "{" and as YAML otherwise.
int storage(const QByteArray& text);

// The message for a file refused for its depth.
QString tooDeepMessage(const QString& fileName);

} // namespace vyrNestingDepth
