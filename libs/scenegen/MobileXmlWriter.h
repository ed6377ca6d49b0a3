#pragma once

#include "PersonTruth.h"

#include <QDateTime>
#include <QFile>
#include <QString>

#include <vector>

// Mobile-object XML of the ground-truth actors: a root start line, one
// MobFrame per frame with one Mobile per visible person, a root end line.
class MobileXmlWriter
{
public:
    bool open(const QString& path);
    void writeFrame(int frame, const QDateTime& stamp, const std::vector<PersonTruth>& persons);
    bool close();

private:
    QFile m_file;
};
