/*
 * Gives the platform's data classes their common base behaviour over one private part, which holds
 * the specific properties and the value map. The constructors allocate or receive that part and
 * pass it to the toolkit base, and the accessors reach it through d_func(). Assignment runs
 * through the virtual copy(), while reading and writing by file name return false unless a
 * subclass overrides them.
 */
#include "vyrAbstractData.h"

#include "vyrLog.h"

vyrAbstractData::vyrAbstractData() : mroAbstractData(new vyrAbstractDataPrivate, nullptr) {}

vyrAbstractData::vyrAbstractData(const vyrAbstractData& other)
    : mroAbstractData(new vyrAbstractDataPrivate(*other.d_func()), other.parent())
{
}

vyrAbstractData::vyrAbstractData(vyrAbstractDataPrivate* dd, QObject* parent)
    : mroAbstractData(dd, parent)
{
}

vyrAbstractData::~vyrAbstractData() = default;

vyrAbstractData& vyrAbstractData::operator=(const vyrAbstractData& other)
{
    copy(other);
    return *this;
}

QString vyrAbstractData::identifier() const
{
    return QStringLiteral("vyrAbstractData");
}

bool vyrAbstractData::read(const QString&)
{
    VYR_DEFAULT_NOTICE();
    return false;
}

bool vyrAbstractData::write(const QString&)
{
    VYR_DEFAULT_NOTICE();
    return false;
}

void vyrAbstractData::copy(const mroAbstractObject& other)
{
    mroAbstractData::copy(other);
    // The toolkit's part is already copied at this point, so a mismatch warns but does not undo
    // anything.
    if (other.identifier() != identifier()) {
        VYR_SLICING_WARNING();
    }
}

bool vyrAbstractData::setSpecificProperties(const QVariantMap& properties)
{
    VYR_DEFAULT_NOTICE();
    d_func()->specificProperties = properties;
    return true;
}

const QVariantMap& vyrAbstractData::getSpecificProperties() const
{
    return d_func()->specificProperties;
}

void vyrAbstractData::addSpecificProperty(const QString& key, const QVariant& value)
{
    d_func()->specificProperties.insert(key, value);
}

QVariantMap vyrAbstractData::getMap()
{
    return d_func()->map;
}

bool vyrAbstractData::setMap(QVariantMap& map)
{
    d_func()->map = map;
    return true;
}
