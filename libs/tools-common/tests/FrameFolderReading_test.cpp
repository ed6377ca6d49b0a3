// Frame folders as the tool programs read them: of several colour files the
// first in case-insensitive name order is the frame's.

#include "monitoring/FrameFolders.h"

#include <QDir>
#include <QFile>

#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

TEST(FrameFolderReading, TheFirstColourFileByNameGivesTheStamp)
{
    const QString root = QDir(QString::fromStdString(::testing::TempDir())).filePath(QStringLiteral("frames"));
    const QString raw = root + QStringLiteral("/view00000042/raw/");
    ASSERT_TRUE(QDir().mkpath(raw));
    // Written in this order: the directory may give them in any order.
    for (const char* name : {"color20130305141530123.png", "color20120101000000000.png", "colour.png"})
        ASSERT_TRUE(cv::imwrite((raw + QLatin1String(name)).toStdString(), cv::Mat(2, 3, CV_8UC3, cv::Scalar(1, 2, 3))));
    QDateTime stamp;
    std::string path;
    ASSERT_TRUE(getTimestamp(root.toStdString(), "view00000042", stamp, path, ColourFileChoice::NameOrder));
    EXPECT_EQ(stamp, QDateTime(QDate(2012, 1, 1), QTime(0, 0)));
    EXPECT_EQ(QFileInfo(QString::fromStdString(path)).fileName(), QStringLiteral("color20120101000000000.png"));

    ASSERT_TRUE(QFile::remove(raw + QStringLiteral("color20120101000000000.png")));
    ASSERT_TRUE(getTimestamp(root.toStdString(), "view00000042", stamp, path, ColourFileChoice::NameOrder));
    EXPECT_EQ(stamp, QDateTime(QDate(2013, 3, 5), QTime(14, 15, 30, 123)));
}
