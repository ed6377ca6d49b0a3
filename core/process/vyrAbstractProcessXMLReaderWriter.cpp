#include "vyrAbstractProcessXMLReaderWriter.h"

#include "vyrLog.h"
#include "vyrNestingDepth.h"

#include <QFile>
#include <QXmlStreamReader>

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

namespace {

// How deep in its elements the text of a file that could not be parsed
// ends, read again as a stream: 1 when it ends after a frame without the
// root end line (a run that ended without closing its file), 2 or more when
// it ends inside a frame (a run cut short while writing one), -1 when the
// fault is not the end of the text. The line and column are where it ends.
int depthAtEnd(const QByteArray& text, qint64& line, qint64& column)
{
    QXmlStreamReader reader(text);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement)
            ++depth;
        else if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    line = reader.lineNumber();
    column = reader.columnNumber();
    return reader.error() == QXmlStreamReader::PrematureEndOfDocumentError ? depth : -1;
}

} // namespace

void vyrAbstractProcessXMLReaderWriter::setInputXML(std::string path)
{
    // The bytes of the path name the file as they are, whatever characters
    // they encode.
    const QString name = QFile::decodeName(QByteArray::fromStdString(path));
    QFile file(name);
    QDomDocument document;
    const auto report = [&name](const QString& what) {
        VYR_LOG(17).noquote() << QStringLiteral("The mobile-object XML file \"%1\" %2").arg(name, what);
    };
    if (!file.open(QIODevice::ReadOnly)) {
        report(QStringLiteral("cannot be opened: %1").arg(file.errorString()));
        d_func()->inputDocument = document;
        return;
    }
    const QByteArray text = file.readAll();
    file.close();
    if (text.trimmed().isEmpty()) {
        report(QStringLiteral("is empty: no actor can be read"));
        d_func()->inputDocument = document;
        return;
    }
    if (vyrNestingDepth::xml(text) > vyrNestingDepth::maxDepth) {
        report(QStringLiteral("is nested deeper than %1 levels; not read").arg(vyrNestingDepth::maxDepth));
        d_func()->inputDocument = document;
        return;
    }
    QString error;
    int errorLine = 0, errorColumn = 0;
    if (!document.setContent(text, &error, &errorLine, &errorColumn)) {
        // What was read before the fault stays readable: the file of a run
        // that ended without its root end line is read whole, and the file
        // of a run cut short in the middle of a frame up to that frame,
        // which is left out.
        qint64 line = 0, column = 0;
        const int depth = depthAtEnd(text, line, column);
        QDomElement root = document.documentElement();
        if (!root.isNull() && depth >= 2) {
            const QDomElement unfinished = root.lastChildElement();
            report(QStringLiteral("ends inside frame %1 at line %2, column %3: the frames before it are read, "
                                  "that frame is left out")
                       .arg(unfinished.attribute(QStringLiteral("frameID")))
                       .arg(line)
                       .arg(column));
            root.removeChild(unfinished);
        } else if (!root.isNull() && depth == 1) {
            report(QStringLiteral("ends at line %1, column %2 without its root end line: the frames before it "
                                  "are read")
                       .arg(line)
                       .arg(column));
        } else {
            report(QStringLiteral("cannot be parsed: %1 at line %2, column %3").arg(error).arg(errorLine).arg(errorColumn));
        }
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
