/*
 * Registers with Qt's meta-type system the stream, image and blob-list types that the node ports
 * carry; the node constructors call it before they append their ports.
 */
#include "vyrComposerMetaTypes.h"

void vyrComposerRegisterMetaTypes()
{
    // The initialiser of a function-local static runs once, even when first calls coincide, so
    // repeated calls skip the registrations.
    static const bool registered = [] {
        qRegisterMetaType<QSharedPointer<vyrAbstractDataStream>>("QSharedPointer< vyrAbstractDataStream >");
        qRegisterMetaType<QSharedPointer<vyrAbstractDataStream>*>("QSharedPointer< vyrAbstractDataStream >*");
        qRegisterMetaType<QSharedPointer<vyrDataImage>>("QSharedPointer< vyrDataImage >");
        qRegisterMetaType<QSharedPointer<vyrDataImage>*>("QSharedPointer< vyrDataImage >*");
        qRegisterMetaType<QList<QSharedPointer<vyrDataBlob>>>("QList< QSharedPointer< vyrDataBlob > >");
        qRegisterMetaType<QList<QSharedPointer<vyrDataBlob>>*>("QList< QSharedPointer< vyrDataBlob > >*");
        return true;
    }();
    (void)registered;
}
