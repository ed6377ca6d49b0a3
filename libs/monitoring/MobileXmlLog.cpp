/*
 * Passes frames to an XML writer, records each outcome and ends the file once; frames after
 * close() are ignored.
 */
#include "monitoring/MobileXmlLog.h"

#include "monitoring/LostOutputs.h"

void MobileXmlLog::write(const std::list<QSharedPointer<const vyrDataActor>>& actors, const CSynchronizer& stamp)
{
    if (!m_writer || m_closed)
        return;
    m_writer->writeFrameDataIntoXML(actors, stamp);
    lostOutputs().note(LostOutputs::MobileXml, m_writer->outputError());
    // Set even when the write reported an error, so close() still ends the file.
    m_opened = true;
}

void MobileXmlLog::close()
{
    if (!m_writer || !m_opened || m_closed)
        return;
    m_writer->closeXMLFile();
    m_closed = true;
    // The closing's own error only: the frames' are counted already.
    if (!m_writer->outputError().empty())
        lostOutputs().lost(LostOutputs::MobileXml, m_writer->outputError());
}
