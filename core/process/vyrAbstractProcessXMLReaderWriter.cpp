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
    QFile file(QString::fromLatin1(path.c_str()));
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
