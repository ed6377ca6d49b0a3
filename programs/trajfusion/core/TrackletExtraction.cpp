/*
 * Walks one camera's frames from last to first and appends a tracklet the first time an actor
 * identifier turns up. The set `seen` is shared by the calls made for one camera, so an identifier
 * met in many frames is built once. Each tracklet is filled from the whole history, not only from
 * the frame that revealed it.
 */
#include "TrackletExtraction.h"

#include "vyrDataActor.h"

#include <QDebug>

#include <set>

void getTrackletsPerFrame(std::map<unsigned int, SpTPOList>& history,
                          std::vector<Tracklet>& tracklets, int cameraIndex,
                          QVector<double>& calibrationVector, multiSync (&syncByOwnFrame)[2],
                          cv::Mat& homography, bool verbose)
{
    // The output may already hold tracklets of another call: with 3 before and 5 after, the report
    // counts 2 and numbers them 0 and 1.
    const size_t first = tracklets.size();
    std::set<unsigned int> seen;
    for (auto frame = history.rbegin(); frame != history.rend(); ++frame)
        if (!frame->second.empty())
            getTrackletList(history, frame->second, tracklets, seen, cameraIndex, calibrationVector,
                            syncByOwnFrame, homography);
    if (!verbose)
        return;
    QDebug visited = qDebug().noquote();
    visited << "Visited: ";
    for (unsigned int identifier : seen)
        visited << identifier;
    qDebug().noquote() << "There are " << tracklets.size() - first << "  Tracklets in Camera " << cameraIndex;
    for (size_t i = first; i < tracklets.size(); ++i) {
        qDebug().noquote() << "  Tracklet number: " << i - first;
        for (size_t k = 0; k < tracklets[i].frames.size(); ++k)
            qDebug().noquote() << "    " << tracklets[i].frames[k] << " (" << tracklets[i].points[k].first << ","
                     << tracklets[i].points[k].second << ")";
    }
}

void getTrackletList(std::map<unsigned int, SpTPOList>& history, SpTPOList& actors,
                     std::vector<Tracklet>& tracklets, std::set<unsigned int>& seen, int cameraIndex,
                     QVector<double>& calibrationVector, multiSync (&syncByOwnFrame)[2],
                     cv::Mat& homography)
{
    for (const QSharedPointer<vyrDataActor>& actor : actors) {
        // The null test comes first, since the identifier is read through the pointer; insert()
        // then reports false for an identifier already handled.
        if (!actor || !seen.insert(actor->getIdent()).second)
            continue;
        Tracklet tracklet;
        tracklet.camera = cameraIndex + 1;
        tracklet.id = static_cast<int>(actor->getIdent());
        tracklet.getTPOList(history, calibrationVector, syncByOwnFrame, tracklet.id, cameraIndex,
                            homography);
        tracklets.push_back(std::move(tracklet));
    }
}
