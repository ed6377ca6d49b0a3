#include "vyrAbstractProcessXMLReaderWriter.h"

#include <QFile>

vyrAbstractProcessXMLReaderWriter::vyrAbstractProcessXMLReaderWriter()
    : vyrAbstractProcess(new vyrAbstractProcessXMLReaderWriterPrivate, nullptr)
{
}

vyrAbstractProcessXMLReaderWriter::vyrAbstractProcessXMLReaderWriter(
    const vyrAbstractProcessXMLReaderWriter& other)
    : vyrAbstractProcess(new vyrAbstractProcessXMLReaderWriterPrivate(*other.d_func()), other.parent())
{
}

vyrAbstractProcessXMLReaderWriter::~vyrAbstractProcessXMLReaderWriter() = default;

void vyrAbstractProcessXMLReaderWriter::setOutputXML(std::string path)
{
    d_func()->outputXML = path;
}

void vyrAbstractProcessXMLReaderWriter::setInputXML(std::string path)
{
    // The bytes of the path name the file as they are, whatever characters
    // they encode.
    QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
    QDomDocument document;
    if (file.open(QIODevice::ReadOnly)) {
        document.setContent(&file);
        file.close();
    }
    d_func()->inputDocument = document;
}

QList<QSharedPointer<vyrDataActor> > vyrAbstractProcessXMLReaderWriter::getActorList()
{
    return d_func()->actorList;
}

QList<QSharedPointer<vyrDataPhysicalObject> > vyrAbstractProcessXMLReaderWriter::getPhysicalObjectList()
{
    return d_func()->physicalObjectList;
}
