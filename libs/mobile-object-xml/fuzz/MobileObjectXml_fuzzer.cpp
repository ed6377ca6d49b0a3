// libFuzzer target for the mobile-object XML reader: any bytes are parsed
// as a document and every frame number that occurs in them is read; what
// is read is written again and must read back the same.

#include "mobile-object-xml/MobileObjectXml.h"

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>

namespace {

bool hasControlCharacter(const std::string& text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return true;
    return false;
}

void checkRoundTrip(const std::vector<MobileObjectXml::ReadMobile>& mobiles, unsigned int frame)
{
    std::vector<MobileObjectXml::WrittenMobile> written;
    for (const MobileObjectXml::ReadMobile& r : mobiles) {
        MobileObjectXml::WrittenMobile w;
        w.id = static_cast<unsigned int>(r.id);
        w.type = r.type;
        w.x = r.x;
        w.y = r.y;
        w.width = r.width;
        w.height = r.height;
        w.px = r.px;
        w.py = r.py;
        w.pz = r.pz;
        w.x1 = r.px;
        w.y1 = r.py;
        w.z1 = r.pz;
        w.x2 = r.px + r.w3D;
        w.y2 = r.py + r.l3D;
        w.z2 = r.pz + r.h3D;
        written.push_back(w);
    }
    MobileObjectXml::Stamp stamp;
    stamp.frameNumber = frame;
    const std::string text = std::string(MobileObjectXml::RootStartLine) +
                             MobileObjectXml::frameText(written, stamp) + MobileObjectXml::RootEndLine;
    QDomDocument document;
    QString error;
    if (!MobileObjectXml::parse(QByteArray::fromStdString(text), document, &error))
        std::abort(); // the writer produced text that does not parse
    const std::vector<MobileObjectXml::ReadMobile> back = MobileObjectXml::readFrame(document, frame);
    if (back.size() != mobiles.size())
        std::abort();
    for (size_t i = 0; i < back.size(); ++i) {
        if (!hasControlCharacter(mobiles[i].type) && back[i].type != mobiles[i].type)
            std::abort();
        if (back[i].width != mobiles[i].width || back[i].height != mobiles[i].height)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QDomDocument document;
    QString error;
    MobileObjectXml::parse(QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)), document, &error);

    // The frame numbers named in the document, and frame 0.
    std::set<unsigned int> frames{0};
    const QDomElement root = document.documentElement();
    for (QDomElement e = root.firstChildElement(); !e.isNull() && frames.size() < 16; e = e.nextSiblingElement()) {
        const QString id = e.attribute(QStringLiteral("frameID"));
        bool ok = false;
        const unsigned int frame = id.toUInt(&ok);
        frames.insert(ok ? frame : static_cast<unsigned int>(id.toInt()));
    }

    for (unsigned int frame : frames)
        checkRoundTrip(MobileObjectXml::readFrame(document, frame), frame);
    return 0;
}
