#pragma once

#include "f2f/Parameters.h"
#include "f2f/type_feature_state_LPO.h"
#include "f2f/type_link_son.h"
#include "type_feature_compare.h"

#include <QSharedPointer>

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

#include <memory>
#include <utility>
#include <vector>

class CDominantColor;
class PassSharer;
class vyrDataLinkedPhysicalObject;

namespace vyr {
class RGBImageInterface;
}

namespace f2f {
class DataPool;
}

// One detection of a frame as the frame-to-frame stage sees it: the graph
// node it stands for and the features computed once from its frame's colour
// image, then compared with the objects of other frames.
//
// Feature numbers (positions in the weight vector and every comparison list):
//   0 3-D distance, 1 co-inertia, 2 3-D area, 3 colour histogram,
//   4 gradient histogram, 5 colour covariance, 6 dominant colour,
//   7 2-D distance, 8 2-D shape ratio, 9 2-D area, 10 2-D direction,
//   11 point tracks.
// A feature whose weight is 0 is neither computed nor compared, except the
// 2-D distance, which gates every link.
//
// The object's box is the box of the node's physical object; it must lie
// inside the image (the detection filter clips it).
class CMobileObject
{
public:
    using Image = std::shared_ptr<vyr::RGBImageInterface>;
    using Ptr = std::shared_ptr<CMobileObject>;
    using Frame = std::shared_ptr<std::vector<Ptr>>;

    // Colours::Later leaves the dominant colours to setDColors (then
    // setDColExt), which takes the colour work of a frame's objects at once.
    enum class Colours { Now, Later };

    CMobileObject(QSharedPointer<vyrDataLinkedPhysicalObject> lpo, Image image, const Parameters& params,
                  Colours colours = Colours::Now);
    CMobileObject(const CMobileObject&) = delete;
    CMobileObject& operator=(const CMobileObject&) = delete;

    // --- features ----------------------------------------------------------
    void setFeatures(const Image& image, Colours colours = Colours::Now);
    // Three histograms of nbHistBins bins (red, green, blue), each summing to
    // 1. A null or non-colour image, no bins, or a box with a negative corner
    // is reported on standard output and leaves the histogram empty.
    std::vector<double> setHistogram(const Image& image);
    // Sum of the bin-wise minima over 3, at most 1; 0 when either is empty.
    float similarityOfHistogram(const std::vector<double>& other) const;
    void setArea2D();
    void setShapeRatio2D();
    void setMaxLevel(const Image& image);
    void setArrBdb2D();
    void setVtHasMvPixel();
    void setDColor(const Image& image);
    // setDColor of each object on the same image, the work (each box's
    // conversion to L*u*v* by rows, then every pyramid cell of every object)
    // shared between the caller's thread and the sharer's when one is given.
    // Each row and cell is computed alone and stored in its place, so the
    // features do not depend on the sharing.
    static void setDColors(const std::vector<CMobileObject*>& objects, const Image& image, PassSharer* sharer);
    bool hasMvPixels() const { return false; }

    void setColHistExt();
    void setDColExt();
    void setShapeRatio2DExt();
    void setArea2DExt();
    void setPosi2DExt();
    void setFtStateExt();
    type_feature_state_LPO getFeatureExt() const { return ftStateExt; }

    // Whether the long-term stage continued this object's track in the given
    // frame of the tracker's history window.
    bool hasSon(const f2f::DataPool& continued, int frameIndex) const;
    // Left and top inclusive, right and bottom exclusive.
    bool isInsideObject(const cv::Point& p) const;
    static double computeDistance2D(const cv::Point& a, const cv::Point& b);

    const cv::Rect& box() const;
    int id() const;
    // Whether the feature's weight is not 0 (see the feature numbers above).
    bool usesFeature(int feature) const { return weight(feature) != 0.0; }

    // --- links (this object is the father) ---------------------------------
    // Each son in order, with a frame gap of 1.
    void computeF2FLinks(const Frame& sons, const Image& fatherImage, const Image& sonImage);
    // Compares every feature, and when the probability reaches f2fThrld and
    // the 2-D distance score is positive, records the link in vtLinkSons and
    // joins the two nodes by a new graph link. Returns whether it linked.
    bool computeF2FLinksToASon(const Ptr& son, const Image& fatherImage, const Image& sonImage, int frameGap);
    // One feature's comparison; false (and `result` untouched) for a feature
    // number outside 0 ... 11.
    bool computeLPOLink(int feature, const Ptr& son, const Image& fatherImage, const Image& sonImage, int frameGap,
                        type_feature_compare& result);
    // Weighted mean of score x reliability; stored in the record. 0 for a
    // record without comparisons.
    float computeProbability(type_link_son& record) const;

    type_feature_compare computeF2FDistanceLink(const Ptr& son) const;
    type_feature_compare computeF2FCOIALink(const Ptr& son, const Image& fatherImage, const Image& sonImage) const;
    type_feature_compare computeF2FAreaLink(const Ptr& son) const;
    type_feature_compare computeF2FColorLink(const Ptr& son, const Image& fatherImage, const Image& sonImage);
    type_feature_compare computeF2FHOGPoints(const Ptr& son, const Image& fatherImage, const Image& sonImage,
                                             int frameGap) const;
    type_feature_compare computeF2FColorCovar(const Ptr& son, const Image& fatherImage, const Image& sonImage) const;
    type_feature_compare computeF2FDColor(const Ptr& son, const Image& fatherImage, const Image& sonImage);
    type_feature_compare computeF2F2DDistanceLink(const Ptr& son, int frameGap) const;
    type_feature_compare computeF2FShapeRatio2DLink(const Ptr& son);
    type_feature_compare computeF2FArea2DLink(const Ptr& son);
    static type_feature_compare setToZero() { return type_feature_compare{0.0f, 0.0f, 0.0f}; }
    type_feature_compare computeF2FKLTLink(const Ptr& son, int frameGap) const;

    // Pyramid dominant-colour distance to the son over the levels both hold.
    float computeDColorDist(const Ptr& son) const;
    void computeVtPyrDist(const Ptr& son, int level, unsigned mode, float& d0, std::vector<float>& level1,
                          std::vector<float>& level2) const;
    // Centres closer than the sum of the two diagonals.
    bool isIn2DRange(const Ptr& other) const;
    // Discriminative values of features 3, 6, 8 and 9 against the other
    // objects of `objects` in 2-D range (the mean of log10(1 / p) over them, p
    // the comparison's score x reliability, 3 for p = 0), then weight 7 from
    // the largest weight and this object's weights normalised. False, and
    // nothing changed, for fewer than two objects.
    bool setDiscWeights(const Frame& objects, const Image& image);
    // Co-inertia of two tables A and B (rows are observations) with column
    // weights a and b and row weights r: the largest singular value t1 of
    // diag(sqrt a) A' diag(r) B diag(b) B' diag(r) A diag(sqrt a), and t1 over
    // the square root of the traces of the squared weighted cross products
    // of each table. Both not a number when the sizes disagree.
    static std::pair<float, float> COIA_func(cv::Mat A, cv::Mat a, cv::Mat B, cv::Mat b, cv::Mat r);

    // --- members -------------------------------------------------------------
    float area2D = 0.0f;
    float shapeRatio2D = 0.0f;
    std::vector<double> histogram;
    std::shared_ptr<CDominantColor> dominantColor;
    std::vector<std::shared_ptr<double[]>> vtDColFeat;
    type_feature_state_LPO ftStateExt;
    int maxLevel = -1;
    std::vector<Image> vtPyrImgROI;
    std::vector<cv::Rect> arrBdb2D;
    std::vector<bool> vtHasMvPixel;
    Parameters params;
    std::vector<type_link_son> vtLinkSons;
    QSharedPointer<vyrDataLinkedPhysicalObject> lpo;
    std::vector<double> vtDiscWeights;

private:
    double weight(int feature) const;
};
