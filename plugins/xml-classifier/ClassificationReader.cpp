#include "ClassificationReader.h"

#include "vyrNestingDepth.h"

#include <QFileInfo>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <xsd/cxx/xml/string.hxx>

#include <fstream>
#include <iterator>

using namespace xercesc;

namespace
{

// Keeps the XML parser library initialised while it lives.
struct XmlLibrary
{
    XmlLibrary() { XMLPlatformUtils::Initialize(); }
    ~XmlLibrary() { XMLPlatformUtils::Terminate(); }
};

// Records the warnings and the first error; parsing stops at that error, so
// that a file of error after error costs no more than its first one.
class DiagnosticsCollector : public DOMErrorHandler
{
public:
    bool handleError(const DOMError& e) override
    {
        const DOMLocator* loc = e.getLocation();
        const std::string uri = loc && loc->getURI() ? xsd::cxx::xml::transcode<char>(loc->getURI()) : "";
        const std::string message = xsd::cxx::xml::transcode<char>(e.getMessage());
        const auto severity = e.getSeverity() == DOMError::DOM_SEVERITY_WARNING
                                  ? xsd::cxx::tree::severity::warning
                                  : xsd::cxx::tree::severity::error;
        if (severity == xsd::cxx::tree::severity::error)
            failed = true;
        diagnostics.push_back(xml_schema::error(severity, uri, loc ? loc->getLineNumber() : 0,
                                                loc ? loc->getColumnNumber() : 0, message));
        return severity == xsd::cxx::tree::severity::warning;
    }

    xml_schema::diagnostics diagnostics;
    bool failed = false;
};

// Refuses every resource the document asks for (external DTD subsets,
// external entities, schema locations written in the document): with the
// default resolution disabled the parser then reads nothing from outside.
// The schema is loaded beforehand from the path the caller gives.
class RefuseExternal : public DOMLSResourceResolver
{
public:
    DOMLSInput* resolveResource(const XMLCh*, const XMLCh*, const XMLCh*, const XMLCh*, const XMLCh*) override
    {
        return nullptr;
    }
};

// True when the file can be read and nests deeper than any description:
// Xerces' DOM builder and the binding recurse once per level.
bool nestedTooDeeply(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return vyrNestingDepth::xml(text) > vyrNestingDepth::maxDepth;
}

} // namespace

std::unique_ptr<classification> ClassificationReader::read(const std::string& descriptionPath,
                                                           const std::string& schemaPath)
{
    // The binding's own check of the schema location comes first.
    xml_schema::properties properties;
    properties.no_namespace_schema_location(schemaPath);

    XmlLibrary library;
    DiagnosticsCollector collector;
    RefuseExternal resolver;
    std::unique_ptr<classification> result;
    {
        static const XMLCh ls[] = {chLatin_L, chLatin_S, chNull};
        DOMImplementation* impl = DOMImplementationRegistry::getDOMImplementation(ls);
        DOMLSParser* parser = impl->createLSParser(DOMImplementationLS::MODE_SYNCHRONOUS, nullptr);
        SecurityManager security;
        security.setEntityExpansionLimit(1000);
        DOMConfiguration* conf = parser->getDomConfig();
        conf->setParameter(XMLUni::fgDOMComments, false);
        conf->setParameter(XMLUni::fgDOMDatatypeNormalization, true);
        conf->setParameter(XMLUni::fgDOMEntities, false);
        conf->setParameter(XMLUni::fgDOMNamespaces, true);
        conf->setParameter(XMLUni::fgDOMElementContentWhitespace, false);
        conf->setParameter(XMLUni::fgDOMValidate, true);
        conf->setParameter(XMLUni::fgXercesSchema, true);
        conf->setParameter(XMLUni::fgXercesSchemaFullChecking, false);
        conf->setParameter(XMLUni::fgXercesUserAdoptsDOMDocument, true);
        conf->setParameter(XMLUni::fgXercesLoadExternalDTD, false);
        // The format has no use for a document type; its entities could
        // multiply the text without end.
        conf->setParameter(XMLUni::fgDOMDisallowDoctype, true);
        conf->setParameter(XMLUni::fgXercesDisableDefaultEntityResolution, true);
        conf->setParameter(XMLUni::fgXercesSecurityManager, &security);
        // Only the schema loaded below validates; locations in the document
        // are not followed.
        conf->setParameter(XMLUni::fgXercesLoadSchema, false);
        conf->setParameter(XMLUni::fgXercesUseCachedGrammarInParse, true);
        conf->setParameter(XMLUni::fgDOMResourceResolver, &resolver);
        conf->setParameter(XMLUni::fgDOMErrorHandler, &collector);

        std::unique_ptr<DOMDocument, void (*)(DOMDocument*)> document(nullptr, [](DOMDocument* d) {
            if (d)
                d->release();
        });
        auto failText = [&collector](const std::string& where, const std::string& message) {
            collector.diagnostics.push_back(xml_schema::error(xsd::cxx::tree::severity::error, where, 0, 0, message));
            collector.failed = true;
        };
        auto fail = [&failText](const std::string& where, const XMLCh* message) {
            failText(where, xsd::cxx::xml::transcode<char>(message));
        };
        // Every exception of the parser is a refusal of the file: nothing of
        // it reaches the program that uses the classifier.
        try {
            if (nestedTooDeeply(descriptionPath)) {
                collector.diagnostics.push_back(
                    xml_schema::error(xsd::cxx::tree::severity::error, descriptionPath, 0, 0,
                                      vyrNestingDepth::tooDeepMessage(descriptionPath)));
                collector.failed = true;
            }
            const xsd::cxx::xml::string schemaFile(QFileInfo(QString::fromStdString(schemaPath))
                                                       .absoluteFilePath()
                                                       .toStdString());
            Wrapper4InputSource schema(new LocalFileInputSource(schemaFile.c_str()));
            if (!parser->loadGrammar(&schema, Grammar::SchemaGrammarType, true)) {
                if (!collector.failed)
                    collector.diagnostics.push_back(xml_schema::error(
                        xsd::cxx::tree::severity::error, schemaPath, 0, 0, "the schema cannot be loaded"));
                collector.failed = true;
            }
            if (!collector.failed) {
                const xsd::cxx::xml::string file(descriptionPath);
                document.reset(parser->parseURI(file.c_str()));
            }
        } catch (const XMLException& e) {
            fail(descriptionPath, e.getMessage());
        } catch (const DOMException& e) {
            fail(descriptionPath, e.getMessage());
        } catch (const OutOfMemoryException&) {
            failText(descriptionPath, "the parser ran out of memory");
        } catch (const std::exception& e) {
            failText(descriptionPath, e.what());
        }
        parser->release();
        if (collector.failed || !document)
            throw xml_schema::parsing(collector.diagnostics);
        try {
            result = classification_(*document, xml_schema::flags::dont_initialize, properties);
        } catch (const OutOfMemoryException&) {
            failText(descriptionPath, "the parser ran out of memory");
        } catch (const std::bad_alloc&) {
            failText(descriptionPath, "the parser ran out of memory");
        }
        if (collector.failed)
            throw xml_schema::parsing(collector.diagnostics);
    }
    return result;
}
