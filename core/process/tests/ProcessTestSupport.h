#pragma once

#include "LevelGuard.h"
#include "LogCapture.h"

#include <QString>

using vyrTest::LevelGuard;
using vyrTest::LogCapture;

// The default-implementation notice as written for a signature and a class.
inline QString defaultNotice(const QString& signature, const QString& className)
{
    return QStringLiteral("Using default implementation of ") + signature + QStringLiteral(" for ") + className;
}

// The compiler writes standard-library names with their inline namespace;
// the notices are compared without it.
inline QString withoutAbiNamespace(QString text)
{
    return text.replace(QStringLiteral("std::__cxx11::"), QStringLiteral("std::"));
}
