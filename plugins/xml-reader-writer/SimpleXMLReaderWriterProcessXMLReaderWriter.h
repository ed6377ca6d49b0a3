#pragma once

#include "mobile-object-xml/MobileObjectXml.h"
#include "vyrAbstractProcessXMLReaderWriter.h"

#include <fstream>

// The process keeps its state in the family's private part.
class SimpleXMLReaderWriterProcessXMLReaderWriterPrivate : public vyrAbstractProcessXMLReaderWriterPrivate
{
public:
    SimpleXMLReaderWriterProcessXMLReaderWriterPrivate() = default;
    explicit SimpleXMLReaderWriterProcessXMLReaderWriterPrivate(const vyrAbstractProcessXMLReaderWriterPrivate& base)
        : vyrAbstractProcessXMLReaderWriterPrivate(base)
    {
    }
    ~SimpleXMLReaderWriterProcessXMLReaderWriterPrivate() override = default;
};

// Writes each frame's actors as mobile-object XML and reads such files back.
//
// Writer: setOutputXML once, then per frame getFrameDataAsXML (the text
// only) and/or writeFrameDataIntoXML (the text appended to the file), and
// closeXMLFile at the end. The file gets its root start line with the first
// frame that can be written and its root end line once, however often it is
// closed. Failures to open or write the file are logged at level 17 and
// make writeFrameDataIntoXML return false.
//
// Reader: setInputXML once, then per frame setSynchronizer with the frame's
// number, applyXMLReader, getActorList / getPhysicalObjectList. An actor
// stays the same object while its identifier is present in consecutive
// frames.
class SimpleXMLReaderWriterProcessXMLReaderWriter : public vyrAbstractProcessXMLReaderWriter
{
    Q_OBJECT
public:
    SimpleXMLReaderWriterProcessXMLReaderWriter();
    // Takes the stamp, the parameters, the input document and the output
    // path; the lists start empty and the copy starts a new output file.
    SimpleXMLReaderWriterProcessXMLReaderWriter(const SimpleXMLReaderWriterProcessXMLReaderWriter& other);
    ~SimpleXMLReaderWriterProcessXMLReaderWriter() override;

    // Copies the toolkit's process part only.
    SimpleXMLReaderWriterProcessXMLReaderWriter& operator=(const SimpleXMLReaderWriterProcessXMLReaderWriter& other);

    // Registers the process type with the process factory.
    static bool registered();

    QString identifier() const override;

    bool writeFrameDataIntoXML(const std::list<QSharedPointer<const vyrDataActor> >& actors,
                               const CSynchronizer& stamp) override;
    std::string getFrameDataAsXML(const std::list<QSharedPointer<const vyrDataActor> >& actors,
                                  const CSynchronizer& stamp) override;
    void closeXMLFile() override;
    // Always false; the result carries no meaning.
    bool applyXMLReader() override;

private:
    SimpleXMLReaderWriterProcessXMLReaderWriterPrivate* d_func()
    {
        return static_cast<SimpleXMLReaderWriterProcessXMLReaderWriterPrivate*>(d_ptr);
    }

    // Opens the output file: truncated with the root start line while that
    // line is still to be written, else for appending. False (and logged)
    // when it cannot be opened.
    bool openOutput();
    // Closes the output file; false (and logged) when anything written to
    // it since it was opened did not reach it.
    bool closeOutput();
    void reportFailure(const char* what);

    bool m_firstWrite = true;       // the root start line is still to be written
    bool m_closed = false;          // the root end line has been written
    bool m_failureReported = false; // one message per run of failures
    bool m_emptyInputReported = false;
    std::ofstream m_output;
    quint32 m_nextObjectId = 0;
    // The frames of the input document by number, made at the first reading
    // of each document that setInputXML gives.
    QDomDocument m_indexedDocument;
    MobileObjectXml::FrameIndex m_frameIndex;
};

mroAbstractProcess* createSimpleXMLReaderWriterProcessXMLReaderWriter();
