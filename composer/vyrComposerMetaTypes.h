#pragma once

// The value types that pass between the composer nodes. Shared pointers to
// the system's data objects are meta-types of their own (Qt registers shared
// pointers to QObject types); the ports publish addresses, so the pointer
// types are declared here.

#include "vyrAbstractDataStream.h"
#include "vyrDataBlob.h"
#include "vyrDataImage.h"

#include <QList>
#include <QMetaType>
#include <QSharedPointer>

Q_DECLARE_METATYPE(QSharedPointer<vyrAbstractDataStream>*)
Q_DECLARE_METATYPE(QSharedPointer<vyrDataImage>*)
Q_DECLARE_METATYPE(QList<QSharedPointer<vyrDataBlob>>*)

// Registers the port value types, value and pointer, under the names the
// composer shows: "QSharedPointer< vyrAbstractDataStream >",
// "QSharedPointer< vyrDataImage >", "QList< QSharedPointer< vyrDataBlob > >",
// each also followed by "*". Registering again changes nothing.
void vyrComposerRegisterMetaTypes();
