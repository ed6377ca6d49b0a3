/*
 * Writes the ground-truth persons as one XML document: a Drasmund root element holding a block of
 * text per frame, which MobileObjectXml::frameText builds. The three methods share m_file and must
 * run in the order open, writeFrame for the frames, close: open puts down the start tag and close
 * the end tag, so a file left without close is not well-formed XML. Persons without a visible
 * pixel are left out of a frame.
 */
#include "MobileXmlWriter.h"

#include "MobileObjectXml.h"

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
    // Without an open file the frame is dropped silently.
    if (!m_file.isOpen())
        return;
    // Pointers into persons, used within this call only. A frame with nobody visible is still
    // written, from an empty list of mobiles.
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
        // Corners as the people detection gives them: near-left-top with the
        // far depth, right-bottom with the near depth.
        m.x1 = float(p->boxCameraMin.x);
        m.y1 = float(p->boxCameraMin.y);
        m.z1 = float(p->boxCameraMax.z);
        m.x2 = float(p->boxCameraMax.x);
        m.y2 = float(p->boxCameraMax.y);
        m.z2 = float(p->boxCameraMin.z);
        mobiles.push_back(m);
    }
    const std::string text = MobileObjectXml::frameText(mobiles, st);
    m_file.write(text.data(), qint64(text.size()));
}

bool MobileXmlWriter::close()
{
    // A second close fails here, since the first one left the file closed.
    if (!m_file.isOpen())
        return false;
    m_file.write("</Drasmund>\n");
    const bool ok = m_file.error() == QFileDevice::NoError;
    m_file.close();
    return ok;
}
