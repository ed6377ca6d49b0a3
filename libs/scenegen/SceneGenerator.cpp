/*
 * Turns a scene description into rendered frames and matching ground truth for its cameras. The
 * constructor builds one body per person, and one renderer with one calibration per camera under
 * the same index. run() prepares the output folders, then calls renderFrame() for each frame and
 * camera; that poses the bodies in collect(), renders their shapes and measures the result in
 * truthFor(). collect() leaves shapes, poses and joints in members that truthFor() reads, so it
 * has to run first. Truth is gathered in memory per camera and written after the last frame.
 */
#include "SceneGenerator.h"

#include "CompressedRecordingWriter.h"
#include "MobileXmlWriter.h"
#include "SceneWriter.h"

#include "vyrAbstractDataCalibrationWithDepth.h"

#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

SceneGenerator::SceneGenerator(const SceneDescription& scene) : m_scene(scene)
{
    // The member copy of the scene is passed, not the argument, so anything a body refers to in it
    // lives as long as the generator. Body i shows up as i + 1 in the owner images, where 0 stands
    // for the room.
    for (size_t i = 0; i < m_scene.people.size(); ++i)
        m_bodies.emplace_back(m_scene, m_scene.people[i], int(i));
    for (size_t c = 0; c < m_scene.cameras.size(); ++c) {
        m_renderers.push_back(std::make_unique<SceneRenderer>(m_scene, int(c)));
        // The intrinsic matrix as the scene-context file gives it.
        const SceneDescription::Camera& cam = m_scene.cameras[c];
        // Homogeneous 4 x 4 form: focal lengths on the diagonal, principal point in the third
        // column, identity elsewhere.
        cv::Mat k = cv::Mat::eye(4, 4, CV_64F);
        k.at<double>(0, 0) = cam.fx;
        k.at<double>(1, 1) = cam.fy;
        k.at<double>(0, 2) = cam.cx;
        k.at<double>(1, 2) = cam.cy;
        auto calibration = std::make_shared<vyrAbstractDataCalibrationWithDepth>();
        calibration->setIntrinsicMatrix(k);
        m_calibrations.push_back(calibration);
    }
}

SceneGenerator::~SceneGenerator() = default;

void SceneGenerator::collect(int frame)
{
    // With several cameras the same frame number arrives once per camera; only the first call
    // poses the bodies. m_frame starts at -1, so frame 0 is not mistaken for one already posed.
    if (frame == m_frame)
        return;
    m_frame = frame;
    const double t = frame / m_scene.fps;
    m_shapes.clear();
    m_poses.clear();
    m_joints.clear();
    // Absent people still get a pose and an empty joints entry, so index i means the same person
    // in m_bodies, m_poses and m_joints. Shapes come only from people present, one person after
    // another, and render() groups them for shadows by runs of equal owner.
    for (const BodyModel& body : m_bodies) {
        const BodyModel::Pose pose = body.poseAt(t);
        m_poses.push_back(pose);
        m_joints.push_back(pose.present ? body.joints(pose) : BodyModel::Joints());
        if (pose.present)
            body.primitives(m_joints.back(), m_shapes);
    }
}

cv::Mat SceneGenerator::identifiers(const cv::Mat& owners) const
{
    // A lookup table over the possible 8-bit owner values. Entries without a person stay 0, so the
    // room maps to 0. If the third body has identifier 17, ids[3] is 17 and pixels of value 3
    // become 17.
    std::vector<std::uint16_t> ids(256, 0);
    for (size_t i = 0; i < m_bodies.size() && i < 255; ++i)
        ids[i + 1] = std::uint16_t(m_bodies[i].person().id);
    cv::Mat out(owners.size(), CV_16UC1);
    for (int y = 0; y < owners.rows; ++y) {
        const std::uint8_t* in = owners.ptr<std::uint8_t>(y);
        std::uint16_t* row = out.ptr<std::uint16_t>(y);
        for (int x = 0; x < owners.cols; ++x)
            row[x] = ids[in[x]];
    }
    return out;
}

// Needs collect() to have run for this frame, and an image that this camera rendered from it.
// People who are absent get no entry, so a position in out is not a body index; use the id to
// match them.
void SceneGenerator::truthFor(int frame, int camera, const SceneRenderer::Frame& image,
                              std::vector<PersonTruth>& out)
{
    out.clear();
    SceneRenderer& r = *m_renderers[size_t(camera)];
    const vyrAbstractDataCalibrationWithDepth& calibration = *m_calibrations[size_t(camera)];
    // Image position of a room point as the system's calibration gives it.
    auto toImage = [&](const Vec3& room, const Vec3& cameraMm, double& u, double& v) {
        double pu, pv;
        // project() serves only as the test that the point lies in front of the camera. Its pixel
        // is dropped, because the position has to come from the calibration. On failure u and v
        // keep their old values.
        if (!r.project(room, pu, pv))
            return false;
        const cv::Point2d pixel = calibration.worldToImage(cv::Point3d(cameraMm.x, cameraMm.y, cameraMm.z));
        u = pixel.x;
        v = pixel.y;
        // Pixel centres run from 0 to width - 1, so 639.2 is outside an image 640 wide. This limit
        // also keeps the rounded lookup in the owner image below within bounds.
        return u >= 0 && v >= 0 && u <= r.width() - 1 && v <= r.height() - 1;
    };
    // Visible pixels of each person.
    const size_t n = m_bodies.size();
    // The boxes start inverted, so the first pixel found sets both ends. They mean nothing while
    // count is 0.
    std::vector<int> x0(n, r.width()), y0(n, r.height()), x1(n, -1), y1(n, -1), count(n, 0), measured(n, 0);
    for (int y = 0; y < image.owner.rows; ++y) {
        const std::uint8_t* row = image.owner.ptr<std::uint8_t>(y);
        for (int x = 0; x < image.owner.cols; ++x) {
            const int o = row[x];
            if (o == 0 || size_t(o) > n)
                continue;
            const size_t i = size_t(o - 1);
            x0[i] = std::min(x0[i], x);
            x1[i] = std::max(x1[i], x);
            y0[i] = std::min(y0[i], y);
            y1[i] = std::max(y1[i], y);
            ++count[i];
        }
        // Counted apart from the owner pixels: a pixel can show a person in colour and yet have no
        // usable depth reading.
        const std::uint8_t* m = image.measured.ptr<std::uint8_t>(y);
        for (int x = 0; x < image.measured.cols; ++x)
            if (m[x] != 0 && size_t(m[x]) <= n)
                ++measured[size_t(m[x] - 1)];
    }
    const double t = frame / m_scene.fps;
    // Heel strikes are taken from the interval after the previous frame up to and including this
    // one, so a strike exactly on a frame's time is reported once. Frame 0 also takes whatever
    // came before it.
    const double tPrev = frame == 0 ? -std::numeric_limits<double>::infinity() : (frame - 1) / m_scene.fps;
    for (size_t i = 0; i < n; ++i) {
        const BodyModel::Pose& pose = m_poses[i];
        if (!pose.present)
            continue;
        const BodyModel::Joints& j = m_joints[i];
        PersonTruth p;
        p.id = m_bodies[i].person().id;
        p.posture = BodyModel::postureName(pose.posture);
        p.action = pose.action;
        p.headRoom = j.head;
        // The renderer works in metres; the camera coordinates in the truth are millimetres.
        p.headCamera = r.toCamera(j.head) * 1000.0;
        p.headInImage = toImage(j.head, p.headCamera, p.headU, p.headV);
        // Both box ends are inclusive, hence the + 1: columns 100 to 149 give a width of 50. A
        // person without a visible pixel keeps the default box.
        if (count[i] > 0) {
            p.boxX = x0[i];
            p.boxY = y0[i];
            p.boxW = x1[i] - x0[i] + 1;
            p.boxH = y1[i] - y0[i] + 1;
            p.visiblePixels = count[i];
        }
        p.measuredPixels = measured[i];
        // m_shapes mixes all people, so this person's shapes are built again from the same joints
        // and drawn alone. That gives the silhouette as it would be without furniture or other
        // people in front.
        std::vector<Primitive> shapes;
        m_bodies[i].primitives(j, shapes);
        const SceneRenderer::Silhouette alone = r.unoccluded(shapes);
        p.unoccludedX = alone.x;
        p.unoccludedY = alone.y;
        p.unoccludedW = alone.width;
        p.unoccludedH = alone.height;
        p.unoccludedPixels = alone.pixels;
        // With 300 visible pixels out of 1200 unoccluded ones the fraction is 0.25. A person
        // wholly outside the image has no unoccluded pixels and gets 0 instead of a division by
        // zero.
        p.visibleFraction = alone.pixels > 0 ? double(p.visiblePixels) / alone.pixels : 0.0;
        // The order here fixes each joint's index in the skeleton, so it has to change together
        // with JointCount and with anything that names the joints by index.
        const Vec3 jointRoom[PersonTruth::JointCount] = {j.head,     j.neckBase,    j.shoulder[0], j.shoulder[1],
                                                         j.hip[0],   j.hip[1],      j.knee[0],     j.knee[1],
                                                         j.ankle[0], j.ankle[1]};
        for (int k = 0; k < PersonTruth::JointCount; ++k) {
            PersonTruth::Joint& joint = p.skeleton[size_t(k)];
            joint.room = jointRoom[k];
            joint.camera = r.toCamera(joint.room) * 1000.0;
            joint.inImage = toImage(joint.room, joint.camera, joint.u, joint.v);
            // The pixel nearest the joint must belong to this person. A joint hidden behind the
            // person's own arm therefore still counts as visible; one behind a table or another
            // person does not.
            if (joint.inImage)
                joint.visible =
                    size_t(image.owner.at<std::uint8_t>(int(std::lround(joint.v)), int(std::lround(joint.u))))
                    == i + 1;
        }
        Vec3 lo(1e30, 1e30, 1e30), hi(-1e30, -1e30, -1e30);
        for (const Primitive& s : shapes) {
            Vec3 a, b;
            s.bounds(a, b);
            lo = Vec3(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z));
            hi = Vec3(std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z));
        }
        p.boxRoomMin = lo;
        p.boxRoomMax = hi;
        Vec3 clo(1e30, 1e30, 1e30), chi(-1e30, -1e30, -1e30);
        // The bits of k pick the corner: k = 5 takes the high x, low y and high z. Because the
        // room box is turned into camera axes and boxed again, the result encloses the body but
        // can be larger than its tightest box.
        for (int k = 0; k < 8; ++k) {
            const Vec3 c = r.toCamera(Vec3((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z)) * 1000.0;
            clo = Vec3(std::min(clo.x, c.x), std::min(clo.y, c.y), std::min(clo.z, c.z));
            chi = Vec3(std::max(chi.x, c.x), std::max(chi.y, c.y), std::max(chi.z, c.z));
        }
        p.boxCameraMin = clo;
        p.boxCameraMax = chi;
        // The person's position is the pelvis dropped onto the floor.
        p.positionRoom = Vec3(j.pelvis.x, j.pelvis.y, 0);
        p.positionCamera = r.toCamera(p.positionRoom) * 1000.0;
        // Size of the body: vertically, and horizontally across and along the
        // facing direction (a lying body is long along it).
        const Vec3 along(std::cos(pose.heading), std::sin(pose.heading), 0);
        // A quarter turn from the facing direction: heading 0 gives along = (1, 0, 0) and across =
        // (0, 1, 0).
        const Vec3 across(-along.y, along.x, 0), up(0, 0, 1);
        const Vec3 axes[3] = {across, along, up};
        double axisLo[3], axisHi[3];
        Vec3 highest, lowest;
        for (int a = 0; a < 3; ++a) {
            axisLo[a] = 1e30;
            axisHi[a] = -1e30;
            for (const Primitive& s : shapes) {
                // The farthest points of a shape in both directions of the axis give its extent
                // there. For the vertical axis the points themselves are kept as well, for the
                // highest and lowest position of the body.
                const Vec3 top = s.support(axes[a]), bottom = s.support(-axes[a]);
                if (top.dot(axes[a]) > axisHi[a]) {
                    axisHi[a] = top.dot(axes[a]);
                    if (a == 2)
                        highest = top;
                }
                if (bottom.dot(axes[a]) < axisLo[a]) {
                    axisLo[a] = bottom.dot(axes[a]);
                    if (a == 2)
                        lowest = bottom;
                }
            }
        }
        p.width3D = (axisHi[0] - axisLo[0]) * 1000.0;
        p.depth3D = (axisHi[1] - axisLo[1]) * 1000.0;
        // Measured from the floor and not from the lowest point: a body between 0.4 m and 0.9 m
        // has a height of 900 mm.
        p.height3D = axisHi[2] * 1000.0; // the floor is z = 0
        Vec3 centre;
        // The axes are perpendicular unit vectors, so adding the midpoint along each one gives the
        // centre of the turned box in room coordinates.
        for (int a = 0; a < 3; ++a)
            centre += axes[a] * ((axisLo[a] + axisHi[a]) / 2);
        p.highestCamera = r.toCamera(highest) * 1000.0;
        p.lowestCamera = r.toCamera(lowest) * 1000.0;
        p.centroidCamera = r.toCamera(centre) * 1000.0;
        for (int f = 0; f < 2; ++f) {
            p.footRoom[f] = j.ankle[f];
            p.footCamera[f] = r.toCamera(j.ankle[f]) * 1000.0;
        }
        bool struck[2] = {false, false};
        for (const BodyModel::HeelStrike& s : m_bodies[i].heelStrikes())
            if (s.time > tPrev && s.time <= t)
                struck[s.foot] = true;
        // Foot 0 is the left one. At a low frame rate both feet can strike within one interval; an
        // empty text means no strike.
        p.heelStrike = struck[0] && struck[1] ? "both" : struck[0] ? "left" : struck[1] ? "right" : "";
        out.push_back(p);
    }
}

// The order matters: truthFor() needs the poses from collect() and the images from render().
// Blanking comes last and overwrites the depth image only, so colour, owner images and truth still
// describe the scene as rendered.
void SceneGenerator::renderFrame(int frame, int camera, SceneRenderer::Frame& out, std::vector<PersonTruth>& truth)
{
    collect(frame);
    m_renderers.at(size_t(camera))->render(m_shapes, frame, out);
    truthFor(frame, camera, out, truth);
    // A negative value means that this frame is not blanked.
    const int blank = m_scene.sensor.blankValue(frame);
    if (blank >= 0)
        out.depth.setTo(cv::Scalar(blank));
}

// Stops at the first failure and leaves in place what was written until then. error may be null.
bool SceneGenerator::run(const Options& o, QString* error)
{
    auto fail = [&](const QString& what) {
        if (error)
            *error = what;
        return false;
    };
    const int total = m_scene.frameCount();
    // Limits are pulled into the scene: with 300 frames, a request for 290 to 400 renders 290 to
    // 299. A scene without frames gives last = -1 and ends in the failure below.
    const int first = std::max(0, o.firstFrame);
    const int last = o.lastFrame < 0 ? total - 1 : std::min(total - 1, o.lastFrame);
    if (first > last)
        return fail("no frame to render");
    // Checked before any folder is created, so a wrong image size leaves nothing on disk.
    if (o.compressed)
        for (const SceneDescription::Camera& c : m_scene.cameras)
            if (c.width != 640 || c.height != 480)
                return fail("the compressed recording takes 640 x 480 frames only (camera " + c.name + ")");

    // What one camera writes. It is held through a pointer, so the writers never have to be moved
    // when the list grows.
    struct CameraOut
    {
        QString dir;
        MobileXmlWriter mobiles;
        CompressedRecordingWriter recording;
        std::vector<SceneWriter::TruthFrame> truth;
    };
    std::vector<std::unique_ptr<CameraOut>> outs;
    // Folders and continuous outputs are opened for all cameras before the first render, so an
    // unwritable target fails early and not after long work.
    for (size_t c = 0; c < m_renderers.size(); ++c) {
        auto co = std::make_unique<CameraOut>();
        co->dir = o.outDir + "/" + m_scene.cameras[c].name;
        if (!QDir().mkpath(co->dir))
            return fail("cannot create " + co->dir);
        if (o.context && !SceneWriter::writeContext(co->dir + "/vyr_context.xml", m_scene, *m_renderers[c]))
            return fail("cannot write " + co->dir + "/vyr_context.xml");
        if (o.mobiles && !co->mobiles.open(co->dir + "/mobiles.xml"))
            return fail("cannot write " + co->dir + "/mobiles.xml");
        if (o.compressed) {
            const QString dir = co->dir + "/recording";
            if (!QDir().mkpath(dir) || !co->recording.open(dir))
                return fail("cannot start the compressed recording in " + dir);
        }
        outs.push_back(std::move(co));
    }

    QElapsedTimer timer;
    m_renderSeconds = 0;
    m_renderedFrames = 0;
    // Reused for all frames and cameras, which spares allocations while the image size stays the
    // same. Nothing may keep a reference to them beyond one pass.
    SceneRenderer::Frame image;
    std::vector<PersonTruth> truth;
    for (int k = first; k <= last; ++k) {
        const QDateTime stamp = m_scene.frameTime(k);
        for (size_t c = 0; c < m_renderers.size(); ++c) {
            CameraOut& co = *outs[c];
            // Covers renderFrame() alone, not the writing. The posing is charged to the first
            // camera of a frame, and the counter counts images: 100 frames from 2 cameras give
            // 200.
            timer.start();
            renderFrame(k, int(c), image, truth);
            m_renderSeconds += timer.nsecsElapsed() * 1e-9;
            ++m_renderedFrames;
            const SceneDescription::Camera& camera = m_renderers[c]->camera();
            if (o.frames && !SceneWriter::writeFrameFolder(co.dir + "/frames", k, stamp, image.depth, image.colour, &camera))
                return fail("cannot write frame " + QString::number(k) + " in " + co.dir + "/frames");
            if (o.recorder
                && !SceneWriter::writeRecorderFolder(co.dir + "/recorder", k, image.depth, image.colour, &camera))
                return fail("cannot write frame " + QString::number(k) + " in " + co.dir + "/recorder");
            if (o.labels
                && !SceneWriter::writeLabels(co.dir + "/labels", k, identifiers(image.measured),
                                             identifiers(image.owner)))
                return fail("cannot write frame " + QString::number(k) + " in " + co.dir + "/labels");
            if (o.compressed && !co.recording.writeFrame(k, stamp, image.depth, image.colour))
                return fail("cannot record frame " + QString::number(k) + " in " + co.dir + "/recording");
            if (o.mobiles)
                co.mobiles.writeFrame(k, stamp, truth);
            // A copy is kept until the end of the run, so memory grows with the number of frames,
            // people and cameras.
            if (o.truth)
                co.truth.push_back({k, stamp, truth});
        }
        if (o.verbose && (k % 30 == 0 || k == last))
            std::printf("frame %d / %d\n", k, last);
    }
    // Walks that lie wholly within the rendered frames: the truth of a walking test.
    std::vector<SceneWriter::TruthWalk> walks;
    for (const BodyModel& body : m_bodies)
        for (const BodyModel::Walk& w : body.walks()) {
            SceneWriter::TruthWalk t;
            t.id = body.person().id;
            // The first frame at or after the start and the last one at or before the end. The
            // small margin absorbs rounding: a product of 21.0000000001 still gives frame 21, not
            // 22.
            t.firstFrame = int(std::ceil(w.start * m_scene.fps - 1e-9));
            t.lastFrame = int(std::floor(w.end * m_scene.fps + 1e-9));
            // Distance, steps and speed describe the whole walk, so a walk cut off by the rendered
            // range is left out.
            if (t.firstFrame < first || t.lastFrame > last)
                continue;
            t.distance = w.distance;
            t.steps = w.steps;
            t.stepLength = w.stepLength;
            t.speed = w.speed;
            t.cadence = w.cadence;
            t.label = w.label;
            walks.push_back(t);
        }
    for (size_t c = 0; c < outs.size(); ++c) {
        CameraOut& co = *outs[c];
        if (o.mobiles && !co.mobiles.close())
            return fail("cannot write " + co.dir + "/mobiles.xml");
        if (o.truth) {
            if (!SceneWriter::writeTruthJson(co.dir + "/groundtruth.json", m_scene, *m_renderers[c], co.truth,
                                            walks))
                return fail("cannot write " + co.dir + "/groundtruth.json");
            if (!SceneWriter::writeTruthCsv(co.dir + "/groundtruth.csv", co.truth))
                return fail("cannot write " + co.dir + "/groundtruth.csv");
            if (!SceneWriter::writeSkeletonCsv(co.dir + "/skeleton.csv", co.truth))
                return fail("cannot write " + co.dir + "/skeleton.csv");
        }
    }
    return true;
}
