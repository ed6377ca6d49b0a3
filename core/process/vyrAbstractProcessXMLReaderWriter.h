#pragma once

#include "vyrAbstractProcess.h"

#include <QDomDocument>
#include <QList>
#include <QSharedPointer>

#include <list>
#include <string>

class vyrDataActor;
class vyrDataPhysicalObject;

// The parsed input document, the output path and the lists that a reading
// fills.
class vyrAbstractProcessXMLReaderWriterPrivate : public vyrAbstractProcessPrivate
{
public:
    vyrAbstractProcessXMLReaderWriterPrivate() = default;
    // A copy shares the input document, keeps the output path and starts
    // with empty lists.
    vyrAbstractProcessXMLReaderWriterPrivate(const vyrAbstractProcessXMLReaderWriterPrivate& other)
        : vyrAbstractProcessPrivate(other), inputDocument(other.inputDocument), outputXML(other.outputXML)
    {
    }
    ~vyrAbstractProcessXMLReaderWriterPrivate() override = default;

    QDomDocument inputDocument;
    std::string outputXML;
    QList<QSharedPointer<vyrDataPhysicalObject> > physicalObjectList;
    QList<QSharedPointer<vyrDataActor> > actorList;
};

// Writes the actors of each frame to an XML file and reads them back; the
// per-frame format is the implementation's.
class vyrAbstractProcessXMLReaderWriter : public vyrAbstractProcess
{
    Q_OBJECT
public:
    vyrAbstractProcessXMLReaderWriter();
    vyrAbstractProcessXMLReaderWriter(const vyrAbstractProcessXMLReaderWriter& other);
    ~vyrAbstractProcessXMLReaderWriter() override;

    virtual bool writeFrameDataIntoXML(const std::list<QSharedPointer<const vyrDataActor> >& actors,
                                       const CSynchronizer& stamp) = 0;
    virtual std::string getFrameDataAsXML(const std::list<QSharedPointer<const vyrDataActor> >& actors,
                                          const CSynchronizer& stamp) = 0;
    virtual void closeXMLFile() = 0;
    // Reads the input document's frame for the current stamp into the actors.
    virtual bool applyXMLReader() = 0;

    // Stores the path; nothing is opened here.
    void setOutputXML(std::string path);
    // Parses the file into the input document. A missing, empty or
    // unparsable file leaves an empty document (or what was read before the
    // fault) and is reported at level 17, naming the file; a file that ends
    // inside a frame is read up to that frame, with a warning naming the
    // file and where it ends.
    void setInputXML(std::string path);
    QList<QSharedPointer<vyrDataActor> > getActorList();
    QList<QSharedPointer<vyrDataPhysicalObject> > getPhysicalObjectList();

protected:
    explicit vyrAbstractProcessXMLReaderWriter(vyrAbstractProcessXMLReaderWriterPrivate* dd,
                                               QObject* parent = nullptr)
        : vyrAbstractProcess(dd, parent)
    {
    }

private:
    vyrAbstractProcessXMLReaderWriterPrivate* d_func()
    {
        return static_cast<vyrAbstractProcessXMLReaderWriterPrivate*>(d_ptr);
    }
    const vyrAbstractProcessXMLReaderWriterPrivate* d_func() const
    {
        return static_cast<const vyrAbstractProcessXMLReaderWriterPrivate*>(d_ptr);
    }
};
