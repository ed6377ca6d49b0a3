#pragma once

#include "vyrAbstractProcessDataFlowWriter.h"

// A data-flow writer that records through the family's own writing: per
// frame one "Frame" element in the index XML file and each object's record
// appended to "dataflow.dat".
class XMLOneGeneratorProcessDataFlowWriter : public vyrAbstractProcessDataFlowWriter
{
    Q_OBJECT
public:
    XMLOneGeneratorProcessDataFlowWriter() = default;

    static bool registered();

    QString identifier() const override;
};
