/*
 * Registers a process type with the process factory, which receives the type name, a creator
 * function and the name of the family it belongs to.
 */
#include "XMLOneGeneratorProcessDataFlowWriter.h"

#include "mroAbstractProcessFactory.h"

namespace {
mroAbstractProcess* createXMLOneGeneratorProcessDataFlowWriter()
{
    return new XMLOneGeneratorProcessDataFlowWriter;
}
} // namespace

bool XMLOneGeneratorProcessDataFlowWriter::registered()
{
    return mroAbstractProcessFactory::instance()->registerProcessType(
        QStringLiteral("XMLOneGeneratorProcessDataFlowWriter"), createXMLOneGeneratorProcessDataFlowWriter,
        QStringLiteral("vyrAbstractProcessDataFlowWriter"));
}

QString XMLOneGeneratorProcessDataFlowWriter::identifier() const
{
    // Repeats the name given to the factory; change both together.
    return QStringLiteral("XMLOneGeneratorProcessDataFlowWriter");
}
