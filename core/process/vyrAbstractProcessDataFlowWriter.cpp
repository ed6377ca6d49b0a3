/*
 * Adds one frame per call of writeDataFlow() to an XML index, while the owned record writer
 * appends the objects to the binary record file. The index is kept as a document in memory: if the
 * file is still as this object left it, the frame goes into that document and its text alone is
 * appended; otherwise the file is created if needed, parsed again and stored whole. The document
 * and the index file's state must agree, so failures invalidate that state and force a new read.
 * File path, stamp and data list are set beforehand.
 */
#include "vyrAbstractProcessDataFlowWriter.h"

#include "vyrAbstractData.h"
#include "vyrAbstractProcessDataWriter.h"
#include "vyrDataFlowIndexFile.h"
#include "vyrConsoleWait.h"
#include "vyrNestingDepth.h"

#include <QDebug>
#include <QDomDocumentType>
#include <QDomImplementation>
#include <QTextStream>

#include <cstdio>

namespace {
// Shared by nodeText() and documentText(): an appended frame must be indented just as a save of
// the whole document would indent it.
const int kIndent = 1;

// The text of one node as it stands inside the document, one blank of
// indentation per level.
QByteArray nodeText(const QDomNode& node)
{
    QString text;
    QTextStream stream(&text, QIODevice::WriteOnly);
    node.save(stream, kIndent);
    stream.flush();
    return text.toUtf8();
}

QByteArray documentText(const QDomDocument& document)
{
    return document.toString(kIndent).toUtf8();
}

// The closing tag that ends the document's text when a new last child of the
// root can go right before it; empty otherwise.
QByteArray rootClosing(const QDomDocument& document)
{
    const QDomElement root = document.documentElement();
    // A node after the root would mean that its closing tag is not last, a root without children
    // is written as a single self-closing tag, and after a text child the closing tag does not
    // start its own line. In these cases there is no fixed place to insert before.
    if (root.isNull() || !root.nextSibling().isNull() || !root.hasChildNodes() || root.lastChild().isText())
        return QByteArray();
    return "</" + root.tagName().toUtf8() + ">\n";
}

QString unsignedText(unsigned int value)
{
    return QString::number(value);
}
} // namespace

vyrAbstractProcessDataFlowWriterPrivate::vyrAbstractProcessDataFlowWriterPrivate()
    : dataWriter(new vyrAbstractProcessDataWriter), indexFile(new vyrDataFlowIndexFile)
{
}

vyrAbstractProcessDataFlowWriterPrivate::vyrAbstractProcessDataFlowWriterPrivate(
    const vyrAbstractProcessDataFlowWriterPrivate& other)
    : vyrAbstractProcessPrivate(other),
      dataFlow(other.dataFlow),
      dataWriter(new vyrAbstractProcessDataWriter),
      document(other.document),
      indexFile(new vyrDataFlowIndexFile)
{
    file.setFileName(other.file.fileName());
}

// Defined here because the unique_ptr member needs the full type of vyrDataFlowIndexFile to delete
// it; dataWriter is a raw pointer and is freed by hand.
vyrAbstractProcessDataFlowWriterPrivate::~vyrAbstractProcessDataFlowWriterPrivate()
{
    delete dataWriter;
}

vyrAbstractProcessDataFlowWriter::vyrAbstractProcessDataFlowWriter()
    : vyrAbstractProcess(new vyrAbstractProcessDataFlowWriterPrivate, nullptr)
{
    std::fputs("forcing param\n", stdout);
    vyrConsoleWait::waitForEnter();
    // The header's initialisers hold the same values and are what the protected constructor leaves
    // in place, so change both together.
    recordRGB = true;
    bufferSize = 1;
    cameraType = 1;
    motionDetection = false;
}

vyrAbstractProcessDataFlowWriter::vyrAbstractProcessDataFlowWriter(const vyrAbstractProcessDataFlowWriter& other)
    : vyrAbstractProcess(new vyrAbstractProcessDataFlowWriterPrivate(*other.d_func()), other.parent()),
      recordRGB(other.recordRGB),
      bufferSize(other.bufferSize),
      cameraType(other.cameraType),
      motionDetection(other.motionDetection)
{
}

vyrAbstractProcessDataFlowWriter::~vyrAbstractProcessDataFlowWriter() = default;

void vyrAbstractProcessDataFlowWriter::setDataFlow(const QList<QSharedPointer<vyrAbstractData> >& dataFlow)
{
    d_func()->dataFlow = dataFlow;
    qDebug() << "dataflow setted";
}

void vyrAbstractProcessDataFlowWriter::setDataFlow(const QSharedPointer<vyrAbstractData>& data)
{
    // Objects stay listed after a write: append A, write, append B, write puts A and B in the
    // second frame, and A's record is written twice. A null pointer is accepted here but makes
    // writeDataFlow() return false.
    d_func()->dataFlow.append(data);
}

void vyrAbstractProcessDataFlowWriter::setFilePath(const QFile& file)
{
    d_func()->file.setFileName(file.fileName());
}

QFile& vyrAbstractProcessDataFlowWriter::getFilePath()
{
    return d_func()->file;
}

QDomElement vyrAbstractProcessDataFlowWriter::setTimeStampElement()
{
    vyrAbstractProcessDataFlowWriterPrivate* d = d_func();
    const CSynchronizer& stamp = getSynchronizer();
    // The element is created in the current document, so call this after xmlGen() or a new parse
    // has replaced it, as writeDataFlow() does.
    QDomElement element = d->document.createElement(QStringLiteral("Synchronization"));
    element.setAttribute(QStringLiteral("frameID"), unsignedText(stamp.getFrameNumber()));
    element.setAttribute(QStringLiteral("timeYear"), unsignedText(unsigned(stamp.getYear())));
    element.setAttribute(QStringLiteral("timeMonth"), unsignedText(unsigned(stamp.getMonth())));
    element.setAttribute(QStringLiteral("timeDay"), unsignedText(unsigned(stamp.getDay())));
    element.setAttribute(QStringLiteral("timeHour"), unsignedText(unsigned(stamp.getHour())));
    element.setAttribute(QStringLiteral("timeMin"), unsignedText(unsigned(stamp.getMinute())));
    element.setAttribute(QStringLiteral("timeSec"), unsignedText(unsigned(stamp.getSecond())));
    element.setAttribute(QStringLiteral("timeMs"), unsignedText(unsigned(stamp.getMillisecond())));
    return element;
}

void vyrAbstractProcessDataFlowWriter::xmlGen()
{
    vyrAbstractProcessDataFlowWriterPrivate* d = d_func();
    qDebug() << "\n creation of a new xml file...";
    // A document type without a name is not written out.
    const QDomDocumentType type =
        QDomImplementation().createDocumentType(QString(), QStringLiteral("-XML's Test //EN"), QString());
    d->document = QDomDocument(type);
    d->document.appendChild(d->document.createElement(QStringLiteral("DataFlow")));

    // The closing tag is passed as empty because the childless root has none to insert before.
    if (d->indexFile->storeAll(d->file.fileName(), documentText(d->document), QByteArray()))
        qDebug() << "\n file created";
}

bool vyrAbstractProcessDataFlowWriter::writeDataFlow()
{
    vyrAbstractProcessDataFlowWriterPrivate* d = d_func();
    const QString path = d->file.fileName();

    // The in-memory document stands for the file as long as nobody else has
    // changed the file since this object wrote it; otherwise it is read anew.
    const bool append = d->indexFile->canAppend(path);
    if (!append) {
        d->indexFile->invalidate();
        // xmlGen() returns no result; if it could not create the file, the open below fails and
        // the call ends with false.
        if (!d->file.exists())
            xmlGen();
        QString errorText;
        int errorLine = 0;
        int errorColumn = 0;
        bool parsed = false;
        if (d->file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = d->file.readAll();
            d->file.close();
            if (vyrNestingDepth::xml(bytes) > vyrNestingDepth::maxDepth) {
                qDebug().noquote() << QString::fromStdString(vyrNestingDepth::tooDeepMessage(path.toStdString()));
                return false;
            }
            parsed = d->document.setContent(bytes, &errorText, &errorLine, &errorColumn);
        }
        if (!parsed) {
            qDebug() << "\n xml file content problem...";
            qDebug() << errorText << "  " << errorLine << "  " << errorColumn << "  ";
            d->indexFile->invalidate();
            return false;
        }
    }

    // The root element: a declaration, comment or processing instruction
    // before it cannot hold frames.
    QDomElement root = d->document.documentElement();
    QDomElement frame = d->document.createElement(QStringLiteral("Frame"));
    frame.setAttribute(QStringLiteral("frameNumber"), unsignedText(getSynchronizer().getFrameNumber()));
    root.appendChild(frame);

    // Parameters first, stamp second, data after them: the reader finds these by position, not by
    // name.
    QDomElement parameters = d->document.createElement(QStringLiteral("Parameters"));
    parameters.setAttribute(QStringLiteral("file"), QStringLiteral("/myfile/param.txt"));
    frame.appendChild(parameters);
    frame.appendChild(setTimeStampElement());

    bool recordsWritten = true;
    for (const QSharedPointer<vyrAbstractData>& data : qAsConst(d->dataFlow)) {
        d->dataWriter->setData(data);
        const QDomElement element = d->dataWriter->writeData(d->document);
        if (element.isNull()) {
            recordsWritten = false;
            continue;
        }
        // Keeps an earlier failure: results true, false, true leave recordsWritten at true, false,
        // false.
        recordsWritten = d->dataWriter->lastRecordWritten() && recordsWritten;
        // writeData() has attached the element to the document itself. A node has one parent, so
        // this moves it into the frame and leaves the root without a stray sibling.
        frame.appendChild(element);
    }

    // Only the new frame's text is produced when the rest of the file is
    // known to be unchanged; the bytes on disk are those of the whole
    // document's text either way.
    bool saved;
    // With a null root the frame was attached to nothing, which the parent check catches. After a
    // text sibling the frame would be laid out differently in the whole document, so its own text
    // would not match.
    if (append && frame.parentNode() == root && !rootClosing(d->document).isEmpty()
        && !frame.previousSibling().isText())
        saved = d->indexFile->append(path, nodeText(frame));
    else
        saved = d->indexFile->storeAll(path, documentText(d->document), rootClosing(d->document));

    if (!saved) {
        // The document now holds a frame that the file may lack, so the next call has to read the
        // file again.
        d->indexFile->invalidate();
        return false;
    }
    qDebug() << "\n frame saved";
    // False here still leaves the frame in the index, so calling again adds a second frame with
    // the same number.
    return recordsWritten;
}
