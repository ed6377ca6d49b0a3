#include "FusionHistory.h"
#include "HistorySpill.h"
#include "vyrDataActor.h"
#include "vyrDataLinkedPhysicalObject.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

CSynchronizer stampOf(int frame)
{
    CSynchronizer s;
    s.setDateTime(QDateTime(QDate(2014, 3, 12), QTime(10, 0)).addMSecs(33 * qint64(frame)));
    s.setFrameNumber(static_cast<unsigned int>(frame));
    return s;
}

// An actor as the master files it: what the matching reads of it.
QSharedPointer<vyrDataActor> filed(unsigned int ident, int frame, float shift)
{
    QSharedPointer<vyrDataActor> a(new vyrDataActor());
    a->setIdent(ident);
    a->setType("PERSON");
    a->setCameraId(ident % 2);
    a->setCurrentPosition(cv::Point3f(100.25f + shift, -200.5f, 3000.125f + float(frame)));
    a->setBoundingBox2D(cv::Rect(frame, 20, 30, 60));
    a->setReliability(0.1 * frame);
    a->setSync(stampOf(frame));
    if (ident != 2) {
        QSharedPointer<vyrDataLinkedPhysicalObject> node(new vyrDataLinkedPhysicalObject());
        node->id = 1000 + frame;
        a->addLinkedPhysicalObject(node);
    }
    return a;
}

std::string stampText(const CSynchronizer& s)
{
    return s.getDateTime().toString(Qt::ISODateWithMs).toStdString() + "#" + std::to_string(s.getFrameNumber());
}

// Everything the matching reads of a history, as text.
std::string described(const FusionHistory& h)
{
    std::ostringstream out;
    for (int c = 0; c < 2; ++c) {
        for (const auto& frame : h.actorsByFrame[c]) {
            out << c << " frame " << frame.first << ":";
            for (const auto& a : frame.second) {
                const cv::Point3f p = a->getCurrentPosition();
                const auto linked = a->getLinkedPhysicalObjectList();
                out << " [" << a->getIdent() << " " << a->getType() << " " << a->getCameraId() << " " << p.x << ","
                    << p.y << "," << p.z << " " << a->getBoundingBox2D() << " " << a->getReliability() << " "
                    << stampText(a->getSync()) << " " << (linked.empty() ? -1 : linked.front()->id) << "]";
            }
            out << "\n";
        }
        for (const auto& entry : h.syncByReferenceFrame[c])
            out << c << " reference " << entry.first << " " << stampText(entry.second) << "\n";
        for (const auto& entry : h.syncByOwnFrame[c])
            out << c << " own " << entry.first << " " << stampText(entry.second) << "\n";
    }
    return out.str();
}

// Twelve cycles as the master files them (camera 0 numbers its frames by
// twos, camera 1 is the reference), then camera 0's first frame filed again
// after it left the memory: the later filing holds.
void fileCycles(FusionHistory& h)
{
    for (int f = 0; f < 12; ++f)
        for (int c = 0; c < 2; ++c) {
            const int own = c == 0 ? 2 * f : f;
            SpTPOList actors = {filed(unsigned(c + 1), own, 0.0f), filed(unsigned(c + 3), own, 0.5f)};
            if (f == 5)
                actors.clear(); // nobody in view
            h.file(c, unsigned(own), actors, stampOf(own), unsigned(f), stampOf(f));
        }
    h.file(0, 0, {filed(9, 0, 7.0f)}, stampOf(40), 0, stampOf(41));
}

} // namespace

// A history kept for as long as the program runs: beyond the frames kept in
// memory it goes to disk, and read back it is the history kept whole.
TEST(FusionHistory, SpilledFramesComeBackAsIfKeptInMemory)
{
    FusionHistory inMemory;
    fileCycles(inMemory);

    FusionHistory spilled;
    spilled.spill = std::make_shared<HistorySpill>();
    ASSERT_TRUE(spilled.spill->ok());
    spilled.keptFrames = 3;
    fileCycles(spilled);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(spilled.actorsByFrame[c].size(), 3u);
        EXPECT_LE(spilled.syncByOwnFrame[c].size(), 3u);
        EXPECT_EQ(spilled.syncByReferenceFrame[c].size(), 3u);
    }
    EXPECT_EQ(spilled.framesFiled(1), 12u);

    bool complete = false;
    const FusionHistory whole = spilled.whole(&complete);
    EXPECT_TRUE(complete);
    EXPECT_FALSE(whole.spill);
    EXPECT_EQ(described(whole), described(inMemory));
    EXPECT_NE(described(whole).find("0 frame 0: [9 "), std::string::npos);
    // Reading back leaves the spill as it was.
    EXPECT_EQ(described(spilled.whole()), described(inMemory));
}
