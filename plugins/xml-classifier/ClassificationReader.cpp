#include "ClassificationReader.h"

#include <QFileInfo>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <xsd/cxx/xml/string.hxx>

using namespace xercesc;

namespace
{

// Keeps the XML parser library initialised while it lives.
struct XmlLibrary
{
    XmlLibrary() { XMLPlatformUtils::Initialize(); }
    ~XmlLibrary() { XMLPlatformUtils::Terminate(); }
};

// Records every warning and error, so that all of them can be reported at
// once; parsing goes on after recoverable errors.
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
        return true;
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
        auto fail = [&collector](const std::string& where, const XMLCh* message) {
            collector.diagnostics.push_back(xml_schema::error(xsd::cxx::tree::severity::error, where, 0, 0,
                                                              xsd::cxx::xml::transcode<char>(message)));
            collector.failed = true;
        };
        try {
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
        }
        parser->release();
        if (collector.failed || !document)
            throw xml_schema::parsing(collector.diagnostics);
        result = classification_(*document, xml_schema::flags::dont_initialize, properties);
    }
    return result;
}
