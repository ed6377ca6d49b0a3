/*
 * Turns the first two lines of a run table into numbers keyed by column name: read() fills the map
 * that value() searches, and latest() picks the file to read.
 */
#include "WalkingRunTable.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cmath>

bool WalkingRunTable::read(const QString& path)
{
    // Cleared before opening, so a failed read leaves no values of an earlier table.
    m_values.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (lines.size() < 2)
        return false;
    const QStringList names = lines[0].split(QStringLiteral(", "));
    const QStringList cells = lines[1].split(QLatin1Char(','));
    for (int i = 0; i < names.size() && i < cells.size(); ++i) {
        bool number = false;
        const double v = cells[i].trimmed().toDouble(&number);
        // An empty cell or a stamp like 2014-03-12_11-00-00 is no number and gets no entry, so
        // value() gives NaN.
        if (number)
            m_values[names[i].trimmed().toStdString()] = v;
    }
    return true;
}

double WalkingRunTable::value(const std::string& column) const
{
    const auto found = m_values.find(column);
    return found == m_values.end() ? std::nan("") : found->second;
}

QString WalkingRunTable::latest(const QString& recognitionFolder)
{
    const QDir folder(recognitionFolder);
    // Reversed name order puts a stamp ending 11-00-00 before the same day's 10-00-00.
    const QStringList tables =
        folder.entryList({QStringLiteral("walkingInfo_*.csv")}, QDir::Files, QDir::Name | QDir::Reversed);
    return tables.isEmpty() ? QString() : folder.filePath(tables.first());
}
