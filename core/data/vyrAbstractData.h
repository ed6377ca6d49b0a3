#pragma once

#include "mroAbstractData.h"

#include <QString>
#include <QVariantMap>

// Private part of every platform data object: the free properties and the
// value map that the data-record files carry.
class vyrAbstractDataPrivate : public mroAbstractDataPrivate
{
public:
    vyrAbstractDataPrivate() = default;
    // A copied private part keeps the toolkit's tables and the specific
    // properties; the value map of a copy starts empty.
    vyrAbstractDataPrivate(const vyrAbstractDataPrivate& other)
        : mroAbstractDataPrivate(other), specificProperties(other.specificProperties)
    {
    }
    vyrAbstractDataPrivate& operator=(const vyrAbstractDataPrivate&) = default;
    ~vyrAbstractDataPrivate() override = default;

    QVariantMap specificProperties;
    QVariantMap map;
};

// Abstract base of the platform's data types. Each concrete class provides
// clone() through its copy constructor, and copies through copy().
class vyrAbstractData : public mroAbstractData
{
    Q_OBJECT
public:
    vyrAbstractData();
    vyrAbstractData(const vyrAbstractData& other);
    ~vyrAbstractData() override;

    vyrAbstractData& operator=(const vyrAbstractData& other);

    vyrAbstractData* clone() const override = 0;

    QString identifier() const override;

    using mroAbstractData::read;
    using mroAbstractData::write;
    bool read(const QString& file) override;
    bool write(const QString& file) override;

    // Copies the toolkit's part; warns when the source is of another class.
    // Neither map is copied.
    void copy(const mroAbstractObject& other) override;

    virtual bool setSpecificProperties(const QVariantMap& properties);
    const QVariantMap& getSpecificProperties() const;
    void addSpecificProperty(const QString& key, const QVariant& value);

    QVariantMap getMap();
    bool setMap(QVariantMap& map);

protected:
    // For derived classes: hands over their own private part.
    explicit vyrAbstractData(vyrAbstractDataPrivate* dd, QObject* parent = nullptr);

private:
    vyrAbstractDataPrivate* d_func() { return static_cast<vyrAbstractDataPrivate*>(d_ptr); }
    const vyrAbstractDataPrivate* d_func() const
    {
        return static_cast<const vyrAbstractDataPrivate*>(d_ptr);
    }
};
