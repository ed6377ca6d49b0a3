#ifndef CSOPERATORINTERFACEABSTRACT_H
#define CSOPERATORINTERFACEABSTRACT_H

#include "CSAccessorAgent.h"
#include "CSBasicType.h"

#include <QtPlugin>

#include <map>
#include <string>
#include <vector>

// Contract between the scenario engine and the operator plug-ins. Each
// operator plug-in's root object derives from QObject first and from this
// class second, and declares Q_INTERFACES(CSOperatorInterfaceAbstract). The
// engine registers the operator under m_name and calls compute() whenever it
// evaluates a constraint that names that keyword.
class CSOperatorInterfaceAbstract
{
public:
    CSOperatorInterfaceAbstract() = default;

    // Releases the lists only: the accessor agents in m_rewritings belong to
    // the engine that created them.
    virtual ~CSOperatorInterfaceAbstract() = default;

    // operands: the values of the constraint's operands in the order written.
    // Returns a newly created value (a "BOOL" value for a top-level
    // constraint). Operand kinds the operator does not handle are reported on
    // the standard error stream and give a false "BOOL" value; never throws.
    virtual CSSharedPtr<CSBasicType> compute(std::vector<CSSharedPtr<CSBasicType>> operands) = 0;

    // Operator keyword, the key under which the engine registers it.
    std::string m_name;
    // Number of operands; informative only.
    int m_arity = 0;
    // Temporal relation ("overlap", "justBefore", "farBefore", "before", "and", "meet").
    bool m_temporal = false;
    // One entry per signature of the operator description: operand position
    // -> (formal argument name -> class name).
    std::vector<std::map<int, std::map<std::string, std::string>>> m_signatures;
    // At the same index as m_signatures: the accessors (formal argument name,
    // attribute) that replace the operands when that signature matches.
    std::vector<std::vector<CSAccessorAgent*>> m_rewritings;
};

#define CSOperatorInterfaceAbstract_iid "orvek.quvar.kiv.CSOperatorInterfaceAbstract/1.0"

Q_DECLARE_INTERFACE(CSOperatorInterfaceAbstract, CSOperatorInterfaceAbstract_iid)

#endif
