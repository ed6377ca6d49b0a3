#include "ActivityAgreement.h"

#include "BodyModel.h"
#include "SceneDescription.h"
#include "WalkingTruth.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

namespace {

const char* postureEvent(BodyModel::Posture posture)
{
    switch (posture) {
    case BodyModel::Sitting:
        return "Sitting";
    case BodyModel::Lying:
        return "Lying";
    case BodyModel::Standing:
        break;
    }
    return "Standing";
}

} // namespace

void ActivityAgreement::extend(std::vector<Period>& periods, const std::string& name, double t, double frameSeconds)
{
    // A period goes on while the same name comes back frame after frame.
    if (!periods.empty() && periods.back().name == name && t - periods.back().end < 1.5 * frameSeconds)
        periods.back().end = t;
    else
        periods.push_back({name, t, t});
}

std::set<int> ActivityAgreement::framesWhere(const QString& truthTable, int person, const QStringList& columns,
                                             const std::function<bool(const std::map<QString, double>&)>& keep)
{
    std::set<int> frames;
    QFile file(truthTable);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return frames;
    const QStringList header = QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char(','));
    const int frame = header.indexOf(QStringLiteral("frame"));
    const int id = header.indexOf(QStringLiteral("id"));
    std::vector<int> at;
    for (const QString& column : columns)
        at.push_back(header.indexOf(column));
    if (frame < 0 || id < 0 || std::count(at.begin(), at.end(), -1))
        return frames;
    const int last = std::max({frame, id, at.empty() ? 0 : *std::max_element(at.begin(), at.end())});
    std::map<QString, double> cells;
    while (!file.atEnd()) {
        const QStringList row = QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char(','));
        if (row.size() <= last || row[id].toInt() != person)
            continue;
        for (int k = 0; k < columns.size(); ++k)
            cells[columns[k]] = row[at[std::size_t(k)]].toDouble();
        if (keep(cells))
            frames.insert(row[frame].toInt());
    }
    return frames;
}

std::set<int> ActivityAgreement::seenFrames(const QString& truthTable, int person)
{
    return framesWhere(truthTable, person, {QStringLiteral("visible_pixels")},
                       [](const std::map<QString, double>& c) { return c.at(QStringLiteral("visible_pixels")) > 0; });
}

std::set<int> ActivityAgreement::wholeFrames(const QString& truthTable, int person, int width)
{
    const QString pixels = QStringLiteral("visible_pixels"), x = QStringLiteral("box_x"), y = QStringLiteral("box_y"),
                  w = QStringLiteral("box_w");
    return framesWhere(truthTable, person, {pixels, x, y, w}, [&](const std::map<QString, double>& c) {
        return c.at(pixels) > 0 && c.at(x) > 0 && c.at(y) > 0 && c.at(x) + c.at(w) < width;
    });
}

ActivityAgreement::ActivityAgreement(const SceneDescription& scene,
                                     const std::list<QSharedPointer<vyrDataEvent>>& events,
                                     const std::map<unsigned, std::string>& zones, const std::set<int>* seen)
{
    const auto seconds = [&scene](const CSynchronizer& stamp) {
        return scene.start.msecsTo(stamp.getDateTime()) / 1000.0;
    };
    struct Covering
    {
        std::string name;
        double begin, end;
    };
    std::vector<Covering> postures, visits;
    for (const QSharedPointer<vyrDataEvent>& e : events) {
        const std::string name = e->getKIVName();
        const double begin = seconds(e->getKIVBegin()), end = seconds(e->getKIVEnd());
        if (name == "Standing" || name == "Sitting" || name == "Lying") {
            postures.push_back({name, begin, end});
            m_postureEvents.push_back({name, begin, end});
        } else if (name == "InZone") {
            const auto zone = zones.find(e->getKIVId());
            const std::string where = zone == zones.end() ? std::string() : zone->second;
            visits.push_back({where, begin, end});
            m_zoneEvents.push_back({where, begin, end});
        }
    }
    const auto byBegin = [](const Period& a, const Period& b) { return a.begin < b.begin; };
    std::sort(m_postureEvents.begin(), m_postureEvents.end(), byBegin);
    std::sort(m_zoneEvents.begin(), m_zoneEvents.end(), byBegin);
    if (scene.people.empty())
        return;

    const BodyModel body(scene, scene.people.front(), 0);
    const double frameSeconds = 1.0 / scene.fps;
    for (int n = 0; n < scene.frameCount(); ++n) {
        const BodyModel::Pose pose = body.poseAt(n / scene.fps);
        if (!pose.present || (seen && !seen->count(n)))
            continue;
        const double t = scene.start.msecsTo(scene.frameTime(n)) / 1000.0;
        ++frames;
        const std::string posture = postureEvent(pose.posture);
        std::string zone;
        for (const SceneDescription::Zone& z : scene.zones)
            if (WalkingTruth::inZone(z, pose.pelvis.x, pose.pelvis.y)) {
                zone = z.name.toStdString();
                break;
            }
        extend(m_postures, posture, t, frameSeconds);
        if (!zone.empty())
            extend(m_visits, zone, t, frameSeconds);

        std::set<std::string> recognised, places;
        for (const Covering& c : postures)
            if (c.begin <= t && t <= c.end)
                recognised.insert(c.name);
        for (const Covering& c : visits)
            if (c.begin <= t && t <= c.end)
                places.insert(c.name);
        postureAgreed += recognised == std::set<std::string>{posture};
        zoneAgreed += zone.empty() ? places.empty() : places == std::set<std::string>{zone};
        sittingWhileWalking += std::string(pose.action) == "walk" && recognised.count("Sitting");
    }
}

std::string ActivityAgreement::list(const std::vector<Period>& truth, const std::vector<Period>& events,
                                    const char* kind)
{
    std::ostringstream out;
    char line[160];
    for (const Period& p : truth) {
        std::snprintf(line, sizeof line, "    truth %-10s %6.2f to %6.2f   %s:", p.name.c_str(), p.begin, p.end, kind);
        out << line;
        bool any = false;
        for (const Period& e : events) {
            if (e.end < p.begin || e.begin > p.end)
                continue;
            std::snprintf(line, sizeof line, " %s %.2f to %.2f;", e.name.c_str(), e.begin, e.end);
            out << line;
            any = true;
        }
        out << (any ? "\n" : " none\n");
    }
    return out.str();
}

std::string ActivityAgreement::describe() const
{
    std::ostringstream out;
    char line[200];
    out << "  postures (seconds from the scene's start):\n" << list(m_postures, m_postureEvents, "events");
    std::snprintf(line, sizeof line,
                  "    agreement: %.1f %% of the %d frames with the person in view; \"Sitting\" while walking: "
                  "%d frames\n",
                  posturePercent(), frames, sittingWhileWalking);
    out << line;
    out << "  zone visits:\n" << list(m_visits, m_zoneEvents, "InZone");
    std::snprintf(line, sizeof line, "    agreement: %.1f %% of the %d frames\n", zonePercent(), frames);
    out << line;
    return out.str();
}
