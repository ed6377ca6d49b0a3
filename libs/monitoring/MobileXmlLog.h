#pragma once

#include "vyrAbstractProcessXMLReaderWriter.h"

#include <QSharedPointer>

#include <list>

class CSynchronizer;
class vyrDataActor;

// The mobile-object XML file of a run, written through the XML process. The
// file is truncated and opened by the run's first frame; the closing root
// element is written only by a run that wrote frames, so an earlier run's
// file is never changed by a run that wrote none. Frames and an end that
// the file did not take are recorded in lostOutputs().
class MobileXmlLog
{
public:
    explicit MobileXmlLog(vyrAbstractProcessXMLReaderWriter* writer) : m_writer(writer) {}

    void write(const std::list<QSharedPointer<const vyrDataActor>>& actors, const CSynchronizer& stamp);
    // Closes the file once; nothing when this run wrote no frame. The
    // writer's output error is read after each frame and after the end.
    void close();

    bool opened() const { return m_opened; }

private:
    vyrAbstractProcessXMLReaderWriter* m_writer;
    bool m_opened = false;
    bool m_closed = false;
};
