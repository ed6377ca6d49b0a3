#pragma once

#include "vyrAbstractData.h"

#include <QString>

#include <opencv2/core.hpp>

class vyrAbstractDataCalibrationPrivate : public vyrAbstractDataPrivate
{
public:
    vyrAbstractDataCalibrationPrivate() = default;
    // Matrix headers are copied: a copy shares the matrix data.
    vyrAbstractDataCalibrationPrivate(const vyrAbstractDataCalibrationPrivate&) = default;
    ~vyrAbstractDataCalibrationPrivate() override = default;

    QString referentialName = QStringLiteral("Default");
    cv::Mat intrinsicMatrix = cv::Mat::zeros(4, 4, CV_64F);
    cv::Mat extrinsicMatrix = cv::Mat::zeros(4, 4, CV_64F);
    cv::Mat distortionMatrix = cv::Mat::zeros(4, 4, CV_64F);
};

// The camera model: a referential name, the intrinsic matrix K, the
// world-to-camera transform E and the distortion coefficients, with the
// projections between image points and world points through P = K x E.
// The matrices are held by header: copies share their data until one of
// them is given a new matrix.
class vyrAbstractDataCalibration : public vyrAbstractData
{
    Q_OBJECT
public:
    vyrAbstractDataCalibration();
    vyrAbstractDataCalibration(const vyrAbstractDataCalibration& other);
    ~vyrAbstractDataCalibration() override;

    vyrAbstractDataCalibration& operator=(const vyrAbstractDataCalibration& other);

    vyrAbstractDataCalibration* clone() const override;
    void copy(const mroAbstractObject& other) override;
    QString identifier() const override;

    using vyrAbstractData::read;
    // Reads the keys "referentialName", "intrinsicMatrix", "extrinsicMatrix"
    // and "distortion" of an OpenCV storage file. The extrinsic matrix is
    // stored inverted, after its rows 1 and 2 are exchanged. False, with
    // nothing changed, when the file cannot be opened or parsed, when the
    // extrinsic matrix is missing or not 4 x 4, or when another matrix key
    // holds no usable matrix.
    bool read(const QString& fileName) override;

    // Ratio of 180 to the image height of a 180-unit step along dir from
    // the world point seen at p at height h, times h.
    virtual double compute_3d_height(cv::Point p, double h, double* dir) const;
    // The world point at height z seen at image point p; throws the int -1
    // when the projection is degenerate (or cannot be formed).
    virtual cv::Point3d imageToWorld(cv::Point2d p, double z) const;
    // The image point of world point w through P.
    virtual cv::Point2d worldToImage(cv::Point3d w) const;

    void setReferentialName(const QString& name);
    const QString& getReferentialName() const;
    void setIntrinsicMatrix(const cv::Mat& matrix);
    const cv::Mat& getIntrinsicMatrix() const;
    void setExtrinsicMatrix(const cv::Mat& matrix);
    const cv::Mat& getExtrinsicMatrix() const;
    void setDistortionMatrix(const cv::Mat& matrix);
    const cv::Mat& getDistortionMatrix() const;

    // P = K x E, a new matrix; empty when the two cannot be multiplied.
    cv::Mat getCalibration() const;
    // The camera position in world coordinates.
    cv::Point3d getPosition() const;

protected:
    explicit vyrAbstractDataCalibration(vyrAbstractDataCalibrationPrivate* dd,
                                        QObject* parent = nullptr);

private:
    vyrAbstractDataCalibrationPrivate* d()
    {
        return static_cast<vyrAbstractDataCalibrationPrivate*>(d_ptr);
    }
    const vyrAbstractDataCalibrationPrivate* d() const
    {
        return static_cast<const vyrAbstractDataCalibrationPrivate*>(d_ptr);
    }
};
