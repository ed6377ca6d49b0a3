#include "ActorMatch.h"

#include "mobile-object-xml/MobileObjectXml.h"

#include <QDomDocument>
#include <QFile>

#include <cmath>
#include <limits>
#include <vector>

namespace {

struct Frame
{
    qint64 stamp = 0; // the stamp's fields as one number (milliseconds of the day, and the day)
    std::vector<MobileObjectXml::ReadMobile> mobiles;
};

// The frames of a mobile-object file in document order; empty when it
// cannot be read.
std::vector<Frame> framesOf(const QString& path)
{
    std::vector<Frame> frames;
    QFile file(path);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly))
        return frames;
    MobileObjectXml::parse(file.readAll(), document); // a file cut short keeps its whole frames
    const MobileObjectXml::FrameIndex index(document);
    for (QDomElement e = document.documentElement().firstChildElement(QStringLiteral("MobFrame")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("MobFrame"))) {
        const auto field = [&e](const char* name) { return qint64(e.attribute(QLatin1String(name)).toLongLong()); };
        Frame frame;
        frame.stamp = ((((field("timeYear") * 13 + field("timeMonth")) * 32 + field("timeDay")) * 24 +
                        field("timeHour")) * 60 + field("timeMin")) * 60000 +
                      field("timeSec") * 1000 + field("timeMs");
        frame.mobiles = index.read(e.attribute(QStringLiteral("frameID")).toUInt());
        frames.push_back(std::move(frame));
    }
    return frames;
}

} // namespace

std::map<int, int> ActorMatch::match(const QString& tracked, const QString& truth, double reach)
{
    std::map<qint64, const Frame*> truthAt;
    const std::vector<Frame> run = framesOf(tracked), scene = framesOf(truth);
    for (const Frame& f : scene)
        truthAt[f.stamp] = &f;
    // Per actor, its frames and, per person, those in which it is nearest
    // to that person.
    std::map<int, int> frames;
    std::map<int, std::map<int, int>> nearest;
    for (const Frame& f : run) {
        const auto other = truthAt.find(f.stamp);
        for (const MobileObjectXml::ReadMobile& actor : f.mobiles) {
            ++frames[actor.id];
            if (other == truthAt.end())
                continue;
            double best = reach;
            int person = 0;
            for (const MobileObjectXml::ReadMobile& p : other->second->mobiles) {
                const double d = std::hypot(std::hypot(actor.px - p.px, actor.py - p.py), actor.pz - p.pz);
                if (d <= best) {
                    best = d;
                    person = p.id;
                }
            }
            if (person)
                ++nearest[actor.id][person];
        }
    }
    std::map<int, int> follows;
    for (const auto& actor : nearest)
        for (const auto& person : actor.second)
            if (2 * person.second > frames[actor.first])
                follows[actor.first] = person.first;
    return follows;
}
