#pragma once

#include "mobile-object-xml/MobileObjectXml.h"
#include "vyrAbstractProcessXMLReaderWriter.h"
#include "vyrFrameLogFile.h"

#include <memory>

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
// closed. Each frame reaches the file whole or not at all (vyrFrameLogFile),
// so the file reads up to its last whole frame. A frame or end that could
// not be written makes writeFrameDataIntoXML return false and sets
// outputError() (the file and the system's reason); the first of a run of
// failures is also logged at level 17. The specific parameters of
// vyrFrameLogFile::rollOverOf, when set before the first frame, make the
// file roll over.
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

    // The output file, made with the first frame.
    vyrFrameLogFile& output();
    // Records the lost output as outputError() and logs the first of a run.
    void reportFailure(const std::string& what);

    bool m_firstWrite = true;       // the root start line is still to be written
    bool m_closed = false;          // the root end line has been written
    bool m_failureReported = false; // one message per run of failures
    bool m_emptyInputReported = false;
    std::unique_ptr<vyrFrameLogFile> m_output;
    quint32 m_nextObjectId = 0;
    // The frames of the input document by number, made at the first reading
    // of each document that setInputXML gives.
    QDomDocument m_indexedDocument;
    MobileObjectXml::FrameIndex m_frameIndex;
};

mroAbstractProcess* createSimpleXMLReaderWriterProcessXMLReaderWriter();
