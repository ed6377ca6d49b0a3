#pragma once

#include "classification.hxx"

#include <memory>
#include <string>

// Reads a description file, validated against the schema file, into its
// binding. The parser takes no document type (a file with one is refused),
// loads no external DTD and resolves no external entity: the only file it
// reads besides the description is the schema. A file nested deeper than any
// description is refused before it is parsed, and parsing stops at the first
// error.
//
// Throws what the binding's readers throw: xml_schema::parsing with the
// warnings and the error recorded (file, line, column, severity, message)
// when the file is missing, not well-formed or not valid, or the parser runs
// out of memory, xml_schema::unexpected_element
// when the document element is not `classification` without namespace,
// xml_schema::expected_attribute for a missing required attribute, and
// xsd::cxx::xml::properties<char>::argument for an empty schema path.
class ClassificationReader
{
public:
    static std::unique_ptr<classification> read(const std::string& descriptionPath,
                                                const std::string& schemaPath);
};
