#include "monitoring/MobileXmlLog.h"

void MobileXmlLog::write(const std::list<QSharedPointer<const vyrDataActor>>& actors, const CSynchronizer& stamp)
{
    if (!m_writer || m_closed)
        return;
    m_writer->writeFrameDataIntoXML(actors, stamp);
    m_opened = true;
}

void MobileXmlLog::close()
{
    if (!m_writer || !m_opened || m_closed)
        return;
    m_writer->closeXMLFile();
    m_closed = true;
}
