#include "MobileXmlWriter.h"

#include "mobile-object-xml/MobileObjectXml.h"

bool MobileXmlWriter::open(const QString& path)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    m_file.write("<Drasmund>\n");
    return true;
}

void MobileXmlWriter::writeFrame(int frame, const QDateTime& stamp, const std::vector<PersonTruth>& persons)
{
    if (!m_file.isOpen())
        return;
    std::vector<const PersonTruth*> visible;
    for (const PersonTruth& p : persons)
        if (p.visiblePixels > 0)
            visible.push_back(&p);
    // The system's own writer of the frame text.
    MobileObjectXml::Stamp st;
    st.year = unsigned(stamp.date().year());
    st.month = unsigned(stamp.date().month());
    st.day = unsigned(stamp.date().day());
    st.hour = unsigned(stamp.time().hour());
    st.minute = unsigned(stamp.time().minute());
    st.second = unsigned(stamp.time().second());
    st.millisecond = unsigned(stamp.time().msec());
    st.frameNumber = unsigned(frame);
    std::vector<MobileObjectXml::WrittenMobile> mobiles;
    for (const PersonTruth* p : visible) {
        MobileObjectXml::WrittenMobile m;
        m.id = unsigned(p->id);
        m.type = "PERSON";
        m.x = p->boxX;
        m.y = p->boxY;
        m.width = p->boxW;
        m.height = p->boxH;
        m.px = float(p->positionCamera.x);
        m.py = float(p->positionCamera.y);
        m.pz = float(p->positionCamera.z);
        // The 3-D box carries the person's size as the detection measures it:
        // first corner at the position, the opposite one offset by width
        // (x), depth (y) and height (z), so that the box's extents are the
        // actor's width, depth and height, and reading the file back rebuilds
        // this very box.
        m.x1 = m.px;
        m.y1 = m.py;
        m.z1 = m.pz;
        m.x2 = float(p->positionCamera.x + p->width3D);
        m.y2 = float(p->positionCamera.y + p->depth3D);
        m.z2 = float(p->positionCamera.z + p->height3D);
        mobiles.push_back(m);
    }
    const std::string text = MobileObjectXml::frameText(mobiles, st);
    m_file.write(text.data(), qint64(text.size()));
}

bool MobileXmlWriter::close()
{
    if (!m_file.isOpen())
        return false;
    m_file.write("</Drasmund>\n");
    const bool ok = m_file.error() == QFileDevice::NoError;
    m_file.close();
    return ok;
}
